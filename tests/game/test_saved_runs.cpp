// Runs of the real program, one after another on one data folder: what a run saves, the next
// run's title sees.
#include "frontend/store_file.hpp"
#include "program.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    const char* script;
    const char* args = "";
    const char* says = "";  // what the run's output must hold
};

int runScript(const fs::path& data, const ProgramRun& run, std::string& output) {
    return gametest::runCommand(
        "XDG_DATA_HOME='" + data.string() + "' '" + SIXROOMS_BINARY + "' --headless " + run.args +
            " --script '" + std::string(SIXROOMS_TEST_DIR) + "/scripts/saved/" + run.script + "'",
        output);
}

fs::path freshFolder(const std::string& what) {
    auto data =
        fs::temp_directory_path() / ("sixrooms-saved-" + what + "-" + std::to_string(::getpid()));
    fs::remove_all(data);
    return data;
}

fs::path recordFolder(const fs::path& data) {
    return data / "sixrooms" / "sixrooms";
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SavedRuns, EachGameLeftOneWayIsContinuedOrNotOnTheNextRun) {
    struct Sequence {
        const char* what;
        std::vector<ProgramRun> runs;
    };
    const std::vector<Sequence> sequences = {
        {"a pick-up flushes; play discards it; the instructions save nothing",
         {{"a1_pick_up.run"}, {"a2_title_offers_continue.run"}, {"a3_no_continue_after_play.run"}}},
        {"left in a close-up, paused and offline",
         {{"b1_leave_in_close_up.run"}, {"b2_continue_in_close_up.run"}}},
        {"a desktop window closed mid-game",
         {{"c1_close_mid_game.run", "--arch x64", "the window was closed"},
          {"c2_continue_after_close.run"}}},
        {"a finished game",
         {{"d1_finish.run", "", "the window was closed"}, {"d2_finished_offers_no_continue.run"}}},
    };
    for (const auto& s : sequences) {
        SCOPED_TRACE(s.what);
        auto data = freshFolder("runs");
        std::string out;
        for (const auto& run : s.runs) {
            ASSERT_EQ(runScript(data, run, out), 0) << run.script << ":\n" << out;
            EXPECT_NE(out.find(run.says), std::string::npos) << run.script << ":\n" << out;
        }
        fs::remove_all(data);
    }
}

// A record file that cannot be read at all is set aside as it was, with one message; the title
// offers no continue and a new game saves afresh, and nothing else in the folder is touched.
// A readable record with one unusable value continues without that value.
TEST(SavedRuns, ADamagedRecordIsNamedOnceAndKeptAsideAndTheGameGoesOn) {
    const std::string good =
        R"({"lastFrame":6,"score":70,"array":[14,41],"stone_taken":true,"min":"00","sec":"10"})";
    struct Case {
        const char* what;
        std::string bytes;  // the record file's bytes
        bool folder;        // a folder stands in the file's place instead
        const char* script;
        const char* named;  // what the one message names
        bool setAside;      // the file cannot be read at all, so it is kept beside the new one
    };
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2), false, "damaged_title.run", "not JSON",
         true},
        {"empty", "", false, "damaged_title.run", "not JSON", true},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), false, "damaged_title.run", "not JSON",
         true},
        {"a list, not a record", "[6,70]", false, "damaged_title.run", "not a JSON object", true},
        {"a value of a kind never written", R"({"lastFrame":null})", false, "damaged_title.run",
         "\"lastFrame\"", true},
        {"a folder in its place", "", true, "damaged_title.run", "not a regular file", true},
        {"a room that does not exist", R"({"lastFrame":12,"score":70})", false, "damaged_title.run",
         "\"lastFrame\"", false},
        {"an id twice in the bar", R"({"lastFrame":6,"score":70,"array":[5,5],"stone_taken":true})",
         false, "damaged_continue.run", "\"array\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto data = freshFolder("damaged");
        auto folder = recordFolder(data);
        fs::create_directories(folder);
        std::ofstream(folder / "keep.txt") << "not the game's";
        auto record = folder / "quorblind.json";
        if (c.folder) {
            fs::create_directories(record);
            std::ofstream(record / "inside.txt") << "someone's";
        } else {
            std::ofstream(record, std::ios::binary) << c.bytes;
        }
        std::string out;
        ASSERT_EQ(runScript(data, {c.script}, out), 0) << out;
        EXPECT_EQ(occurrences(out, "sixrooms: "), 1) << "one message: " << out;
        EXPECT_NE(out.find(c.named), std::string::npos) << out;
        EXPECT_EQ(contents(folder / "keep.txt"), "not the game's");
        if (c.setAside) {
            const auto copies = frontend::FileStore::setAsideCopies(record);
            ASSERT_EQ(copies.size(), 1u);
            const auto& aside = copies[0];
            if (c.folder)
                EXPECT_EQ(contents(aside / "inside.txt"), "someone's");
            else
                EXPECT_EQ(contents(aside), c.bytes) << "set aside as it was";
        }
        EXPECT_TRUE(fs::is_regular_file(record)) << "a new game saves afresh";
        fs::remove_all(data);
    }
}

}  // namespace
