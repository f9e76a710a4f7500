// Hints: the next step of the shortest road from where the player stands, in three levels.
#include "game/context/context.hpp"
#include "game/graph/hints.hpp"
#include "game/graph/road_maps.hpp"
#include "game/graph/solver.hpp"
#include "game/input/hint_mark.hpp"
#include "game/inventory/catalogue.hpp"
#include "game/objects/locks.hpp"
#include "game/rooms/room_table.hpp"
#include "game/shell/screens.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <memory>

using game::graph::Step;
using game::graph::StepKind;

namespace {

struct Road {
    game::graph::Model model{*gametest::art()};
    std::vector<Step> steps = game::graph::solve(model, 0).solution;
    std::vector<game::graph::State> states = game::graph::statesAlong(model, steps, model.start());

    // The hint at step k of the solution, told from the rest of it.
    game::graph::Hint at(std::size_t k) const {
        return game::graph::hintFor(model, states[k],
                                    {steps.begin() + static_cast<std::ptrdiff_t>(k), steps.end()});
    }
    std::size_t first(const std::function<bool(const Step&)>& is) const {
        return static_cast<std::size_t>(std::find_if(steps.begin(), steps.end(), is) -
                                        steps.begin());
    }
};

const Road& road() {
    static const Road r;
    return r;
}

std::size_t uses(const std::vector<Step>& steps) {
    return static_cast<std::size_t>(std::count_if(
        steps.begin(), steps.end(), [](const Step& s) { return s.kind == StepKind::Use; }));
}

TEST(Hints, EveryRoomSpotAndItemHasANameAndEveryHintOnTheRoadIsFilled) {
    const Road& r = road();
    for (const auto& spec : game::roomSpecs())
        EXPECT_NE(game::graph::playerName("room " + std::string(spec.label)), nullptr)
            << spec.label;
    for (const auto& c : r.model.closeUps())
        EXPECT_NE(game::graph::playerName("spot " + c.room + " " + std::to_string(c.spot)), nullptr)
            << c.room << " m" << c.spot;
    for (const auto& item : game::catalogue()) {
        if (item.name[0] == '\0') continue;  // never given
        EXPECT_NE(game::graph::playerName("item " + std::to_string(item.id)), nullptr) << item.name;
    }
    // Every kind of step and every object on the road: a missing name shows as "[key]".
    ASSERT_FALSE(r.steps.empty());
    for (std::size_t k = 0; k < r.steps.size(); ++k)
        for (const std::string& t : r.at(k).text)
            EXPECT_TRUE(!t.empty() && t.find('[') == std::string::npos)
                << r.steps[k].describe() << ": \"" << t << "\"";
}

TEST(Hints, ThreeLevelsAtStatesOfTheGame) {
    const Road& r = road();
    auto use = [](int rule) { return [rule](const Step& s) { return s.rule == rule; }; };
    struct Case {
        std::function<bool(const Step&)> step;
        std::array<const char*, 3> text;
    } cases[] = {
        {use(11),
         {"Look around the room with the tall clock", "The painting",
          "Use the knife on the painting"}},
        {use(38),
         {"Look closely at the carved doll", "The carved doll",
          "Use the sword on the carved doll"}},
        {[](const Step& s) { return s.kind == StepKind::Open && s.room == "f3"; },
         {"Look around the room with the well", "The well", "Open the well and watch"}},
        {[](const Step& s) { return s.kind == StepKind::Take && s.item == 24; },
         {"Look around the room with the well", "The short cylinder, out in the open",
          "Take the short cylinder"}},
        {use(2),
         {"Look around the room with the exit door", "The exit door",
          "Use the brass key on the exit door"}},
    };
    for (const Case& c : cases) {
        const std::size_t k = r.first(c.step);
        ASSERT_LT(k, r.steps.size());
        const auto h = r.at(k);
        for (std::size_t level = 0; level < 3; ++level)
            EXPECT_EQ(h.text[level], c.text[level]) << r.steps[k].describe();
    }
    // Told from another room, the first level says the way there.
    const std::size_t well =
        r.first([](const Step& s) { return s.kind == StepKind::Open && s.room == "f3"; });
    EXPECT_EQ(game::graph::hintFor(
                  r.model, r.states[well],
                  {r.steps.begin() + static_cast<std::ptrdiff_t>(well), r.steps.end()}, "f1")
                  .text[0],
              "Look around the room with the well, two rooms to the right");
    struct Way {
        const char *here, *to, *way;
    } ways[] = {{"f3", "f3", ", where you are"},
                {"f5", "f4", ", the next room to the left"},
                {"main", "f5", ", five rooms to the right"},
                {"f2", "main", ", two rooms to the left"},
                {"", "f2", ""}};
    for (const Way& w : ways)
        EXPECT_EQ(game::graph::wayFrom(w.here, w.to), w.way) << w.here << " " << w.to;
    // Past the last step the way is open.
    EXPECT_EQ(game::graph::hintFor(r.model, r.states.back(), {}).text[0], "The way out is open");
}

TEST(Hints, ALockNamesWhereItsClueIsAndNoDigit) {
    const Road& r = road();
    int locks = 0;
    for (std::size_t k = 0; k < r.steps.size(); ++k) {
        if (r.steps[k].kind != StepKind::Solve) continue;
        ++locks;
        const auto h = r.at(k);
        for (const std::string& t : h.text)
            EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](char ch) {
                return std::isdigit(static_cast<unsigned char>(ch));
            })) << t;
        if (r.steps[k].room == "f1") {
            EXPECT_EQ(h.text[2],
                      "The code of the safe on the wall is at the plastered wall in the room with "
                      "the well");
        } else if (r.steps[k].room == "f4") {
            EXPECT_EQ(h.text[2],
                      "The code of the wheel safe is at the round holder and the rolled chart in "
                      "the room with the locker");
        }
    }
    EXPECT_EQ(locks, static_cast<int>(game::lockRows().size()));
}

