// Runs of the real program, one after another on one data folder: what a run saves, the next
// run's title sees.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int runScript(const std::filesystem::path& data, const std::string& script, std::string& output) {
    std::string cmd = "XDG_DATA_HOME='" + data.string() + "' '" + SIXROOMS_BINARY +
                      "' --headless --script '" + std::string(SIXROOMS_TEST_DIR) +
                      "/scripts/saved/" + script + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    output.clear();
    while (fgets(buf, sizeof buf, p)) output += buf;
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SavedRuns, ARecordOutlivesTheRunAndPlayDiscardsIt) {
    auto data =
        std::filesystem::temp_directory_path() / ("sixrooms-saved-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    std::string out;
    for (const char* script :
         {"1_pick_up.run", "2_title_offers_continue.run", "3_no_continue_after_play.run"}) {
        ASSERT_EQ(runScript(data, script, out), 0) << script << ":\n" << out;
        if (std::string(script) == "1_pick_up.run") {
            EXPECT_TRUE(std::filesystem::exists(data / "sixrooms" / "sixrooms" / "quorblind.json"));
        }
    }
    std::filesystem::remove_all(data);
}

}  // namespace
