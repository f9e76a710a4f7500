/*
 * Drives the item bar of a full game through the harness and checks where its clips end up, what
 * is saved and when input is locked. A pick-up runs in two stages, a flight that locks input for
 * 1100 ms and then a layout, so the tests wait 1400 ms before they look at positions. Items are
 * kept newest first, and item k must stand on the marker clip nn k. The scroll tests move the same
 * content clip and read its y.
 */
#include "harness.hpp"

#include <gtest/gtest.h>

using gametest::Game;

namespace {

// k counts from 0, as the index into the bar's items does. The marker and the md clips share the
// parent pannals.content, so their x and y compare directly without any conversion.
engine::Point slot(Game& g, int k) {
    auto* nn = g.at("pannals.content.nn" + std::to_string(k));
    return {nn->x(), nn->y()};
}

TEST(PickUp, FlightLocksThenLaysTheBarOutNewestFirstAndFlushesTheOrder) {
    Game g;
    g.enter("main");
    g.stage->pointerMove(300, 300);
    g.ads().bar().takeIntoBar(12);
    EXPECT_TRUE(game::context().inputLocked());
    // The order is already flushed while the copy is still in the air, so the save does not depend
    // on the flight finishing.
    EXPECT_EQ(g.store.flushed().at("array"), engine::Value(engine::Value::List{12}));
    auto* copy = g.clip("called");
    EXPECT_EQ(copy->currentFrame(), 12);
    EXPECT_DOUBLE_EQ(g.at("pannals.content.md12")->y(), 74.2);
    g.wait(500);
    EXPECT_DOUBLE_EQ(copy->x(), 450);
    EXPECT_DOUBLE_EQ(copy->scaleX(), 4);
    g.wait(300);
    EXPECT_DOUBLE_EQ(copy->scaleY(), 1);
    // 500 + 300 + 299 = 1099 ms since the pick-up, the last millisecond of the lock; the next wait
    // of 1 ms reaches 1100 and releases it.
    g.wait(299);
    EXPECT_TRUE(game::context().inputLocked()) << "locked for the whole 1.1 s";
    g.wait(1);
    EXPECT_DOUBLE_EQ(copy->x(), -500) << "parked after the flight";
    EXPECT_FALSE(game::context().inputLocked());
    g.wait(300);
    auto* md12 = g.at("pannals.content.md12");
    EXPECT_DOUBLE_EQ(md12->x(), slot(g, 0).x);
    EXPECT_DOUBLE_EQ(md12->y(), slot(g, 0).y);

    for (int id : {5, 3}) {
        g.ads().bar().takeIntoBar(id);
        // 1100 ms of flight plus 300 ms for the layout, so the next pick-up starts on a settled
        // bar. Taken in the order 12, 5, 3, the items read 3, 5, 12.
        g.wait(1400);
    }
    EXPECT_EQ(g.ads().bar().items, (std::vector<int>{3, 5, 12}));
    EXPECT_EQ(g.store.flushed().at("array"), engine::Value(engine::Value::List{3, 5, 12}));
    for (int k = 0; k < 3; ++k) {
        auto* md = g.at("pannals.content.md" +
                        std::to_string(g.ads().bar().items[static_cast<std::size_t>(k)]));
        EXPECT_DOUBLE_EQ(md->x(), slot(g, k).x);
        EXPECT_DOUBLE_EQ(md->y(), slot(g, k).y);
    }
}

TEST(PickUp, ContinuedBarIsLaidOutAtOnce) {
    Game g;
    // Filled before the room is entered, as for a continued game; with no wait after the entry,
    // the clips must already stand in their slots.
    g.ads().bar().items = {3, 17, 2};
    g.enter("f5");
    for (int k = 0; k < 3; ++k) {
        auto* md = g.at("pannals.content.md" +
                        std::to_string(g.ads().bar().items[static_cast<std::size_t>(k)]));
        EXPECT_DOUBLE_EQ(md->x(), slot(g, k).x);
        EXPECT_DOUBLE_EQ(md->y(), slot(g, k).y);
    }
    // Item 9 is not in the bar, which shows that arming does not depend on being held.
    auto* md9 = g.clip("pannals.content.md9");
    EXPECT_EQ(md9->var("id").asInt(), 9) << "items are armed with their id";
}

TEST(PickUp, HolderGivenOnceWhenARoundPieceWasPlaced) {
    Game g;
    // Must be set before the entry, because entering the room is what gives the holder, item 47.
    MyVar::roundPieceInSecondHollow = true;
    g.enter("main");
    EXPECT_EQ(MyVar::holderTaken, 1);
    EXPECT_EQ(g.ads().bar().items, (std::vector<int>{47}));
    EXPECT_FALSE(g.at("pannals.content.md47.d1")->visible());
    EXPECT_TRUE(g.at("pannals.content.md47.d2")->visible());
    // Lets the first pick-up finish, so that the second call meets a settled bar and only the
    // once-only rule can keep a second 47 out.
    g.wait(1400);
    g.ads().bar().takeHolderOnceFilled();
    EXPECT_EQ(g.ads().bar().items, (std::vector<int>{47})) << "given at most once";
}

TEST(Scroll, FourStepsUpPastTheLimitAndBackDown) {
    Game g;
    g.enter("main");
    auto* content = g.at("pannals.content");
    auto up = [&] {
        // Up reacts to the press and Down to the click, so the two helpers send different events;
        // 500 ms lets each step end and its input lock go.
        g.press("pannals.Up_Arr");
        g.wait(500);
    };
    auto down = [&] {
        g.click("pannals.Down_Arr");
        g.wait(500);
    };
    std::vector<double> seen;
    // Each step moves the content by -347, and four of them give -1388, the limit; the fifth must
    // leave y there.
    for (int i = 0; i < 5; ++i) {
        up();
        seen.push_back(content->y());
    }
    EXPECT_EQ(seen, (std::vector<double>{-347, -694, -1041, -1388, -1388}))
        << "the fifth press does nothing";
    g.press("pannals.Down_Arr");
    g.wait(500);
    EXPECT_EQ(content->y(), -1388) << "Down reacts to a click only";
    for (int i = 0; i < 5; ++i) down();
    EXPECT_EQ(content->y(), 0) << "Down at 0 does nothing";
    g.press("pannals.Up_Arr");
    EXPECT_TRUE(game::context().inputLocked()) << "a scroll step locks input";
    g.wait(500);
    EXPECT_FALSE(game::context().inputLocked());
}

// The lower arrow shows while there is more to see than the window holds, and looks dimmed
// (still taking its click) while it would not scroll.
TEST(Scroll, DownArrowShowsWhenItemsOverflowAndDimsWhenItWouldNotScroll) {
    struct Case {
        int held;
        int stepsUp;
        bool shown;
        bool dimmed;
    };
    // The arrow is shown from six items on, or after a step up however few are held: 5 held at
    // rest hides it, 2 held one step up shows it. Dimming follows the scroll position alone, so 6
    // held at rest is shown but dimmed.
    for (Case c : {Case{0, 0, false, true}, Case{5, 0, false, true}, Case{6, 0, true, true},
                   Case{6, 1, true, false}, Case{2, 1, true, false}}) {
        SCOPED_TRACE("held " + std::to_string(c.held) + ", steps up " + std::to_string(c.stepsUp));
        Game g;
        for (int id = 1; id <= c.held; ++id) g.ads().bar().items.push_back(id);
        g.enter("main");
        for (int i = 0; i < c.stepsUp; ++i) {
            g.press("pannals.Up_Arr");
            g.wait(500);
        }
        auto* down = g.at("pannals.Down_Arr");
        EXPECT_EQ(down->visible(), c.shown);
        EXPECT_EQ(down->alpha() < 1, c.dimmed);
        // Checked in the hidden and dimmed cases too: the look changes, the click handler stays.
        EXPECT_TRUE(down->hasHandler(engine::PointerEvent::Click, "scrollDown"));
    }
    // A pick-up that makes the bar overflow brings the arrow.
    Game g;
    // Five items are the most that leave the arrow hidden, so the single pick-up of item 6 tips
    // the bar over.
    g.ads().bar().items = {1, 2, 3, 4, 5};
    g.enter("main");
    EXPECT_FALSE(g.at("pannals.Down_Arr")->visible());
    g.ads().bar().takeIntoBar(6);
    g.wait(1400);
    EXPECT_TRUE(g.at("pannals.Down_Arr")->visible());
}

}  // namespace
