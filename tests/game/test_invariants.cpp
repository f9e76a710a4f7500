// The invariants the monkey player checks: quiet through sound play, and each one firing when
// the game is broken on purpose.
#include "game/context/context.hpp"
#include "game/inventory/catalogue.hpp"
#include "game/inventory/offer.hpp"
#include "game/monkey/invariants.hpp"
#include "game/objects/locks.hpp"
#include "game/services/exit_dialog.hpp"
#include "game/uses/use_rules.hpp"
#include "harness.hpp"

#include <functional>

using gametest::Game;

namespace {

// Ties one game to one checker. The checker compares an observation with the one before it, so the
// same instance has to see every tick of a test.
struct Checked {
    Game g;
    game::Invariants invariants;
    Checked() { g.enter("f1"); }  // the room of the first item to pick up
    // An empty string means that every invariant held; otherwise it is the message of the break.
    std::string tick() { return invariants.check(game::observe(*g.stage, g.app)); }
    // Advances event by event, as the monkey does, up to the first break.
    std::string run(engine::TimeMs ms) {
        const engine::TimeMs end = g.scheduler.now() + ms;
        while (g.scheduler.now() < end) {
            // The lower bound of now + 1 keeps the loop moving when an event is due at this very
            // moment, and the upper bound stops at the end when the next one lies beyond it. From
            // 100 with end 3100, an event due at 100 advances to 101 and one due at 5000 to 3100.
            // The loop condition keeps the bounds in order, as std::clamp requires.
            g.scheduler.advanceTo(std::clamp(g.scheduler.nextDue(), g.scheduler.now() + 1, end));
            if (auto broke = tick(); !broke.empty()) return broke;
        }
        return {};
    }
    // A shown child that offers an item, and the item's id.
    engine::DisplayObject* offered(int& id) {
        // The id comes from the observation, while the clip comes from a separate walk of the
        // display tree. When nothing is offered, the result is null and id keeps the caller's
        // value.
        auto o = game::observe(*g.stage, g.app);
        if (o.offered.empty()) return nullptr;
        id = o.offered.front();
        // A std::function, because the lambda has to call itself by name for the children.
        std::function<engine::DisplayObject*(engine::DisplayObject&)> find =
            [&](engine::DisplayObject& d) -> engine::DisplayObject* {
            auto* c = d.asClip();
            // A hidden clip ends the search of its whole branch, so an item inside a hidden parent
            // is not found even if it is visible itself.
            if (!c || !c->visible()) return nullptr;
            // The handler key is built from the clip's own name, so a clip with some other click
            // handler does not match.
            if (c->hasHandler(engine::PointerEvent::Click, game::takeItemKey(c->name()))) return c;
            for (const auto& child : c->children())
                if (auto* f = find(*child)) return f;
            return nullptr;
        };
        return find(g.root());
    }
};

TEST(Invariants, HoldThroughAPickUpAndAPause) {
    Checked c;
    ASSERT_EQ(c.tick(), "");
    int id = 0;
    auto* item = c.offered(id);
    ASSERT_NE(item, nullptr) << "the first room offers an item";
    c.g.click(item->path());
    // Long enough for the flight and the layout, with the invariants checked at each event on the
    // way and not just at the end.
    EXPECT_EQ(c.run(3000), "");
    // Also confirms that the clip clicked and the id reported by offered() belong to the same
    // item.
    EXPECT_EQ(c.g.ads().bar().items, std::vector<int>{id});
    EXPECT_EQ(game::observe(*c.g.stage, c.g.app).offered.size(), 0u)
        << "the picked-up item is no longer offered";
    EXPECT_EQ(c.run(5000), "");
    int seconds = c.g.ads().clock().playSeconds;
    EXPECT_GT(seconds, 0) << "the clock counts in play";
    c.g.ads().togglePause();
    EXPECT_EQ(c.run(5000), "");
    EXPECT_EQ(c.g.ads().clock().playSeconds, seconds) << "and holds while paused";
}

TEST(Invariants, EachFiresWhenTheGameIsBrokenOnPurpose) {
    // breakIt changes a sound game, and expect is a part of the message that must follow. Matching
    // a part leaves room for ids and times that vary.
    struct Case {
        const char* name;
        std::function<void(Checked&)> breakIt;
        const char* expect;
    };
    std::vector<Case> cases = {
        {"an id twice in the bar",
         [](Checked& c) {
             c.g.ads().bar().items = {12, 12};
         },
         "item 12 is in the bar twice: [12,12]"},
        {"an item in the bar and offered",
         [](Checked& c) {
             int id = 0;
             // A failed assertion leaves only this lambda, not the test; the case then goes on
             // unbroken and fails on its message as well.
             ASSERT_NE(c.offered(id), nullptr);
             c.g.ads().bar().items.push_back(id);
         },
         "is in the bar and still offered in a room"},
        {"input locked with nothing moving",
         [](Checked& c) {
             game::context().lockInput();
             // Exactly the allowed time must still pass; the loop below then runs up to 100 ms
             // more, which takes the lock over the limit.
             EXPECT_EQ(c.run(game::Invariants::kLongestLockMs), "") << "10 s are allowed";
         },
         "input has been locked for 10"},
        {"the clock counting while paused",
         [](Checked& c) {
             c.g.ads().clock().paused = true;
             // This tick records the seconds with the hold already on. Without it the hold and the
             // extra second would arrive in one observation, with no held frame before to compare
             // against. The three cases below need it for the same reason.
             EXPECT_EQ(c.tick(), "");
             // Raised by hand, since the clock does not count by itself while paused.
             ++c.g.ads().clock().playSeconds;
         },
         "while paused, frozen, covered or in the background"},
        {"the clock counting in the background",
         [](Checked& c) {
             c.g.app.deactivate();
             EXPECT_EQ(c.tick(), "");
             ++c.g.ads().clock().playSeconds;
         },
         "while paused, frozen, covered or in the background"},
        {"the clock counting behind the exit dialog",
         [](Checked& c) {
             game::exitKey();
             EXPECT_EQ(c.tick(), "");
             ++c.g.ads().clock().playSeconds;
         },
         "while paused, frozen, covered or in the background"},
        {"the clock counting under a full-screen advert",
         [](Checked& c) {
             c.g.ads().clock().fullScreenAdvertUp = true;
             EXPECT_EQ(c.tick(), "");
             ++c.g.ads().clock().playSeconds;
         },
         "while paused, frozen, covered or in the background"},
        {"the score falling in play",
         [](Checked& c) {
             c.g.ads().clock().score = 70;
             // Makes 70 the remembered score, so that 63 on the next check is a fall.
             EXPECT_EQ(c.tick(), "");
             c.g.ads().clock().score = 63;
         },
         "the score fell from 70 to 63 during play"},
        {"a consumed item back in the bar",
         [](Checked& c) {
             MyVar::state[Flag::spannerOnToolbox] = true;  // the screwdriver's use, rule 1
             c.g.ads().bar().items = {38};
         },
         "item 38 was consumed by its use and is back in the bar"},
        {"an item used on every target kept in the bar",
         [](Checked& c) {
             // Both flags are needed: the knife has two targets, and with one of them left it
             // still belongs in the bar.
             MyVar::state[Flag::knifeOnPainting] = MyVar::state[Flag::knifeOnGrate] = true;
             c.g.ads().bar().items = {34};
             // Uses up the whole grace period without a break, so the message can only come from
             // the time that the loop below adds.
             EXPECT_EQ(c.run(game::Invariants::kLongestLeaveMs), "") << "its use may play out";
         },
         "item 34 has been used on every target and is still in the bar after 10"},
        {"nothing left open while the door is shut",
         [](Checked& c) {
             // Everything done but the key's use, and the key gone without being used.
             for (const auto& r : game::useRules())
                 if (r.sets != Flag::brassKeyOnExitDoor) MyVar::state[r.sets] = true;
             // Rows without a flag are skipped, as they have no taken state to set.
             for (const auto& row : game::catalogue())
                 if (row.hasFlag()) MyVar::state[row.taken] = true;
             for (const auto& l : game::lockRows()) MyVar::state[l.done] = true;
             // The screwdriver box is set apart from the rows of lockRows(), so the loop above
             // does not cover it.
             MyVar::state[game::screwdriverBox().done] = true;
             // With the bar empty the brass key is not held either, which closes the last use that
             // could open the door.
             c.g.ads().bar().items.clear();
         },
         "the exit cannot be reached: the door is shut and no use rule, lock or pick-up is open"},
    };
    for (const auto& k : cases) {
        // A new game and checker for each case, so the remembered frame and the timers of one
        // break do not reach the next.
        Checked c;
        ASSERT_EQ(c.run(1000), "") << k.name << ": sound before it is broken";
        k.breakIt(c);
        // Breaks visible in the state itself show at once; those that depend on elapsed time need
        // the short run after it.
        std::string broke = c.tick();
        if (broke.empty()) broke = c.run(100);
        EXPECT_NE(broke.find(k.expect), std::string::npos) << k.name << " gave: " << broke;
    }
}

TEST(Invariants, ARestartForgetsTheFrameBefore) {
    Checked c;
    c.g.ads().clock().score = 70;
    EXPECT_EQ(c.tick(), "");
    c.g.ads().clock().score = 0;  // a new program starts its score again
    // Drops the remembered frame before the next check; otherwise going from 70 to 0 would be
    // reported as a falling score.
    c.invariants.restarted();
    EXPECT_EQ(c.tick(), "");
}

}  // namespace
