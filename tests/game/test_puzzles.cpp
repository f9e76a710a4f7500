// The counter and switch puzzles on the real art: the round pieces and their count, the holder
// filling in order, and the cylinder box completed by whichever cylinder comes last.
#include "harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using gametest::Game;

namespace {

bool held(Game& g, int id) {
    const auto& a = g.ads().bar().items;
    return std::find(a.begin(), a.end(), id) != a.end();
}

TEST(RoundPieces, GatheredIntoOneCountedItemPlacedInOrderAndBackWithTheNextPiece) {
    Game g;
    g.enter("f4");
    g.press("dor5.dor.rounds.round_2");  // whichever is found first
    EXPECT_EQ(MyVar::roundPiecesInHand, 1);
    EXPECT_EQ(MyVar::secondRoundGathered, 1);
    EXPECT_FALSE(g.at("dor5.dor.rounds.round_2")->visible());
    g.wait(1500);
    EXPECT_EQ(g.ads().bar().items, (std::vector<int>{9}));
    EXPECT_EQ(g.text("pannals.content.md9.gtxt"), "1");

    g.press("dor5.dor.rounds.round_3");
    EXPECT_TRUE(game::context().inputLocked()) << "the count flight";
    EXPECT_EQ(g.clip("called")->currentFrame(), 9);
    EXPECT_EQ(g.text("pannals.content.md9.gtxt"), "1") << "the count shows at the flight's end";
    g.wait(700);
    EXPECT_FALSE(game::context().inputLocked());
    EXPECT_EQ(g.text("pannals.content.md9.gtxt"), "2");
    EXPECT_EQ(g.ads().bar().items, (std::vector<int>{9})) << "still one item";

    // Into the holder: the places fill in order 1, 2, whatever piece came first.
    g.root().gotoAndStop("main");
    g.press("pannals.content.md9");
    ASSERT_EQ(g.clip("panel")->currentFrame(), 7);
    for (int k = 1; k <= 2; ++k) {
        g.drop(9, "panel.box.hit");
        g.wait(400);
        EXPECT_TRUE(g.at("panel.box.d" + std::to_string(k))->visible()) << k;
        EXPECT_EQ(MyVar::roundPiecesInHand, 2 - k);
    }
    EXPECT_TRUE(MyVar::roundPieceInFirstHollow && MyVar::roundPieceInSecondHollow &&
                !MyVar::roundPieceInThirdHollow);
    EXPECT_FALSE(held(g, 9)) << "the count is empty";
    g.press("panel.btn");
    g.wait(1500);
    EXPECT_TRUE(held(g, 47)) << "the holder joins the bar once a piece is in it";

    // The last piece brings item 9 back with the pick-up flight and the count 1.
    g.root().gotoAndStop("f4");
    g.press("dor5.dor.rounds.round_1");
    g.wait(1500);
    EXPECT_EQ(g.ads().bar().items.front(), 9);
    EXPECT_EQ(g.text("pannals.content.md9.gtxt"), "1");
    g.root().gotoAndStop("main");
    g.press("pannals.content.md47");
    g.drop(9, "panel.box.hit");
    EXPECT_TRUE(MyVar::roundPieceInThirdHollow);
    g.wait(100);
    EXPECT_TRUE(MyVar::holderFull);
    EXPECT_EQ(g.clip("panel.box")->currentFrame(), 2) << "full: the places for the spoon";
}

TEST(CylinderBox, WhicheverCylinderComesLastCompletesTheBox) {
    // 24 and 29 open the way for 48 and 7; the last of the four completes it, whichever it is.
    const std::vector<std::vector<int>> orders = {
        {24, 29, 48, 7}, {29, 24, 7, 48}, {24, 29, 7, 48}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        Game g;
        g.ads().bar().items = order;
        MyVar::openSpot = 7;
        g.enter("f3");
        for (std::size_t k = 0; k < order.size(); ++k) {
            g.drop(order[k], "dor4.dor.m7.box.hit");
            g.wait(400);
            EXPECT_EQ(MyVar::cylinderBoxFull, k == 3) << "after " << order[k];
        }
        EXPECT_EQ(g.clip("dor4.dor.m7.box")->currentFrame(), 2);
        EXPECT_TRUE(g.ads().bar().items.empty());
        g.click("dor4.dor.m7.box.mm");
        EXPECT_TRUE(MyVar::cylinderBoxOpen);
        EXPECT_TRUE(game::context().inputLocked()) << "the box opens under the lock";
        g.wait(3000);
        EXPECT_FALSE(game::context().inputLocked());
        EXPECT_EQ(g.clip("dor4.dor.m7.box")->currentLabel(), "a3");
        EXPECT_FALSE(MyVar::ropeSwung) << "the rope waits for the close-up to close";
    }
}

}  // namespace
