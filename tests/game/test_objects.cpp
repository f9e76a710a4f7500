// The object clips on the real art: reveal clips rebuilt from the flags, their rewards within
// reach of a finger, the items that serve several targets, and the exit door.
#include "game/context/context.hpp"
#include "game/objects/reveal_clips.hpp"
#include "game/rooms/room_table.hpp"
#include "game/uses/use_rules.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using gametest::Game;

namespace {

// Where each reveal clip stands: the room and spot (or panel frame) that shows it.
struct Place {
    const char* room;
    int spot;
    // Zero means the clip stands in a room. Any other value is the panel frame to stop on, and the
    // test then reads neither room nor spot.
    int panelFrame;
    const char* path;  // below the room wrapper, or from the root for the panel
};

// Takes the first use rule whose target class matches and looks no further, so a class whose first
// match is a placed panel rule gives null even if a later rule also names it. Null also means no
// rule targets the class. The result points at one per-thread object that the next call
// overwrites, so use it before calling again.
const Place* placeOf(const std::string& cls) {
    for (const auto& r : game::useRules()) {
        if (cls != r.targetClass) continue;
        static thread_local Place p;
        if (r.isPanelRule()) {
            p = {"main", 0, r.panelFrame, r.place ? nullptr : "panel.box"};
            if (r.place) return nullptr;  // the holder's places: the holder test covers them
        } else {
            p = {r.room, r.spot, 0, nullptr};
        }
        return &p;
    }
    return nullptr;
}

// Walks the reveal table and puts each clip in the state a returning player would find: flags
// first, then the room or panel that builds it. The clip must then stand on its rest label without
// playing, and offer rewards that can be tapped.
TEST(RevealClips, MadeAfterTheirUseTheyRestOnTheirUsedLookAndOfferWhatIsLeft) {
    for (const game::RevealRow& row : game::revealRows()) {
        if (row.kind == game::RevealKind::Holder || row.kind == game::RevealKind::SelfStarting)
            continue;
        const Place* where = placeOf(row.cls);
        if (!where) continue;
        SCOPED_TRACE(row.cls);
        Game g;
        MyVar::state[row.use1] = true;
        // The second object of the kitchen's fireplace shows once the fire is taken.
        if (std::string(row.cls) == "HearthSecondLook") MyVar::matchesTaken = true;
        // Flag::Count stands for "no second use" here. It must not be used as an index into the
        // state.
        if (row.use2 != Flag::Count) MyVar::state[row.use2] = true;
        std::string boxPath;
        if (where->panelFrame) {
            g.enter("main");
            g.clip("panel")->gotoAndStop(where->panelFrame);
            boxPath = "panel.box";
        } else {
            // The spot is set before the room is entered, because the room reads it while being
            // built and restores that close-up already open. Set afterwards, the box would not be
            // showing.
            MyVar::openSpot = where->spot;
            g.enter(where->room);
            boxPath = std::string(game::roomByLabel(where->room)->wrapper) + ".dor.m" +
                      std::to_string(where->spot) + ".box";
        }
        auto* box = g.clip(boxPath);
        ASSERT_NE(box, nullptr) << boxPath;
        // A two-stage clip has played both of its reveals once its flags are set, so it rests on
        // a5; the others rest on a3.
        const char* rest = row.kind == game::RevealKind::TwoStage ? "a5" : "a3";
        EXPECT_EQ(box->currentFrame(), box->frameOfLabel(rest));
        EXPECT_FALSE(game::context().inputLocked()) << "nothing plays, nothing locks";
        for (const game::Reward& rw : row.rewards) {
            auto* child = box->child(rw.child);
            ASSERT_NE(child, nullptr) << rw.child;
            EXPECT_TRUE(child->shown()) << rw.child;
            // A tap on the reward's centre reaches it, not a picture drawn over it.
            auto c = child->stageBounds().centre();
            auto* hit = g.stage->hitTarget(c.x, c.y);
            bool reaches = false;
            // The hit may be a picture nested inside the reward, so the climb through its parents
            // accepts the reward itself or anything within it. A covering sibling never leads up
            // to the reward.
            for (auto* o = hit; o; o = o->parent()) reaches = reaches || o == child;
            EXPECT_TRUE(reaches) << rw.child << " is covered";
        }
        // Taken rewards stay hidden the next time the clip is made.
        if (!row.rewards.empty()) {
            for (const game::Reward& rw : row.rewards) {
                g.click(boxPath + "." + rw.child);
                g.wait(1200);  // the flight locks input
            }
            // Read only after the last reward is taken, so one reward's flight or a change of
            // frame cannot bring back another that was taken earlier.
            EXPECT_TRUE(std::all_of(row.rewards.begin(), row.rewards.end(),
                                    [&](auto& rw) { return !box->child(rw.child)->visible(); }));
        }
    }
}

bool held(Game& g, int id) {
    const auto& a = g.ads().bar().items;
    return std::find(a.begin(), a.end(), id) != a.end();
}

// Plays an item's uses in order within one game. After each drop the item must be back in the bar,
// except after the last, when it must be gone; the two bystanders, 47 and 12, must stay
// throughout.
TEST(MultiUse, EachItemComesBackUntilItsLastUseTakesItOut) {
    struct Use {
        const char* room;
        int spot;
        const char* hit;  // below the spot, or a panel path
    };
    struct Case {
        int item;
        std::vector<Use> uses;
    };
    const std::vector<Case> cases = {
        {34, {{"f1", 5, "box.hit"}, {"f3", 4, "box.hit"}}},
        {27, {{"f2", 2, "box.hit"}, {"f2", 5, "box.hit"}}},
        {45, {{"f3", 6, "box.hit"}, {"f3", 9, "box.hit"}}},
        {33,
         {{"f4", 3, "box.hit"},
          {nullptr, 0, "panel.box.d1.hit"},
          {nullptr, 0, "panel.box.d2.hit"},
          {nullptr, 0, "panel.box.d3.hit"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Game g;
        MyVar::pliersOnBolt = true;  // the box of "f3" m9 waits for the hammer
        // Item 33 has three of its uses on the places d1 to d3 in the panel. With the three round
        // pieces placed and the holder full from the start, those places are there to drop on.
        MyVar::roundPieceInFirstHollow = MyVar::roundPieceInSecondHollow =
            MyVar::roundPieceInThirdHollow = MyVar::holderFull = true;
        MyVar::holderTaken = 1;
        // 47 is more than a bystander: pressing it below is what opens the panel for the uses that
        // have no room.
        g.ads().bar().items = {c.item, 47, 12};
        g.enter("main");
        for (std::size_t k = 0; k < c.uses.size(); ++k) {
            const Use& u = c.uses[k];
            std::string hit;
            if (u.room) {
                // Through "main", so that the room is made again with this close-up open.
                MyVar::openSpot = 0;
                g.root().gotoAndStop("main");
                MyVar::openSpot = u.spot;
                g.root().gotoAndStop(u.room);
                hit = std::string(game::roomByLabel(u.room)->wrapper) + ".dor.m" +
                      std::to_string(u.spot) + "." + u.hit;
            } else {
                MyVar::openSpot = 0;
                g.root().gotoAndStop("main");
                // Pressed only when the panel is not already on frame 7, so the second and third
                // panel uses of item 33 carry on in the panel the first one opened.
                if (g.clip("panel")->currentFrame() != 7) g.press("pannals.content.md47");
                hit = u.hit;
            }
            g.wait(400);
            g.drop(c.item, hit);
            g.wait(6000);
            EXPECT_FALSE(game::context().inputLocked());
            // For item 33, with four uses, k runs from 0 to 3 and only k = 3 gives 4 == 4; after
            // the first three drops the item must still be held.
            const bool last = k + 1 == c.uses.size();
            EXPECT_EQ(held(g, c.item), !last) << "after use " << k + 1;
            EXPECT_TRUE(held(g, 47) && held(g, 12)) << "the other items stay";
        }
        EXPECT_FALSE(g.ads().bar().holdingItem);
    }
}

// Each case inspects one item, drops another on it, then takes the item this reveals. The dropped
// item leaves the bar at the drop, but the inspected one stays until the new item is clicked.
TEST(PanelCombinations, TakingTheNewItemTakesTheInspectedOneOutFirst) {
    struct Case {
        int inspected, dropped, made;
        const char* child;
    };
    const Case cases[] = {{37, 31, 46, "stick2"}, {22, 46, 39, "axes"},    {1, 17, 45, "hammer"},
                          {21, 3, 44, "magnet1"}, {15, 28, 38, "spanner"}, {36, 23, 40, "cloths"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        Game g;
        // With the first case the bar goes from {31, 12, 37} to {12, 37} after the drop, then to
        // {46, 12} after the click. The 12 shows that an unrelated item keeps its place in the
        // order.
        g.ads().bar().items = {c.dropped, 12, c.inspected};
        g.enter("main");
        g.press("pannals.content.md" + std::to_string(c.inspected));
        ASSERT_TRUE(g.ads().bar().inspecting);
        g.drop(c.dropped, "panel.box.hit");
        g.wait(1500);
        EXPECT_EQ(g.ads().bar().items, (std::vector<int>{12, c.inspected}));
        g.click(std::string("panel.box.") + c.child);
        EXPECT_EQ(g.ads().bar().items, (std::vector<int>{c.made, 12}))
            << "the inspected item leaves before the new one arrives in slot 0";
        // The list and the item's picture are separate, so both are checked: leaving the bar also
        // moves the picture away to x 1500.
        EXPECT_EQ(g.at("pannals.content.md" + std::to_string(c.inspected))->x(), 1500);
        g.wait(1400);
        g.press("panel.btn");
        EXPECT_FALSE(g.ads().bar().inspecting);
        EXPECT_EQ(g.clip("panel")->currentFrame(), 1);
    }
}

// Follows the single counted item 9 through three gestures: a first press that opens the holder, a
// drag released over nothing, and a drop that places the piece.
TEST(RoundPiece, PressesOpenTheHolderThenDragAndARefusedDropGivesThePieceBack) {
    Game g;
    // The count and the bar are set together: item 9 stands for the pieces in hand, and one piece
    // means the first drag empties the count.
    MyVar::roundPiecesInHand = 1;
    g.ads().bar().items = {9};
    g.enter("main");
    auto* md9 = g.at("pannals.content.md9");
    g.press("pannals.content.md9");
    EXPECT_EQ(g.clip("panel")->currentFrame(), 7) << "a closed panel, no piece placed";
    auto c = md9->stageBounds().centre();
    // With the holder open, the same touch now starts a drag, and the piece leaves the count on
    // the way down, before anything is dropped.
    g.stage->pointerDown(c.x, c.y);  // now a drag, dropped nowhere
    EXPECT_EQ(MyVar::roundPiecesInHand, 0);
    EXPECT_FALSE(md9->visible()) << "the last piece is in the hand";
    g.stage->pointerUp(700, 420);
    EXPECT_EQ(MyVar::roundPiecesInHand, 1) << "the piece goes back";
    g.wait(400);
    EXPECT_TRUE(md9->visible());
    g.drop(9, "panel.box.hit");
    EXPECT_TRUE(MyVar::roundPieceInFirstHollow);
    EXPECT_FALSE(held(g, 9)) << "the count is empty: item 9 leaves";
    g.wait(400);
    // Closing the panel with a piece placed is what takes the holder. The flag is set at once,
    // while item 47 is looked for only after the flight.
    g.press("panel.btn");
    EXPECT_EQ(MyVar::holderTaken, 1);
    g.wait(1400);
    EXPECT_EQ(g.ads().bar().items, (std::vector<int>{47})) << "the holder comes into the bar once";
}

// Follows the ending in order: key used, close-up closed, door played under the lock, end screen
// with the score, and a new title with nothing carried over.
TEST(ExitDoor, TheKeyClosesTheCloseUpThenPlaysTheDoorToTheEndScreen) {
    Game g;
    g.ads().bar().items = {19};
    MyVar::openSpot = 2;
    g.enter("main");
    g.drop(19, "dor1.dor.m2.box.hit");
    EXPECT_TRUE(MyVar::brassKeyOnExitDoor);
    auto* door = g.clip("dor1.dor.m2");
    g.wait(300);
    // The first wait gives up after 100 steps of 33 ms, about 3.3 s. The count is not reset, so
    // the limit of 200 in the wait for the end screen includes the steps already spent here.
    int seen = 0;
    while (door->currentFrame() < 4 && seen++ < 100) g.wait(33);
    EXPECT_EQ(door->currentFrame(), 4);
    EXPECT_EQ(MyVar::openSpot, 0) << "the close-up has closed";
    EXPECT_TRUE(game::context().inputLocked());
    // This wait carries the door exactly one frame on, from 4 to 5, where the arrows must already
    // be hidden.
    g.wait(34);
    EXPECT_EQ(door->currentFrame(), 5);
    EXPECT_FALSE(g.at("Right_btn")->visible());
    // The lock is checked at each step up to frame 34, since a gap in it would let a tap interrupt
    // the ending.
    while (door->currentFrame() < 34) {
        EXPECT_TRUE(game::context().inputLocked()) << "frame " << door->currentFrame();
        g.wait(33);
    }
    while (g.root().currentLabel() != "finalpages" && seen++ < 200) g.wait(33);
    EXPECT_EQ(g.root().currentLabel(), "finalpages");
    EXPECT_FALSE(game::context().inputLocked());
    EXPECT_EQ(g.text("total_txt"), std::to_string(g.ads().clock().score));
    g.press("again_btn");
    EXPECT_EQ(g.root().currentLabel(), "playpage");
    EXPECT_FALSE(MyVar::brassKeyOnExitDoor) << "a clean title";
    EXPECT_TRUE(g.ads().bar().items.empty());
}

}  // namespace
