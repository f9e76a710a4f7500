// The whole game by its script, watched from outside: the score on the end screen is seven
// points for every second that passed between entering the first room and the end of play.
#include "harness.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using gametest::Game;

TEST(WholeGame, TheEndScreenScoresSevenPointsForEverySecondOfPlay) {
    Game g;
    std::optional<engine::TimeMs> started, ended;
    std::ostringstream out;
    engine::ScriptHost host = g.scriptHost(out);
    // Time goes by in single milliseconds, so that the start and the end of play are seen at
    // the instant they happen.
    host.advance = [&](engine::TimeMs ms) {
        for (engine::TimeMs k = 0; k < ms; ++k) {
            g.wait(1);
            auto& a = g.ads();
            if (!started && a.clock().inPlay && g.root().currentLabel() == "main")
                started = g.scheduler.now();
            if (started && !ended && a.clock().gameOver) ended = g.scheduler.now();
        }
    };
    engine::ScriptRunner runner(host);
    std::ifstream in(std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts/game_whole.run");
    std::ostringstream err;
    ASSERT_EQ(runner.run(in, err, "game_whole.run"), 0) << err.str();
    ASSERT_TRUE(started && ended);
    const auto seconds = (*ended - *started) / 1000;
    EXPECT_GT(seconds, 60) << "a whole game takes minutes";
    EXPECT_EQ(g.root().currentLabel(), "finalpages");
    EXPECT_EQ(g.text("total_txt"), std::to_string(7 * seconds));
    EXPECT_TRUE(g.ads().bar().items.empty()) << "every item was used up on the way";
}
