// The monkey player and the checked headless run, as the program runs them.
#include "program.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the built program as a separate process and judges it by its exit status and its output: 0
// for a good run, 1 for a broken invariant, 2 for bad options. Each Data is a fresh directory that
// sixrooms hands over as XDG_DATA_HOME, so tests share no saved game. Scripts are written there
// too, so a Data has to outlive the runs that use it: its destructor removes the directory.
struct Data {
    // The process id keeps test programs running side by side apart, the counter the objects
    // within one of them.
    fs::path path =
        fs::temp_directory_path() /
        ("sixrooms-monkey-test-" + std::to_string(::getpid()) + "-" + std::to_string(next()++));
    Data() { fs::create_directories(path); }
    ~Data() { fs::remove_all(path); }
    static int& next() {
        static int n = 0;
        return n;
    }
};

// Callers quote the paths inside args themselves, as args joins the command unchanged. A hung run
// is ended after 120 seconds with timeout's own status 124, which no test here accepts.
int sixrooms(const Data& data, const std::string& args, std::string& out) {
    return gametest::runCommand(
        "XDG_DATA_HOME='" + data.path.string() + "' timeout 120 '" + SIXROOMS_BINARY + "' " + args,
        out);
}

TEST(CheckedRun, ABrokenInvariantFailsTheScriptAtItsLine) {
    Data data;
    std::ofstream(data.path / "twice.run") << "wait 5000\nset field Ads.array [41,41]\nwait 100\n";
    std::string out;
    EXPECT_EQ(sixrooms(data,
                       "--headless --check-invariants --script '" +
                           (data.path / "twice.run").string() + "'",
                       out),
              1)
        << out;
    EXPECT_NE(out.find("twice.run:3: wait 100\n  the game failed: an invariant broke: item 41 is "
                       "in the bar twice: [41,41]"),
              std::string::npos)
        << out;
    // Unchecked, the same script runs: the checks are what fail it.
    EXPECT_EQ(
        sixrooms(data, "--headless --script '" + (data.path / "twice.run").string() + "'", out), 0)
        << out;
}

TEST(CheckedRun, TheGameScriptsPlayWithEveryInvariantHolding) {
    // The rope, the use rules and the whole game to the end screen. game_rooms.run is left out:
    // it sets the stone's use flag by hand and then picks the stone up, which no play reaches.
    for (const char* script : {"rope_moves.run", "use_road.run", "game_whole.run"}) {
        Data data;
        std::string out;
        EXPECT_EQ(sixrooms(data,
                           "--headless --check-invariants --script '" +
                               std::string(SIXROOMS_TEST_DIR) + "/scripts/" + script + "'",
                           out),
                  0)
            << script << ":\n"
            << out;
    }
}

TEST(Monkey, ABreakIsPrintedAsAReplayThatBreaksTheSameWay) {
    Data data;
    std::string out;
    int rc = sixrooms(data, "--monkey 5 --minutes 5", out);
    // Either outcome can pass: a run without a break has to say so, and one with a break has to
    // print a replay that works.
    if (rc == 0) {
        EXPECT_NE(out.find("monkey: seed 5: "), std::string::npos) << out;
        EXPECT_NE(out.find(" no break "), std::string::npos) << out;
        return;
    }
    ASSERT_EQ(rc, 1) << out;
    auto at = out.find(" s simulated): ");
    ASSERT_NE(at, std::string::npos) << out;
    // The marker " s simulated): " is 15 characters long, so the message starts at at + 15 and
    // runs to the end of that line.
    std::string broke = out.substr(at + 15, out.find('\n', at) - at - 15);
    auto script = out.find("# monkey seed 5: ");
    ASSERT_NE(script, std::string::npos) << out;
    std::ofstream(data.path / "replay.run") << out.substr(script);
    // A new directory, so that nothing the monkey's run saved can steer the replay.
    Data fresh;
    std::string replayed;
    EXPECT_EQ(sixrooms(fresh,
                       "--headless --check-invariants --script '" +
                           (data.path / "replay.run").string() + "'",
                       replayed),
              1)
        << replayed;
    // The same rule breaks (its numbers may differ: the replay is shorter).
    std::string rule = broke.substr(0, broke.find_first_of("0123456789\"["));
    // The rule is the message up to its first digit, quote or bracket: "an invariant broke: item
    // 41 is in the bar twice" is cut to "an invariant broke: item ".
    ASSERT_EQ(rule.rfind("an invariant broke: ", 0), 0u) << broke;
    EXPECT_NE(replayed.find(rule), std::string::npos)
        << "the monkey saw: " << broke << "\nthe replay gave: " << replayed;
}

