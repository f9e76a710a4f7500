// The screens and the HUD controls of the shell: the intro, the pause control, the rating
// control of every room.
#include "harness.hpp"

#include "game/rooms/room_table.hpp"
#include "game/shell/screens.hpp"

#include <gtest/gtest.h>

using gametest::Game;

namespace {

TEST(Intro, PlaysWholeWhenNothingIsPressed) {
    Game g;
    // 5 s on its first frame, then 273 frames at 30 a second.
    g.wait(game::kIntroHold + 273 * 1000 / 30 - 100);
    EXPECT_EQ(g.root().currentFrame(), 1);
    EXPECT_GT(g.clip("intro")->currentFrame(), 250);
    g.wait(200);
    EXPECT_EQ(g.root().currentLabel(), "playpage");
}

TEST(Intro, APressSkipsToTheTitleWhileItRestsOrPlays) {
    for (engine::TimeMs at : {engine::TimeMs{1000}, engine::TimeMs{8000}}) {
        SCOPED_TRACE(at);
        Game g;
        g.wait(at);
        ASSERT_EQ(g.root().currentFrame(), 1);
        g.click("intro");
        EXPECT_EQ(g.root().currentLabel(), "playpage");
        EXPECT_EQ(g.at("intro"), nullptr);
        // Nothing the skipped intro had pending comes back later.
        g.wait(15000);
        EXPECT_EQ(g.root().currentLabel(), "playpage");
    }
}

TEST(Pause, TheHudControlPressedTwiceReturnsToPlay) {
    Game g;
    g.enter("main");
    g.press("pause_btn");
    ASSERT_TRUE(g.ads().clock().paused);
    g.press("pause_btn");
    EXPECT_FALSE(g.ads().clock().paused) << "the overlay took the second press";
    EXPECT_FALSE(g.at("pauseBg")->visible());
    EXPECT_EQ(g.clip("pause_btn")->currentFrame(), 1);
}

// A continued game enters its saved room straight from the title: each room's rating control
// must work there too.
TEST(RateControl, ArmedInWhicheverRoomIsEnteredFirst) {
    for (const auto& room : game::roomGraph()) {
        SCOPED_TRACE(room.label);
        Game g;
        g.root().gotoAndStop("playpage");
        g.enter(room.label);
        auto* rate = g.at("rateBtn");
        ASSERT_NE(rate, nullptr);
        EXPECT_TRUE(rate->hasHandler(engine::PointerEvent::Press, "openRatingPage"));
    }
}

}  // namespace
