#include "harness.hpp"

#include "game/context/context.hpp"
#include "game/inventory/catalogue.hpp"
#include "game/rooms/controller.hpp"
#include "game/rooms/room_table.hpp"

#include <gtest/gtest.h>

#include <vector>

using engine::PointerEvent;
using gametest::Game;

namespace {

// The three locks as a player meets them: where they are, the combination the clues tell (in
// wheel frames), the clues, and what solving gives.
struct LockCase {
    const char* name;
    const char* room;
    int spot;
    std::vector<int> combination;
    std::vector<Flag> clues;
    Flag done;
    std::vector<std::pair<const char*, int>> rewards;
};

const std::vector<LockCase>& locks() {
    using M = Flag;
    static const std::vector<LockCase> cases = {
        {"symbol",
         "f1",
         6,
         {10, 9, 8, 3},
         {M::sledgehammerOnWall},
         M::symbolLockOpen,
         {{"nope", 12}}},
        {"colour",
         "f3",
         10,
         {8, 1, 2, 7},
         {M::matchesOnLamp},
         M::colourLockOpen,
         {{"magnet", 21}, {"piece2", 22}}},
        {"number",
         "f4",
         5,
         {5, 8, 3},
         {M::spoonInFirstHollow, M::spoonInSecondHollow, M::spoonInThirdHollow, M::ropeCoilOnChart},
         M::numberLockOpen,
         {{"cylinder2", 29}}},
    };
    return cases;
}

std::string spotPath(const char* room, int spot) {
    return std::string(game::roomByLabel(room)->wrapper) + ".dor.m" + std::to_string(spot);
}

// Opens the close-up that holds the lock, as a click on its spot does (straight through the
// controller: other things may lie over a spot's centre); returns the lock's path.
std::string openCloseUp(Game& g, const char* room, int spot) {
    g.enter(room);
    auto* dor = g.clip(std::string(game::roomByLabel(room)->wrapper) + ".dor");
    dor->behaviourAs<game::RoomController>()->openSpot(spot);
    g.wait(200);
    const std::string lock = spotPath(room, spot) + ".box";
    return lock;
}

std::string wheel(const std::string& lock, std::size_t k) {
    return lock + ".d" + std::to_string(k + 1);
}

// Turns every wheel from frame 1 onto its place in the combination, in order.
void dial(Game& g, const std::string& lock, const std::vector<int>& combination) {
    for (std::size_t k = 0; k < combination.size(); ++k)
        for (int n = 1; n < combination[k]; ++n) g.click(wheel(lock, k));
}

TEST(CodeLocks, OpenOnlyOnAClickThatCompletesTheCombinationWithEveryClueUncovered) {
    for (const LockCase& c : locks()) {
        SCOPED_TRACE(c.name);
        // With any one clue missing the combination does nothing.
        for (Flag missing : c.clues) {
            Game g;
            for (Flag f : c.clues) MyVar::state[f] = f != missing;
            const std::string lock = openCloseUp(g, c.room, c.spot);
            ASSERT_NE(g.clip(lock), nullptr);
            EXPECT_EQ(g.clip(lock)->currentFrame(), 1);
            g.click(lock + ".cc");
            ASSERT_EQ(g.clip(lock)->currentFrame(), 2);
            dial(g, lock, c.combination);
            for (std::size_t k = 0; k < c.combination.size(); ++k)
                ASSERT_EQ(g.clip(wheel(lock, k))->currentFrame(), c.combination[k]);
            g.wait(500);
            EXPECT_FALSE(MyVar::state[c.done]) << "clue " << flagName(missing) << " unset";
            EXPECT_EQ(g.clip(lock)->currentFrame(), 2);

            // The clue uncovered now: still nothing until a wheel is clicked.
            MyVar::state[missing] = true;
            g.wait(500);
            EXPECT_FALSE(MyVar::state[c.done]);
            EXPECT_EQ(g.clip(lock)->currentFrame(), 2);

            // A wheel goes round its ten pictures and back; the click that brings it back to
            // its place opens the lock, none before it.
            const std::string last = wheel(lock, c.combination.size() - 1);
            for (int n = 1; n < 10; ++n) {
                g.click(last);
                ASSERT_FALSE(MyVar::state[c.done]) << "after " << n << " clicks round";
            }
            EXPECT_EQ(g.clip(last)->currentFrame(),
                      c.combination.back() == 1 ? 10 : c.combination.back() - 1);
            g.click(last);
            EXPECT_EQ(g.clip(last)->currentFrame(), c.combination.back());
            EXPECT_TRUE(MyVar::state[c.done]);
        }
    }
}

TEST(CodeLocks, ColourLockSecondWheelNeedsNoClickOfItsOwn) {
    Game g;
    MyVar::matchesOnLamp = true;
    const std::string lock = openCloseUp(g, "f3", 10);
    ASSERT_NE(g.clip(lock), nullptr);
    g.click(lock + ".cc");
    // d2 rests on its place (frame 1) from the start; the other wheels are set around it.
    for (int n = 1; n < 8; ++n) g.click(lock + ".d1");
    g.click(lock + ".d3");
    for (int n = 1; n < 6; ++n) g.click(lock + ".d4");
    EXPECT_FALSE(MyVar::colourLockOpen);
    g.click(lock + ".d4");
    EXPECT_TRUE(MyVar::colourLockOpen);
    EXPECT_EQ(g.clip(lock + ".d2")->currentFrame(), 1);
}

TEST(CodeLocks, SolvingLocksInputThenOpensAndOffersTheRewards) {
    for (const LockCase& c : locks()) {
        SCOPED_TRACE(c.name);
        Game g;
        for (Flag f : c.clues) MyVar::state[f] = true;
        // The round holder and two more items in the bar, the holder between them.
        for (int id : {41, 47, 33}) g.ads().bar().takeIntoBar(id);
        g.wait(2000);
        ASSERT_EQ(g.ads().bar().items, (std::vector<int>{33, 47, 41}));
        const std::string lock = openCloseUp(g, c.room, c.spot);
        ASSERT_NE(g.clip(lock), nullptr);
        g.click(lock + ".cc");
        for (std::size_t k = 0; k < c.combination.size(); ++k) {
            auto* d = g.clip(wheel(lock, k));
            EXPECT_TRUE(d->buttonMode());
            auto b = d->stageBounds();
            EXPECT_GE(std::min(b.w, b.h), 48) << "wheel d" << k + 1 << " too small to tap";
        }
        dial(g, lock, c.combination);
        ASSERT_TRUE(MyVar::state[c.done]);
        EXPECT_TRUE(game::context().inputLocked());
        const bool number = c.done == Flag::numberLockOpen;
        // The number lock uses the holder up as it opens; the others leave the bar alone.
        const std::vector<int> left =
            number ? std::vector<int>{33, 41} : std::vector<int>{33, 47, 41};
        EXPECT_EQ(g.ads().bar().items, left);
        for (std::size_t k = 0; k < c.combination.size(); ++k) {
            auto* d = g.clip(wheel(lock, k));
            EXPECT_FALSE(d->buttonMode());
            EXPECT_FALSE(d->hasHandlers(PointerEvent::Click));
        }
        // Locked through the delay: a click on a wheel does not reach it.
        const int before = g.clip(wheel(lock, 0))->currentFrame();
        g.click(wheel(lock, 0));
        EXPECT_EQ(g.clip(wheel(lock, 0))->currentFrame(), before);
        // A millisecond at a time: frame 2 for the 200 ms delay, locked until frame 4 arrives.
        int opened = 0;
        for (int t = 1; t <= 400 && g.clip(lock)->currentFrame() < 4; ++t) {
            g.wait(1);
            if (!opened && g.clip(lock)->currentFrame() >= 3) opened = t;
            if (g.clip(lock)->currentFrame() < 4) {
                ASSERT_TRUE(game::context().inputLocked()) << t << " ms after solving";
            }
        }
        EXPECT_EQ(opened, 200);
        EXPECT_EQ(g.clip(lock)->currentFrame(), 4);
        EXPECT_FALSE(game::context().inputLocked());
        g.wait(300);
        EXPECT_EQ(g.clip(lock)->currentFrame(), 5);
        EXPECT_EQ(g.clip(lock)->currentLabel(), "a3");
        EXPECT_FALSE(g.clip(lock)->isPlaying());
        if (number) {
            EXPECT_EQ(g.at("pannals.content.md47")->x(), 1500);
            EXPECT_EQ(g.at("pannals.content.md47")->y(), 1500);
            EXPECT_EQ(g.at("pannals.content.md41")->y(), g.at("pannals.content.nn1")->y())
                << "the bar closes the gap";
        }
        for (auto [child, id] : c.rewards) {
            auto* r = g.at(lock + "." + child);
            ASSERT_NE(r, nullptr) << child;
            EXPECT_TRUE(r->shown() && r->buttonMode()) << child;
        }
    }
}

TEST(CodeLocks, SolvedLockIsOpenAtOnceWithOnlyUntakenRewardsOffered) {
    for (const LockCase& c : locks()) {
        // Every reward taken but the last, and every reward untaken.
        for (bool takeFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (takeFirst ? ", first reward taken" : ""));
            Game g;
            MyVar::state[c.done] = true;
            const std::size_t taken = takeFirst ? c.rewards.size() - 1 : 0;
            for (std::size_t k = 0; k < taken; ++k)
                MyVar::state[game::itemById(c.rewards[k].second)->taken] = true;
            const std::string lock = openCloseUp(g, c.room, c.spot);
            ASSERT_NE(g.clip(lock), nullptr);
            EXPECT_EQ(g.clip(lock)->currentFrame(), 5);
            EXPECT_EQ(g.at(wheel(lock, 0)), nullptr) << "the wheels are not shown again";
            for (std::size_t k = 0; k < c.rewards.size(); ++k)
                EXPECT_EQ(g.at(lock + "." + c.rewards[k].first)->visible(), k >= taken);
            if (taken == c.rewards.size()) continue;
            auto [child, id] = c.rewards[taken];
            g.click(lock + "." + child);
            EXPECT_FALSE(g.at(lock + "." + child)->visible());
            EXPECT_TRUE(MyVar::state[game::itemById(id)->taken]);
            EXPECT_EQ(g.ads().bar().items.front(), id);
        }
    }
}