std::vector<std::string> described(const std::vector<Step>& steps) {
    std::vector<std::string> out;
    for (const Step& s : steps) out.push_back(s.describe());
    return out;
}

TEST(Hints, TheRoadFromAStateOnTheWayIsAsShortAsTheRestAndTheMapGivesTheSameRoad) {
    const Road& r = road();
    const game::graph::RoadMap map(r.model);
    // The start, a state holding unsettled pick-ups, and states deep in the game.
    for (std::size_t k : {std::size_t{0}, std::size_t{3}, r.steps.size() / 2, r.steps.size() - 3}) {
        const auto from = game::graph::roadFrom(r.model, r.states[k]);
        const std::vector<Step> rest(r.steps.begin() + static_cast<std::ptrdiff_t>(k),
                                     r.steps.end());
        EXPECT_EQ(uses(from), uses(rest)) << "from step " << k;
        const auto along = game::graph::statesAlong(r.model, from, r.states[k]);
        EXPECT_TRUE(game::graph::Model::finished(along.back())) << "from step " << k;
        // Of the shortest roads the map gives the one the search takes, step for step.
        const auto mapped = map.roadFrom(r.states[k]);
        ASSERT_TRUE(mapped) << "from step " << k;
        EXPECT_EQ(described(*mapped), described(from)) << "from step " << k;
    }
    EXPECT_TRUE(game::graph::roadFrom(r.model, r.states.back()).empty());
    // The solution is the road the search takes from the start; from every state along it,
    // a free step's or a use's, the map gives the rest of it.
    for (std::size_t k = 0; k < r.states.size(); ++k) {
        const auto mapped = map.roadFrom(r.states[k]);
        ASSERT_TRUE(mapped) << "from step " << k;
        EXPECT_EQ(described(*mapped),
                  described({r.steps.begin() + static_cast<std::ptrdiff_t>(k), r.steps.end()}))
            << "from step " << k;
    }

    // Asked in a close-up or with a dialog up: the map still holds the state, and the road is
    // the one the search finds from there.
    game::graph::State busy = r.states[r.steps.size() / 2];
    busy.g[Flag::closeUpOpen] = busy.g[Flag::walkthroughOfferUp] = busy.g[Flag::networkLost] = true;
    busy.g[Counter::openSpot] = 2;
    const auto mapped = map.roadFrom(busy);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(described(*mapped), described(game::graph::roadFrom(r.model, busy)));

    // A state no play reaches (an item the game does not have in the bar) is not on the map.
    game::graph::State madeUp = r.states[r.steps.size() / 2];
    madeUp.give(63);
    EXPECT_FALSE(map.roadFrom(madeUp));
}

