// Leaving the game at any moment and coming back: what is on disk is always a game that can
// still be finished, and a record that contradicts itself is mended into one.
#include "game/graph/consistency.hpp"
#include "game/graph/road_maps.hpp"
#include "game/graph/solver.hpp"
#include "game/rooms/room_table.hpp"
#include "game/uses/use_rules.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <unordered_set>

using gametest::Game;
namespace graph = game::graph;

namespace {

const graph::Model& model() {
    static const graph::Model m(*gametest::art());
    return m;
}

// What a killed program leaves: the last flush, nothing set after it.
void keepOnlyTheDisk(const engine::MemoryStore& from, engine::MemoryStore& to) {
    to.clear();
    for (const auto& [k, v] : from.flushed()) to.set(k, v);
    to.flush();
}

bool held(Game& g, int id) {
    const auto& a = g.ads().bar().items;
    return std::find(a.begin(), a.end(), id) != a.end();
}

// The running game can still reach the end screen.
bool endReachable(Game& g) {
    const graph::State s = graph::stateOf(MyVar::state, g.ads().bar().items);
    return graph::Model::finished(s) || !graph::roadFrom(model(), s).empty();
}

// A game continued from `disk` on the title, in its room once the 200 ms have passed.
void continueFrom(Game& g, engine::MemoryStore& disk) {
    keepOnlyTheDisk(disk, g.store);
    g.root().gotoAndStop("playpage");
    ASSERT_TRUE(g.at("loadbtn")->visible()) << "a record to continue";
    g.click("loadbtn");
    g.wait(200);
}

// The ways a game is left that run the game's own code: the window closed, the app sent to
// the background (where that saves) and then ended there.
struct Way {
    const char* what;
    std::function<void(Game&)> leave;
};
const std::vector<Way>& ways() {
    static const std::vector<Way> w = {
        {"closed", [](Game& g) { g.app.exiting(); }},
        {"sent to the background", [](Game& g) { g.app.deactivate(); }},
        {"killed", [](Game&) {}},
    };
    return w;
}

void gatherThreePieces(Game& g) {
    g.enter("f4");
    for (int n : {1, 2, 3}) {
        g.press("dor5.dor.rounds.round_" + std::to_string(n));
        g.wait(1500);
    }
    ASSERT_EQ(MyVar::roundPiecesInHand, 3);
    g.root().gotoAndStop("main");
    g.press("pannals.content.md9");
    ASSERT_EQ(g.clip("panel")->currentFrame(), 7);
}

TEST(Leaving, APieceBeingDraggedIsBackInTheHandAndTheHolderCanStillBeFilled) {
    for (const Way& way : ways()) {
        SCOPED_TRACE(way.what);
        engine::MemoryStore disk;
        {
            gametest::Device d;
            d.store = &disk;
            Game g(d);
            gatherThreePieces(g);
            g.drop(9, "panel.box.hit");
            g.wait(400);
            ASSERT_EQ(MyVar::roundPiecesInHand, 2);
            auto c = g.at("pannals.content.md9")->stageBounds().centre();
            g.stage->pointerDown(c.x, c.y);
            ASSERT_EQ(MyVar::roundPiecesInHand, 1) << "the press takes a piece into the hand";
            g.ads()
                .lifecycle()
                .saveGame();  // as a pick-up elsewhere would have flushed, for the kill
            way.leave(g);
        }
        Game g;
        continueFrom(g, disk);
        EXPECT_EQ(MyVar::roundPiecesInHand, 2);
        EXPECT_TRUE(held(g, 9));
        EXPECT_TRUE(endReachable(g));
    }
}

TEST(Leaving, TheThirdPieceInIsAFullHolderEvenLeftBeforeItsStep) {
    for (const Way& way : ways()) {
        SCOPED_TRACE(way.what);
        engine::MemoryStore disk;
        {
            gametest::Device d;
            d.store = &disk;
            Game g(d);
            gatherThreePieces(g);
            for (int k = 0; k < 3; ++k) {
                g.drop(9, "panel.box.hit");
                if (k < 2) g.wait(400);
            }
            ASSERT_FALSE(MyVar::holderFull) << "its 100 ms step has not run";
            g.ads().lifecycle().saveGame();
            way.leave(g);
        }
        Game g;
        continueFrom(g, disk);
        EXPECT_TRUE(MyVar::holderFull);
        EXPECT_FALSE(held(g, 9));
        EXPECT_TRUE(endReachable(g));
    }
}

// The last use of an item that serves several targets: its take-out waits for the animation.
TEST(Leaving, AnItemsLastUseLeftDuringItsAnimationIsOutOfTheBar) {
    struct Case {
        int rule;
        std::vector<Flag> earlier;  // its other uses, made before
    };
    const std::vector<Case> cases = {
        {20, {Flag::knifeOnPainting}},
        {17, {Flag::matchesOnShelfCrate}},
        {30, {Flag::sledgehammerOnWall, Flag::pliersOnBolt}},
    };
    for (const Case& c : cases) {
        const game::UseRule& r = game::useRules()[static_cast<std::size_t>(c.rule - 1)];
        SCOPED_TRACE("rule " + std::to_string(r.number) + ", item " + std::to_string(r.item));
        engine::MemoryStore disk;
        {
            gametest::Device d;
            d.store = &disk;
            Game g(d);
            for (Flag f : c.earlier) MyVar::state[f] = true;
            g.ads().bar().items = {r.item};
            MyVar::openSpot = r.spot;
            g.enter(r.room);
            engine::Clip* target = game::ruleTarget(r);
            ASSERT_NE(target, nullptr);
            auto* md = g.at("pannals.content.md" + std::to_string(r.item));
            auto from = md->stageBounds().centre(),
                 to = target->child("hit")->stageBounds().centre();
            g.stage->pointerDown(from.x, from.y);
            g.stage->pointerMove(to.x, to.y);
            g.stage->pointerUp(to.x, to.y);
            g.wait(100);
            ASSERT_TRUE(MyVar::state[r.sets]);
            ASSERT_TRUE(held(g, r.item)) << "still in the bar while its use plays";
            g.app.exiting();
        }
        Game g;
        continueFrom(g, disk);
        EXPECT_FALSE(held(g, r.item));
        EXPECT_TRUE(MyVar::state[r.sets]);
    }
}

// The last key used on the exit door of a game saved with it in hand: the door starts to open.
void openTheExit(Game& g, int score) {
    MyVar::brassKeyTaken = true;
    g.ads().bar().items = {19};
    g.ads().clock().score = score;
    MyVar::openSpot = 2;
    g.enter("main");
    g.ads().lifecycle().saveGame();
    ASSERT_NE(MyVar::saveStore->size(), 0u) << "the game with the key in hand is on disk";
    g.drop(19, "dor1.dor.m2.box.hit");
    ASSERT_TRUE(MyVar::brassKeyOnExitDoor);
}

TEST(Leaving, AGameLeftWhileTheExitOpensContinuesOnItsEndScreen) {
    for (const Way& way : ways()) {
        SCOPED_TRACE(way.what);
        engine::MemoryStore disk;
        {
            gametest::Device d;
            d.store = &disk;
            Game g(d);
            openTheExit(g, 4242);
            g.wait(1000);
            ASSERT_EQ(g.root().currentLabel(), "main") << "the door still opens";
            way.leave(g);
        }
        Game g;
        continueFrom(g, disk);
        if (std::string(way.what) == "killed") {
            // Killed before anything more was written: the game with the key in hand, which
            // still ends by that key.
            EXPECT_TRUE(held(g, 19));
            EXPECT_TRUE(endReachable(g));
            continue;
        }
        EXPECT_EQ(g.root().currentLabel(), "finalpages") << "the game was won";
        EXPECT_EQ(g.text("total_txt"), "4242");
        EXPECT_EQ(g.store.size(), 0u) << "and is over";
        g.root().gotoAndStop("playpage");
        EXPECT_FALSE(g.at("loadbtn")->visible());
    }
}

// The door finishes opening while the app is away: the end screen is not seen until the app
// comes back, and a game ended there is still won.
TEST(Leaving, AnEndScreenReachedInTheBackgroundIsKeptUntilSeen) {
    for (const bool comesBack : {false, true}) {
        SCOPED_TRACE(comesBack ? "comes back" : "ended in the background");
        engine::MemoryStore disk;
        {
            gametest::Device d;
            d.store = &disk;
            Game g(d);
            openTheExit(g, 77);
            g.app.deactivate();
            g.wait(3000);
            ASSERT_EQ(g.root().currentLabel(), "finalpages");
            ASSERT_NE(disk.size(), 0u) << "not seen yet";
            if (comesBack) {
                g.app.activate();
                EXPECT_EQ(disk.size(), 0u) << "seen now: the game is over";
                continue;
            }
        }
        Game g;
        continueFrom(g, disk);
        EXPECT_EQ(g.root().currentLabel(), "finalpages");
        EXPECT_EQ(g.text("total_txt"), "77");
    }
}

// A pick-up writes the whole game, so a kill right after it leaves the item held and no
// longer offered, once in the bar.
TEST(Leaving, KilledAfterAPickUpTheItemIsHeldOnceAndNotOfferedAgain) {
    engine::MemoryStore disk;
    {
        gametest::Device d;
        d.store = &disk;
        Game g(d);
        g.newGame();
        g.press("Right_btn");
        g.wait(200);
        ASSERT_EQ(g.root().currentLabel(), "f1");
        g.click("dor2.dor.nor");
        g.wait(1500);
        ASSERT_TRUE(held(g, 41));
    }
    Game g;
    continueFrom(g, disk);
    EXPECT_EQ(g.ads().bar().items, std::vector<int>{41});
    EXPECT_TRUE(MyVar::ropeCoilTaken);
    EXPECT_FALSE(g.at("dor2.dor.nor")->visible()) << "not offered again";
}

TEST(Leaving, PlayRightAfterContinueStartsFromTheStartValues) {
    Game g;
    g.store.set("lastFrame", 7);
    g.store.set("score", 700);
    g.store.set("timerunss", 100);
    g.store.set("array", engine::Value::List{42});
    g.store.set("mug_taken", true);
    g.store.set("TopCount", 3);
    g.store.flush();
    g.root().gotoAndStop("playpage");
    g.click("loadbtn");
    g.wait(100);
    g.press("play_btn");
    g.wait(200);
    EXPECT_EQ(g.root().currentLabel(), "instrcutionpage");
    g.press("next_btns");
    auto& a = g.ads();
    EXPECT_EQ(g.root().currentLabel(), "main");
    EXPECT_EQ(a.clock().score, 0);
    EXPECT_EQ(a.clock().playSeconds, 0);
    EXPECT_TRUE(a.bar().items.empty());
    EXPECT_FALSE(MyVar::mugTaken);
    EXPECT_EQ(MyVar::openSpot, 0);
    EXPECT_EQ(a.adverts().breakCountdown, 600) << "the countdown of a new game";
}

// Records that say two things at once, each mended to the nearest game that can be finished,
// and named on the title's one line.
TEST(Leaving, ARecordThatContradictsItselfIsMendedIntoAFinishableGame) {
    using engine::Value;
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, Value>> keys;
        const char* named;
        std::function<void(Game&)> check;
    };
    const std::vector<Case> cases = {
        {"the holder held with obj47Num 0",
         {{"array", Value::List{47}}, {"round1", 1}, {"round1_hit", true}, {"obj47Num", 0}},
         "obj47Num",
         [](Game& g) {
             EXPECT_EQ(MyVar::holderTaken, 1);
             EXPECT_EQ(std::count(g.ads().bar().items.begin(), g.ads().bar().items.end(), 47), 1);
         }},
        {"three pieces counted and none gathered",
         {{"RoundCount", 3}},
         "RoundCount",
         [](Game& g) {
             EXPECT_EQ(MyVar::roundPiecesInHand, 0);
             EXPECT_FALSE(held(g, 9));
         }},
        {"the piece in the bar with none gathered (a pick-up of an old build)",
         {{"array", Value::List{9}}, {"RoundCount", 1}},
         "round1",
         [](Game& g) {
             EXPECT_EQ(MyVar::roundPiecesInHand, 1);
             EXPECT_EQ(MyVar::firstRoundGathered, 1);
             EXPECT_TRUE(held(g, 9));
         }},
        {"an item used and still in the bar",
         {{"array", Value::List{20, 41}},
          {"blade_taken", true},
          {"blade_hit", true},
          {"nor_taken", true}},
         "item 20",
         [](Game& g) { EXPECT_EQ(g.ads().bar().items, std::vector<int>{41}); }},
        {"an item taken, not used and not in the bar",
         {{"array", Value::List{41}}, {"nor_taken", true}, {"stone_taken", true}},
         "item 14",
         [](Game& g) {
             EXPECT_EQ(g.ads().bar().items, (std::vector<int>{41, 14}));
         }},
        {"three pieces placed and the holder not complete",
         {{"array", Value::List{47}},
          {"round1", 1},
          {"round2", 1},
          {"round3", 1},
          {"round1_hit", true},
          {"round2_hit", true},
          {"round3_hit", true},
          {"obj47Num", 1}},
         "holder",
         [](Game&) { EXPECT_TRUE(MyVar::holderFull); }},
        {"an item no room gives",
         {{"array", Value::List{50}}},
         "item 50",
         [](Game& g) { EXPECT_TRUE(g.ads().bar().items.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.store.set("lastFrame", 4);
        for (const auto& [k, v] : c.keys) g.store.set(k, v);
        g.store.flush();
        testing::internal::CaptureStderr();
        g.root().gotoAndStop("playpage");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("contradicts itself"), std::string::npos) << err;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
        ASSERT_TRUE(g.at("loadbtn")->visible());
        g.click("loadbtn");
        g.wait(1500);
        c.check(g);
        EXPECT_TRUE(endReachable(g));
        // What is mended stays mended: the next save writes a record that needs no mending.
        g.ads().lifecycle().saveGame();
        game::RecordRead again = game::readRecord(g.store);
        EXPECT_TRUE(graph::mendRecord(again.game).empty());
    }
}

// The bar a state's flags imply is the bar the search holds there, in every state a player
// can reach, the steps taken at once included.
TEST(Consistency, TheFlagsSayWhatTheBarHoldsInEveryReachableState) {
    const graph::Model& m = model();
    std::unordered_set<graph::State, graph::StateHash> seen;
    std::deque<graph::State> todo{m.start()};
    std::vector<std::pair<graph::Step, graph::State>> next;
    std::size_t checked = 0;
    auto agree = [&](const graph::State& s, const std::string& where) {
        ++checked;
        game::SavedGame saved;
        saved.lastFrame = 4;
        saved.state = s.g;
        for (int id = 1; id < 64; ++id)
            if (s.has(id)) saved.barItems.push_back(id);
        const auto mended = graph::mendRecord(saved);
        return testing::AssertionResult(graph::heldBy(s.g) == s.held && mended.empty())
               << where << ": bar " << std::hex << s.held << ", flags say " << graph::heldBy(s.g)
               << (mended.empty() ? "" : "; mended: " + mended.front());
    };
    seen.insert(todo.front());
    while (!todo.empty()) {
        graph::State s = todo.front();
        todo.pop_front();
        std::vector<std::pair<graph::Step, graph::State>> taken;
        const graph::State settled = m.settle(s, &taken);
        for (const auto& [step, after] : taken) ASSERT_TRUE(agree(after, step.describe()));
        ASSERT_TRUE(agree(settled, "settled"));
        next.clear();
        m.uses(settled, next);
        for (auto& [step, after] : next) {
            if (!seen.insert(after).second) continue;
            ASSERT_TRUE(agree(after, step.describe()));
            todo.push_back(after);
        }
    }
    EXPECT_GT(checked, 1000u);
}

}  // namespace
