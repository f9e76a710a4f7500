/*
 * Checks the play clock by calling its tick directly for the text format, and by letting scheduled
 * time pass for the counting, the holds and the pause buttons. A tick adds one second and seven
 * points unless a hold is on. The holds are separate flags, partly on the clock and partly in
 * MyVar, and releasing one lets counting go on from the old totals.
 */
#include "harness.hpp"

#include <gtest/gtest.h>

using gametest::Game;

namespace {

TEST(Clock, TextIsTwoDigitMinutesAndSecondsUncapped) {
    Game g;
    g.enter("main");
    struct Case {
        int before;
        const char* shown;
    };
    // Each case starts one second early, since the tick adds the second before it writes the text:
    // 3599 becomes 3600 and reads 60:00, with minutes running on instead of turning into hours.
    for (auto c : std::vector<Case>{
             {58, "00:59"}, {59, "01:00"}, {3598, "59:59"}, {3599, "60:00"}, {5999, "100:00"}}) {
        g.ads().clock().playSeconds = c.before;
        g.ads().clock().countPlaySecond();
        EXPECT_EQ(g.text("timer_txt"), c.shown) << "after " << c.before + 1 << " seconds";
    }
}

TEST(Clock, CountsSevenPointsASecondOnlyWithoutHolds) {
    Game g;
    g.enter("main");
    EXPECT_EQ(g.text("timer_txt"), "0:0") << "the start texts until the first tick";
    g.wait(30000);
    EXPECT_EQ(g.ads().clock().playSeconds, 30);
    EXPECT_EQ(g.ads().clock().score, 210);
    EXPECT_EQ(g.text("timer_txt"), "00:30");

    struct Hold {
        const char* what;
        std::function<void(bool)> set;
    };
    std::vector<Hold> holds = {
        {"paused", [&](bool on) { g.ads().clock().paused = on; }},
        {"in the background", [&](bool on) { g.ads().clock().heldAway = on; }},
        {"no connection", [&](bool on) { MyVar::networkLost = on; }},
        {"walkthrough offer open", [&](bool on) { MyVar::walkthroughOfferUp = on; }},
        {"not in play", [&](bool on) { g.ads().clock().inPlay = !on; }},
    };
    for (auto& h : holds) {
        h.set(true);
        g.wait(10000);
        EXPECT_EQ(g.ads().clock().score, 210) << h.what;
        // Released before the next hold is set, so each one is shown to stop the clock by itself.
        h.set(false);
    }
    g.wait(1000);
    EXPECT_EQ(g.ads().clock().score, 217) << "counting goes on after the holds";
}

TEST(Clock, OneIntervalHoweverManyRoomsAreEntered) {
    Game g;
    g.enter("main");
    g.wait(500);
    g.root().gotoAndStop("f1");
    g.root().gotoAndStop("f2");
    // 500 + 2500 ms make three ticks. One more interval per room would give 3 + 2 + 2 = 7, and an
    // interval restarted on entry would lose the first half second and give 2.
    g.wait(2500);
    EXPECT_EQ(g.ads().clock().playSeconds, 3);
}

TEST(Pause, ToggleShowsOverlayAndButtonLookAndOverlayButtonResumes) {
    Game g;
    g.enter("main");
    g.press("pause_btn");
    EXPECT_TRUE(g.ads().clock().paused);
    EXPECT_TRUE(g.at("pauseBg")->visible());
    EXPECT_EQ(g.clip("pause_btn")->currentFrame(), 2);
    g.wait(5000);
    EXPECT_EQ(g.ads().clock().playSeconds, 0);
    // The overlay's own button clears the same paused flag that the room's button set, and must
    // also put the room button back to frame 1.
    g.press("pauseBg.pause_btn");
    EXPECT_FALSE(g.ads().clock().paused);
    EXPECT_FALSE(g.at("pauseBg")->visible());
    EXPECT_EQ(g.clip("pause_btn")->currentFrame(), 1);
    g.press("pause_btn");
    g.press("pauseBg.pause_btn");
    EXPECT_FALSE(g.ads().clock().paused);
}

}  // namespace