TEST(ScrewdriverBox, WaitsOnItsSecondFrameThenOpensUnderTheInputLock) {
    Game g;
    const std::string box = openCloseUp(g, "main", 1);
    ASSERT_NE(g.clip(box), nullptr);
    EXPECT_EQ(g.clip(box)->currentFrame(), 1);
    g.click(box + ".cc");
    EXPECT_EQ(g.clip(box)->currentFrame(), 2);
    g.wait(2000);
    EXPECT_EQ(g.clip(box)->currentFrame(), 2) << "it waits for the spanner";
    EXPECT_NE(g.at(box + ".hit"), nullptr);

    // What the spanner's use does: the flag first, then the box plays from frame 3.
    MyVar::spannerOnToolbox = true;
    g.clip(box)->gotoAndPlay(3);
    EXPECT_TRUE(game::context().inputLocked());
    while (g.clip(box)->currentFrame() < 91) g.wait(33);
    EXPECT_TRUE(game::context().inputLocked());
    g.wait(34);
    EXPECT_EQ(g.clip(box)->currentFrame(), 92);
    EXPECT_FALSE(game::context().inputLocked());
    g.wait(100);
    EXPECT_EQ(g.clip(box)->currentLabel(), "a3");
    EXPECT_FALSE(g.clip(box)->isPlaying());
    g.click(box + ".hammer1");
    EXPECT_TRUE(MyVar::smallHammerTaken);
    EXPECT_EQ(g.ads().bar().items, std::vector<int>{1});

    // Made again after its use, it rests open at once (once the hammer is taken the spot no
    // longer opens).
    Game again;
    MyVar::spannerOnToolbox = true;
    const std::string b = openCloseUp(again, "main", 1);
    ASSERT_NE(again.clip(b), nullptr);
    EXPECT_EQ(again.clip(b)->currentLabel(), "a3");
    EXPECT_TRUE(again.at(b + ".hammer1")->buttonMode());
}

}  // namespace