// Made a slice at a time (as the page makes it, between frames), the map is the whole one:
// the same states, the same road from each state along the solution.
TEST(Hints, AMapMadeInSlicesIsTheMapMadeAtOnce) {
    const Road& r = road();
    const game::graph::RoadMap whole(r.model);
    game::graph::RoadMap::Builder builder(r.model);
    int slices = 1;
    while (!builder.advance(500)) {
        EXPECT_FALSE(builder.map()) << "no map before the search is over";
        ++slices;
    }
    EXPECT_GT(slices, 10) << "the search was cut into slices";
    EXPECT_TRUE(builder.advance(500)) << "once made, it stays made";
    const auto sliced = builder.map();
    ASSERT_TRUE(sliced);
    EXPECT_EQ(sliced->states(), whole.states());
    for (std::size_t k = 0; k < r.states.size(); ++k) {
        const auto a = sliced->roadFrom(r.states[k]), b = whole.roadFrom(r.states[k]);
        ASSERT_TRUE(a && b) << "from step " << k;
        EXPECT_EQ(described(*a), described(*b)) << "from step " << k;
    }
}

TEST(Hints, LevelsDeepenToTheThirdAndStartAgainOnANewStep) {
    game::graph::Hint a{"a", {"a1", "a2", "a3"}, {}}, b{"b", {"b1", "b2", "b3"}, {}};
    game::graph::HintLevels levels;
    std::vector<std::string> shown;
    for (const auto* h : {&a, &a, &a, &a, &b, &b, &a}) shown.push_back(levels.next(*h));
    EXPECT_EQ(shown, (std::vector<std::string>{"a1", "a2", "a3", "a3", "b1", "b2", "a1"}));
}

// The pause screen and the H key in a game from its start, with what each ask tells.
void askInTheGame(const game::graph::RoadMap& map) {
    gametest::Game g;
    g.newGame();
    g.wait(1000);
    EXPECT_EQ(g.root().currentLabel(), "main");
    g.stage->keyDown("H");
    EXPECT_TRUE(g.ads().clock().paused) << "the key opens the pause screen";
    EXPECT_TRUE(map.roadFrom(game::playerState())) << "the paused game is on the map";
    EXPECT_EQ(g.text("pauseBg.hint_txt"),
              "Look around the room with the tall clock, the next room to the right");
    g.click("pauseBg.hint_btn");
    EXPECT_EQ(g.text("pauseBg.hint_txt"), "The coil of rope, out in the open");
    g.stage->keyDown("H");
    EXPECT_EQ(g.text("pauseBg.hint_txt"), "Take the coil of rope");
    g.click("pauseBg.hint_btn");
    EXPECT_EQ(g.text("pauseBg.hint_txt"), "Take the coil of rope");
    g.stage->keyDown("Escape");
    EXPECT_EQ(g.text("pauseBg.hint_txt"), "Take the coil of rope") << "only H asks";
    EXPECT_TRUE(g.at("morebg_7copy2_7")->shown()) << "Escape is the exit dialog's key";
    g.stage->keyDown("Escape");
    EXPECT_FALSE(g.at("morebg_7copy2_7")->shown());

    // Resumed and the rope taken, the next pause tells the next step from its first level.
    g.press("pauseBg.pause_btn");
    EXPECT_FALSE(g.ads().clock().paused);
    MyVar::state[Flag::ropeCoilTaken] = true;
    g.ads().bar().takeIntoBar(41);
    g.wait(1500);
    g.stage->keyDown("H");
    EXPECT_EQ(g.text("pauseBg.hint_txt"),
              "Look around the room with the workbench, two rooms to the right");
}