TEST(Monkey, AnItemHeldInADragIsThePlayersNotALock) {
    // Held by the keys or by a finger that stays down, the item keeps input locked for as long
    // as the player likes; the lock goes with the drop.
    struct Case {
        const char* how;
        const char* pickUp;
        const char* holding;
        const char* letGo;
    };
    for (const Case& c : std::vector<Case>{
             {"by the keys",
              "key Tab\nkey Tab\n"
              "expect field Keys.focus \"pannals.content.md41\"\nkey Return\n",
              "expect field Keys.holding true\n", "key Escape\nexpect field Keys.holding false\n"},
             {"by a finger", "press pannals.content.md41\n", "", "up 40 110\n"},
         }) {
        Data data;
        std::ofstream(data.path / "hold.run")
            << "wait 5000\nwaitfor root.label \"playpage\" 20000\nclick play_btn\nclick "
               "next_btns\nexpect root.label \"main\"\ngive 41\nwait 2000\n"
            << c.pickUp << "wait 30000\n"
            << c.holding << "expect field Ads.inputLocked true\n"
            << c.letGo << "wait 1000\nexpect field Ads.inputLocked false\n";
        std::string out;
        EXPECT_EQ(sixrooms(data,
                           "--headless --check-invariants --script '" +
                               (data.path / "hold.run").string() + "'",
                           out),
                  0)
            << c.how << ":\n"
            << out;
    }
}

TEST(Monkey, ARoadSeedReachesTheEndThroughQuitsAndKillsAndItsRunReplays) {
    // Which ways of leaving a seed's walk takes depends on everything it can tap, so the first
    // of a few seeds whose walk takes every way is the one checked: each seed must reach the end
    // screen with every use rule, and one of them must quit, kill and restart on the way.
    Data data;
    const std::string run = (data.path / "road.run").string();
    std::string out;
    int popupQuits = 0, kills = 0, restarts = 0, checks = 0;
    for (int seed = 1; seed <= 6; ++seed) {
        ASSERT_EQ(
            sixrooms(data, "--monkey " + std::to_string(seed) + " --road --write-run '" + run + "'",
                     out),
            0)
            << out;
        EXPECT_NE(out.find("no break"), std::string::npos) << out;
        EXPECT_NE(out.find("the end screen reached; 49 of 49 use rules applied"), std::string::npos)
            << out;
        // Every way of leaving was taken, and each was followed by a continued game checked.
        std::ifstream in(run);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        popupQuits = kills = restarts = checks = 0;
        for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
            popupQuits += lines[k] == "click popUp.okBtn" && lines[k + 1] == "relaunch";
            kills += lines[k].rfind("wait ", 0) == 0 && lines[k + 1] == "relaunch";
            restarts += lines[k + 1] == "restart";
            checks += lines[k + 1] == "expect field Game.endReachable true";
        }
        if (popupQuits >= 1 && kills >= 1 && restarts >= 1) break;
    }
    EXPECT_GE(popupQuits, 1) << out;
    EXPECT_GE(kills, 1) << out;
    EXPECT_GE(restarts, 1) << out;
    EXPECT_GE(checks, popupQuits + kills + restarts) << out;
    // The run, quits and all, replays headless to the same state, on the end screen.
    std::ofstream(run, std::ios::app) << "expect root.label \"finalpages\"\n";
    Data fresh;
    std::string replayed;
    EXPECT_EQ(sixrooms(fresh, "--headless --check-invariants --script '" + run + "'", replayed), 0)
        << replayed;
}

TEST(Monkey, ItsOptionsAreChecked) {
    Data data;
    struct Case {
        const char* args;
        const char* expect;
    };
    for (const Case& c : std::vector<Case>{
             {"--monkey x", "--monkey needs a seed from 0 to 9999999999999999999, not x"},
             {"--monkey 1 --minutes 0", "--minutes needs a number of simulated minutes above 0"},
             {"--monkey 1 --minutes 1e400", "--minutes needs"},
             {"--monkey 1 --without fly", "--without takes drag, stray, network, background"},
             {"--monkey 1 --without kill,fly", "restart, kill, rest, keys; not fly"},
             {"--monkey 1 --road --seeds 0", "--seeds needs a count of seeds from 1 to 100000"},
         }) {
        std::string out;
        EXPECT_EQ(sixrooms(data, c.args, out), 2) << c.args << ": " << out;
        EXPECT_NE(out.find(c.expect), std::string::npos) << c.args << ": " << out;
    }
}

}  // namespace
