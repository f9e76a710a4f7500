// Touch targets: areas too small for a finger, and taps that two areas could both claim.
#include "game/graph/targets.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using game::Area;

TEST(TouchTargets, FindingsOfAreasShownTogether) {
    game::graph::TargetReport r;
    r.add({
        {"ok", {0, 0, 64, 64}},
        {"thin", {100, 0, 63, 200}},
        {"slot", {300, 0, 40, 40}, true},  // a drop target
        {"a", {0, 300, 100, 100}},
        {"b", {80, 380, 100, 100}},         // overlaps a in part
        {"inner", {20, 310, 64, 64}},       // wholly inside a: a thing on a thing
        {"a.child", {-50, 310, 64, 64}},    // a's own child: its taps reach a anyway
        {"edge", {100, 300, 64, 64}},       // touches a's side, no shared area
        {"drop", {60, 300, 64, 64}, true},  // drops are not taps
    });
    // The same area met again smaller is told at its smallest size.
    r.add({{"thin", {100, 0, 50, 200}}});
    r.add({{"thin", {100, 0, 60, 200}}});
    const std::set<std::string> want = {
        "small: thin 50 x 200",
        "small drop target: slot 40 x 40",
        "overlap: a | b",
    };
    EXPECT_EQ(r.findings(), want);
    EXPECT_EQ(r.small(), 2u);
    EXPECT_EQ(r.overlaps(), 1u);
}

int run(const std::string& args, std::string& out) {
    const std::string cmd =
        "'" + std::string(SIXROOMS_BINARY) + "' --check-targets " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    out.clear();
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TouchTargets, TheRoadPassesOnTheKnownListAndFailsOnANewFinding) {
    std::string out;
    ASSERT_EQ(run("", out), 0) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        out, m,
        std::regex(
            R"((\d+) touch areas on the road; (\d+) under 48 dp \(64 stage px\), (\d+) overlaps)")))
        << out;
    EXPECT_GT(std::stoi(m[1]), 100) << "every room, close-up and panel view of the road";
    const int findings = std::stoi(m[2]) + std::stoi(m[3]);
    EXPECT_EQ(out.find("NEW:"), std::string::npos) << out;

    // With nothing known, every finding is new and fails the run.
    const auto none = std::filesystem::temp_directory_path() /
                      ("sixrooms-targets-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(none) << "# nothing known\n";
    EXPECT_EQ(run("--known '" + none.string() + "'", out), 1) << out;
    std::filesystem::remove(none);
    std::ptrdiff_t fresh = 0;
    for (std::size_t at = 0; (at = out.find("NEW:", at)) != std::string::npos; ++at) ++fresh;
    EXPECT_EQ(fresh, findings) << out;
    EXPECT_EQ(run("--known /nonexistent/targets.txt", out), 1);
    EXPECT_NE(out.find("cannot read the known findings"), std::string::npos) << out;

    // The list belongs to the library: one without a list of its own has nothing known.
    const auto bare = std::filesystem::temp_directory_path() /
                      ("sixrooms-targets-art-" + std::to_string(::getpid()));
    std::filesystem::copy(std::string(SIXROOMS_SOURCE_DIR) + "/art", bare,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(bare / "targets-known.txt");
    EXPECT_EQ(run("--art '" + bare.string() + "'", out), 1) << out;
    EXPECT_NE(out.find("no list of known findings at " + (bare / "targets-known.txt").string()),
              std::string::npos)
        << out;
    std::filesystem::remove_all(bare);
}

}  // namespace