TEST(Hints, ThePauseScreenAndTheHKeyTellTheNextStepInTheGame) {
    // Headless the first hint makes the map of every road; in the window a worker has made it
    // by then. The same texts either way.
    // On the page, a map still being made in slices is finished by the first hint.
    const auto map = std::make_shared<const game::graph::RoadMap>(road().model);
    for (bool made : {false, true}) {
        SCOPED_TRACE(made ? "a map made before" : "the map made by the first hint");
        game::offerRoadMap(made ? map : nullptr);
        askInTheGame(*map);
    }
    {
        SCOPED_TRACE("a map half made in slices");
        game::offerRoadMap(nullptr);
        game::startRoadMap(road().model);
        EXPECT_FALSE(game::advanceRoadMap(500));
        askInTheGame(*map);
        EXPECT_TRUE(game::advanceRoadMap(1)) << "the first hint finished it";
    }
    game::offerRoadMap(nullptr);
}

}  // namespace

// The mark of a hint's last level stands over the thing when a tap reaches it now, else over
// the way towards it, and over nothing the player cannot reach.
TEST(Hints, TheLastLevelMarksOnlyWhatATapReachesNow) {
    gametest::Game g;
    g.newGame();
    g.wait(2000);
    struct Case {
        game::HintThing thing;
        int openSpot;      // the close-up open first (0: none)
        std::string over;  // the path marked, empty: nothing
        bool way;
    };
    const std::vector<Case> cases = {
        {{"f1", 0, "nor"}, 0, "Right_btn", true},
        {{"f5", 0, "nor"}, 0, "Right_btn", true},
        {{"main", 2, "box.knob"}, 0, "dor1.dor.m2", false},
        {{"main", 0, "m5"}, 0, "", false},  // not shown yet
        {{"main", 0, "nowhere"}, 0, "", false},
        {{"main", 2, "box.knob"}, 2, "dor1.dor.m2.box.knob", false},
        {{"main", 1, "box"}, 2, "dor1.Down_btn", true},
        {{"f1", 0, "nor"}, 2, "dor1.Down_btn", true},
    };
    int open = 0;
    for (const Case& c : cases) {
        if (c.openSpot != open) {
            g.click(c.openSpot ? "dor1.dor.m" + std::to_string(c.openSpot) : "dor1.Down_btn");
            g.wait(500);
            open = c.openSpot;
        }
        const game::HintMarkAt at = game::hintMarkAt(*g.stage, c.thing);
        const std::string what = c.thing.room + " " + std::to_string(c.thing.spot) + " " +
                                 c.thing.path + " from " + std::to_string(open);
        EXPECT_EQ(at.over ? at.over->path() : "", c.over) << what;
        if (at.over) {
            EXPECT_EQ(at.way, c.way) << what;
        }
    }
    // While an animation holds the input, nothing.
    game::context().lockInput();
    EXPECT_EQ(game::hintMarkAt(*g.stage, {"f1", 0, "nor"}).over, nullptr);
    game::context().unlockInput();
    // Shown, it goes as soon as what it stands over goes.
    game::showHintMark(*g.stage, {"f1", 0, "nor"});
    ASSERT_NE(game::hintMark(*g.stage), nullptr);
    g.click("dor1.Down_btn");
    g.wait(100);
    EXPECT_EQ(game::hintMark(*g.stage), nullptr) << "the back button went";
    g.wait(500);
    g.enter("f2");
    g.wait(500);
    const game::HintMarkAt left = game::hintMarkAt(*g.stage, {"main", 1, "box"});
    EXPECT_EQ(left.over ? left.over->path() : "", "Left_btn") << "two rooms to the left";
}
