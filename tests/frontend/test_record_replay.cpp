// A game played in a real window (Xvfb, clicked by xdotool) and recorded with --record replays
// headless, on the virtual clock, to the same named state.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string arg(const fs::path& p) {
    return "'" + p.string() + "'";
}

TEST(RecordReplay, AGamePlayedInTheWindowReplaysHeadlessToTheSameHash) {
    for (const char* tool : {"xvfb-run", "xdotool"})
        if (!haveTool(tool)) GTEST_SKIP() << tool << " is not installed (xvfb, xdotool)";
    fs::path dir = fs::temp_directory_path() / ("sixrooms-record-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "window");
    fs::create_directories(dir / "replay");
    fs::path record = dir / "game.run";
    fs::path player = fs::path(SIXROOMS_SOURCE_DIR) / "tests/scripts-window/record-a-game.sh";
    std::string suppressions = std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts-window/lsan.supp";
    std::string play = "cd " + arg(dir) + " && XDG_DATA_HOME=" + arg(dir / "window") +
                       " SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" + suppressions +
                       " xvfb-run -a -s '-screen 0 800x480x24' " + arg(player) + " " +
                       arg(SIXROOMS_BINARY) + " " + arg(record) + " >" + arg(dir / "window.txt") +
                       " 2>&1";
    ASSERT_EQ(std::system(play.c_str()), 0) << slurp(dir / "window.txt");
    std::string script = slurp(record);
    ASSERT_NE(script.find("\nexpect hash "), std::string::npos) << script;
    // The click on the rope: down and up, a turn apart when the machine is loaded.
    EXPECT_TRUE(
        std::regex_search(script, std::regex("\ndown 300 414\n(wait [0-9]+[^\n]*\n)?up 300 414\n")))
        << script;
    // The clicks reached the game: the rope was picked up. (A machine without a network
    // freezes the game behind the no-connection popup; its record must replay all the same.)
    if (script.find("--offline") == std::string::npos) {
        EXPECT_NE(script.find("#   MyVar.nor_taken true"), std::string::npos) << script;
    }

    // The headless run takes the options of the record's #args line; a fresh data folder, as
    // the window's was.
    std::string args;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("#args ", 0) == 0) args = line.substr(6);
    std::string replay = "XDG_DATA_HOME=" + arg(dir / "replay") + " " + arg(SIXROOMS_BINARY) +
                         " --headless " + args + " --script " + arg(record) + " >" +
                         arg(dir / "replay.txt") + " 2>&1";
    EXPECT_EQ(std::system(replay.c_str()), 0) << slurp(dir / "replay.txt");
    fs::remove_all(dir);
}

}  // namespace
