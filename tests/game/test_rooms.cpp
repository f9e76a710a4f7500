/*
 * Drives the real rooms through the test harness and checks how a player moves between them, opens
 * and closes their close-ups and picks up what lies loose. Most tests build a new game, set flags
 * or the open spot, and only then enter a room, because a room decides what is armed and shown
 * while it is being built. After that they act by clicks and presses and let simulated time pass,
 * checking the input lock and the saved state on the way. Transitions take 200 ms, so many checks
 * come in pairs: one right after the tap and one after the wait.
 */
#include "harness.hpp"

#include "game/context/context.hpp"
#include "game/inventory/offer.hpp"
#include "game/rooms/controller.hpp"
#include "game/rooms/room_table.hpp"

#include <gtest/gtest.h>

using engine::PointerEvent;
using gametest::Game;

namespace {

// The label must be one the room table knows, because the result is dereferenced at once.
std::string wrapperOf(const std::string& label) {
    return game::roomByLabel(label)->wrapper;
}

// Tells whether a tap would open the spot: for "f1" and 3 it looks at "dor2.dor.m3" and asks for
// the click handler "openSpot3" as well as button mode. A spot that does not exist counts as not
// armed, so a false result alone does not prove the spot is there.
bool armed(Game& g, const std::string& label, int spot) {
    auto* s = g.at(wrapperOf(label) + ".dor.m" + std::to_string(spot));
    return s && s->hasHandler(PointerEvent::Click, "openSpot" + std::to_string(spot)) &&
           s->buttonMode();
}

// Tries the three arrows in each of the six rooms. An arrow that leads somewhere locks input and
// changes the room behind a fade; one that leads nowhere must do neither.
TEST(Navigation, EveryArrowOfEveryRoom) {
    struct Case {
        const char* from;
        const char* arrow;
        const char* to;
    };  // to null: nothing happens
    std::vector<Case> cases = {
        {"main", "Right_btn", "f1"},  {"main", "Left_btn", nullptr}, {"main", "Up_btn", nullptr},
        {"f1", "Right_btn", "f2"},    {"f1", "Left_btn", "main"},    {"f1", "Up_btn", "f3"},
        {"f2", "Right_btn", "f3"},    {"f2", "Left_btn", "f1"},      {"f2", "Up_btn", nullptr},
        {"f3", "Right_btn", "f4"},    {"f3", "Left_btn", "f2"},      {"f3", "Up_btn", "f4"},
        {"f4", "Right_btn", "f5"},    {"f4", "Left_btn", "f3"},      {"f4", "Up_btn", nullptr},
        {"f5", "Right_btn", nullptr}, {"f5", "Left_btn", "f4"},      {"f5", "Up_btn", nullptr},
    };
    for (const auto& c : cases) {
        // A new game for each arrow, so no lock, fade or saved room from the case before can
        // affect this one.
        Game g;
        g.enter(c.from);
        // Up is hidden in some rooms; pressing it is still a defined no-op, so call its handler.
        g.at(c.arrow)->setVisible(true);
        g.press(c.arrow);
        if (!c.to) {
            EXPECT_FALSE(game::context().inputLocked())
                << c.from << " " << c.arrow << " must not lock";
            // Longer than the 200 ms a real change takes, so a change started by mistake would
            // have shown by now.
            g.wait(300);
            EXPECT_EQ(g.root().currentLabel(), c.from) << c.from << " " << c.arrow;
            continue;
        }
        EXPECT_TRUE(game::context().inputLocked());
        EXPECT_TRUE(g.at("BlackTween")->visible());
        // 199 ms and then 1 ms pin the change to exactly 200 ms: a millisecond early fails the
        // first check, a millisecond late the second.
        g.wait(199);
        EXPECT_EQ(g.root().currentLabel(), c.from) << "the change waits 200 ms behind the fade";
        g.wait(1);
        EXPECT_EQ(g.root().currentLabel(), c.to) << c.from << " " << c.arrow;
        EXPECT_FALSE(game::context().inputLocked());
        // The room changes and the lock lifts while the fade is still running, so the player can
        // act before the picture has cleared.
        EXPECT_TRUE(g.clip("BlackTween")->isPlaying()) << "the fade plays";
        g.wait(400);
        EXPECT_EQ(g.clip("BlackTween")->currentFrame(), 12) << "and rests on its last frame";
        EXPECT_FALSE(g.clip("BlackTween")->isPlaying());
        EXPECT_EQ(MyVar::lastFrame, game::roomByLabel(c.to)->frame);
        // The arrival is written to the store as well as kept in memory, but without a flush,
        // which the next check counts.
        EXPECT_EQ(g.store.read("lastFrame")->asInt(), MyVar::lastFrame);
        EXPECT_EQ(g.store.flushCount(), 0) << "a room arrival does not flush";
    }
}

// A shown arrow need not lead anywhere: main shows Left and Up, and f5 shows Right, though the
// table above has them do nothing. Only Up is hidden, from f3 onwards.
TEST(Navigation, ArrowsShownPerRoomAndLastRoomKeepsThem) {
    struct Case {
        const char* room;
        bool right, left, up;
    };
    // One game walks through the rooms in order, so each room must set the arrows itself whatever
    // the room before it left.
    Game g;
    g.enter("main");
    for (auto c : std::vector<Case>{{"main", true, true, true},
                                    {"f1", true, true, true},
                                    {"f2", true, true, true},
                                    {"f3", true, true, false},
                                    {"f4", true, true, false},
                                    {"f5", true, true, false}}) {
        g.root().gotoAndStop(c.room);
        EXPECT_EQ(g.at("Right_btn")->visible(), c.right) << c.room;
        EXPECT_EQ(g.at("Left_btn")->visible(), c.left) << c.room;
        EXPECT_EQ(g.at("Up_btn")->visible(), c.up) << c.room;
        EXPECT_FALSE(g.at("Down_btn")->visible());
    }
}

// Per room and spot: the flags set before the room is built, and whether the spot may open.
TEST(SpotRules, EveryRoomAsATable) {
    struct Case {
        const char* room;
        int spot;
        std::vector<const char*> flags;
        bool opens;
    };
    // Some rows belong together. Spot 5 of main needs stone_hit and closes only when tool1_taken
    // and glass_taken are both set; either order of rules that dropped one condition would fail a
    // row. Spot 4 of f2 stays open even with three flags set, and in f3 spot 10 ignores
    // magnet_taken and closes on piece2_taken.
    std::vector<Case> cases = {
        {"main", 1, {}, true},
        {"main", 1, {"hammer1_taken"}, false},
        {"main", 2, {}, true},
        {"main", 2, {"key_hit"}, false},
        {"main", 3, {}, true},
        {"main", 3, {"stone_hit"}, false},
        {"main", 4, {}, true},
        {"main", 4, {"shavel_taken"}, false},
        {"main", 5, {}, false},
        {"main", 5, {"stone_hit"}, true},
        {"main", 5, {"stone_hit", "tool1_taken"}, true},
        {"main", 5, {"stone_hit", "tool1_taken", "glass_taken"}, false},
        {"main", 5, {"tool1_taken", "glass_taken"}, false},
        {"main", 6, {}, true},
        {"main", 6, {"axe1_taken"}, false},
        {"f1", 1, {"sissor_taken"}, false},
        {"f1", 2, {"mask1_taken"}, false},
        {"f1", 3, {"tool2_taken"}, false},
        {"f1", 4, {"kambi_taken"}, false},
        {"f1", 5, {"tool3_taken"}, false},
        {"f1", 6, {"nope_taken"}, false},
        {"f1", 6, {}, true},
        {"f2", 1, {"buget1_taken"}, false},
        {"f2", 2, {"spanner1_taken"}, false},
        {"f2", 3, {"nail_taken"}, false},
        {"f2", 4, {}, true},
        {"f2", 4, {"colordone", "nail_taken", "wood1_taken"}, true},
        {"f2", 5, {"colordone"}, false},
        {"f2", 6, {"wood1_taken"}, false},
        {"f2", 6, {}, true},
        {"f3", 1, {"handle_taken"}, false},
        {"f3", 2, {"juck_hit"}, false},
        {"f3", 3, {}, false},
        {"f3", 3, {"ropemove"}, true},
        {"f3", 3, {"ropemove", "key_taken"}, false},
        {"f3", 4, {"blade_taken"}, false},
        {"f3", 5, {"tupe_taken"}, false},
        {"f3", 6, {"symboldone"}, false},
        {"f3", 7, {"click1"}, false},
        {"f3", 8, {"cloth_taken"}, false},
        {"f3", 9, {"hammer1_hit"}, false},
        {"f3", 10, {"magnet_taken"}, true},
        {"f3", 10, {"magnet_taken", "piece2_taken"}, false},
        {"f3", 10, {}, true},
        {"f4", 1, {"tool5_taken"}, false},
        {"f4", 2, {"sissor_hit"}, false},
        {"f4", 3, {"tool4_taken"}, false},
        {"f4", 4, {}, false},
        {"f4", 4, {"sissor_hit"}, true},
        {"f4", 4, {"sissor_hit", "key1_taken"}, false},
        {"f4", 5, {"cylinder2_taken"}, false},
        {"f4", 5, {}, true},
        {"f5", 1, {}, false},
        {"f5", 1, {"glass_hit"}, true},
        {"f5", 1, {"glass_hit", "tourch_taken"}, false},
        {"f5", 2, {"tourch_taken"}, false},
        {"f5", 2, {}, true},
        {"f5", 3, {"numdone"}, false},
        {"f5", 4, {"sward_taken"}, true},
        {"f5", 4, {"crowbar_taken", "sward_taken"}, false},
    };
    for (const auto& c : cases) {
        Game g;
        // Set before the room is entered, because the spots are armed while the room is built.
        // Each name must be one MyVar::flag knows, as its result is written through directly.
        for (const char* f : c.flags) *MyVar::flag(f) = true;
        g.enter(c.room);
        std::string flags;
        for (const char* f : c.flags) flags += std::string(" ") + f;
        EXPECT_EQ(armed(g, c.room, c.spot), c.opens)
            << c.room << " m" << c.spot << " with" << flags;
    }
}

// Follows one close-up through its whole life. closeUpOpen is set on the tap, but openSpot only
// when the opening ends 200 ms later, so between the two the game knows a close-up is coming
// without naming it.
TEST(CloseUps, OpenAndCloseWithTheArrowsAndBackButton) {
    Game g;
    g.enter("f1");
    const std::string spot = "dor2.dor.m3";
    g.click(spot);
    EXPECT_TRUE(game::context().inputLocked());
    EXPECT_TRUE(MyVar::closeUpOpen);
    EXPECT_EQ(MyVar::openSpot, 0) << "opening: not yet open";
    g.wait(200);
    EXPECT_EQ(g.clip(spot)->currentFrame(), 2);
    EXPECT_EQ(MyVar::openSpot, 3);
    EXPECT_FALSE(g.at("Right_btn")->visible() || g.at("Left_btn")->visible() ||
                 g.at("Up_btn")->visible());
    EXPECT_TRUE(g.at("dor2.Down_btn")->visible());
    auto* dor = g.clip("dor2.dor");
    // The last child is drawn on top, so raising the spot keeps its neighbours from covering the
    // close-up.
    EXPECT_EQ(dor->childIndex(g.at(spot)), static_cast<int>(dor->numChildren()) - 1)
        << "raised to the top";
    g.click(spot);  // a spot that is not on frame 1 does nothing
    EXPECT_FALSE(game::context().inputLocked());

    g.click("dor2.Down_btn");
    EXPECT_TRUE(game::context().inputLocked());
    g.wait(200);
    EXPECT_EQ(g.clip(spot)->currentFrame(), 1);
    EXPECT_EQ(MyVar::openSpot, 0);
    EXPECT_FALSE(MyVar::closeUpOpen);
    EXPECT_TRUE(g.at("Right_btn")->visible() && g.at("Left_btn")->visible() &&
                g.at("Up_btn")->visible());
    EXPECT_FALSE(g.at("dor2.Down_btn")->visible());
    // The spot keeps its original index in its variable "ind". Without this step each visit would
    // leave the drawing order of the room changed.
    EXPECT_EQ(dor->childIndex(g.at(spot)), g.at(spot)->var("ind").asInt()) << "back in its place";
    EXPECT_TRUE(armed(g, "f1", 3));
}

// Room f4 hides Up on arrival, but closing a close-up shows the three arrows without asking the
// room. This pins that behaviour, so restoring the room's own choice would fail here.
TEST(CloseUps, ClosingShowsAllArrowsEvenWhereTheRoomHidUp) {
    Game g;
    g.enter("f4");
    EXPECT_FALSE(g.at("Up_btn")->visible());
    g.click("dor5.dor.m3");
    g.wait(200);
    g.click("dor5.Down_btn");
    g.wait(200);
    EXPECT_TRUE(g.at("Up_btn")->visible());
}

TEST(CloseUps, RestoredFromTopCountInEveryRoom) {
    for (const auto& room : game::roomGraph()) {
        Game g;
        // An open spot set before entry is how a saved close-up comes back: the room must be built
        // with it already on frame 2, with no tap and no wait.
        MyVar::openSpot = 2;
        g.enter(room.label);
        std::string w = room.wrapper;
        EXPECT_EQ(g.clip(w + ".dor.m2")->currentFrame(), 2) << room.label;
        EXPECT_FALSE(g.at("Right_btn")->visible() || g.at("Left_btn")->visible() ||
                     g.at("Up_btn")->visible())
            << room.label;
        EXPECT_TRUE(g.at(w + ".Down_btn")->visible()) << room.label;
        EXPECT_TRUE(MyVar::closeUpOpen);
        // While a close-up is open no spot may take a tap. Four is the highest spot the rule table
        // lists for f5, the room with the fewest there.
        for (int k = 1; k <= 4; ++k)
            EXPECT_FALSE(armed(g, room.label, k)) << room.label << " m" << k;
        g.click(w + ".Down_btn");
        g.wait(200);
        EXPECT_EQ(MyVar::openSpot, 0) << room.label;
        EXPECT_EQ(g.clip(w + ".dor.m2")->currentFrame(), 1) << room.label;
    }
}

// Picking up acts at once: the flag is set, the picture hidden and the item in the bar before any
// time passes. The flag alone must then keep the item away when the room is built again.
TEST(LooseItems, PickedUpOnceAndGoneOnReturn) {
    struct Case {
        const char* room;
        const char* child;
        int id;
        const char* flag;
    };
    std::vector<Case> cases = {
        {"f1", "nor", 41, "nor_taken"},     {"f2", "stone", 14, "stone_taken"},
        {"f3", "mug", 42, "mug_taken"},     {"f4", "juck", 43, "juck_taken"},
        {"f5", "spoon", 33, "spoon_taken"}, {"f5", "knife", 34, "knife_taken"}};
    for (const auto& c : cases) {
        Game g;
        g.enter(c.room);
        std::string path = wrapperOf(c.room) + ".dor." + c.child;
        ASSERT_NE(g.at(path), nullptr) << path;
        EXPECT_TRUE(g.at(path)->buttonMode());
        g.click(path);
        EXPECT_TRUE(*MyVar::flag(c.flag));
        EXPECT_FALSE(g.at(path)->visible());
        EXPECT_EQ(g.ads().bar().items, (std::vector<int>{c.id}));
        g.wait(1100);
        // The room has to be left for it to be built anew, so f1 goes by way of f2 and the others
        // by way of f1.
        g.root().gotoAndStop(std::string(c.room) == "f1" ? "f2" : "f1");
        g.root().gotoAndStop(c.room);
        EXPECT_FALSE(g.at(path)->visible()) << "built anew, still gone";
        // Hidden is not enough: the click handler must not be attached again either, or the item
        // could be taken twice.
        EXPECT_FALSE(g.at(path)->hasHandler(PointerEvent::Click, game::takeItemKey(c.child)));
    }
}

TEST(RopeRoom, ClosingAfterTheCylinderHolderMovesTheRopeOnce) {
    Game g;
    g.enter("f3");
    EXPECT_FALSE(armed(g, "f3", 3));
    // Spot 8 has nothing to do with the rope; it only provides a close-up to close, since the
    // closing is what sets the rope moving.
    g.click("dor4.dor.m8");
    g.wait(200);
    MyVar::cylinderBoxOpen = true;  // opened inside a close-up
    g.click("dor4.Down_btn");
    g.wait(200);
    EXPECT_TRUE(MyVar::ropeSwung);
    // Either answer shows that the rope has started: it may still be playing, or have moved past
    // frame 1 and stopped.
    EXPECT_TRUE(g.clip("dor4.dor.ss")->isPlaying() || g.clip("dor4.dor.ss")->currentFrame() > 1);
    // Spot 3 was not armed on entry and is now, although the room was not left in between, so
    // closing must check the spots again.
    EXPECT_TRUE(armed(g, "f3", 3)) << "the rope has moved: the key's spot opens";
}

}  // namespace
