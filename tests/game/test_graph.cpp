// The game as a graph: every reachable state can still reach the end, the shortest road plays
// in the real game to the end screen, and a rule changed on purpose strands the player.
#include "game/graph/coverage.hpp"
#include "game/graph/solution_script.hpp"
#include "game/graph/solver.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using gametest::Game;

namespace {

TEST(Graph, NoDeadEndAndTheShortestRoadPlaysToTheEndScreen) {
    game::graph::Model model(*gametest::art());
    auto result = game::graph::solve(model);
    ASSERT_TRUE(result.finishable);
    EXPECT_EQ(result.deadEndCount, 0u);
    EXPECT_EQ(result.uses, 49u) << "every rule is on the one road through the game";

    // The abstraction must never drift from the game: its road is played for real.
    std::istringstream script(game::graph::solutionScript(model, result.solution));
    Game g;
    engine::ScriptHost host;
    host.stage = g.stage.get();
    host.fields = &g.fields;
    host.advance = [&](engine::TimeMs ms) { g.wait(ms); };
    std::ostringstream out, err;
    host.out = &out;
    engine::ScriptRunner runner(host);
    ASSERT_EQ(runner.run(script, err, "solution.run"), 0) << err.str();
    EXPECT_EQ(g.root().currentLabel(), "finalpages");

    // The coverage table from the same search: the knife's two targets, the hammer head's none.
    auto cov = game::graph::coverage(model, result, {});
    auto rulesFor = [&](int item) {
        std::vector<std::string> cells;
        auto row = std::find(cov.items.begin(), cov.items.end(), item) - cov.items.begin();
        for (const auto& cell : cov.cells[static_cast<std::size_t>(row)])
            if (cell != "returned") cells.push_back(cell);
        return cells;
    };
    auto knife = rulesFor(34);
    ASSERT_EQ(knife.size(), 2u);
    EXPECT_EQ(knife[0].rfind("rule 11: box at frame 1", 0), 0u) << knife[0];
    EXPECT_EQ(knife[1].rfind("rule 20: box at frame 1", 0), 0u) << knife[1];
    EXPECT_TRUE(rulesFor(1).empty());
    auto piece = rulesFor(9);
    ASSERT_EQ(piece.size(), 1u) << "the holder's three places for the pieces are one target";
    EXPECT_NE(piece[0].find("rule 46"), std::string::npos) << piece[0];
    EXPECT_FALSE(cov.content.front().bySolution && cov.content.front().byScripts)
        << "unreached content comes first";
}

TEST(Graph, AKnifeUsedUpByItsFirstUseIsADeadEndWithItsRoad) {
    // The knife cuts two cords; made to vanish after its use in the study, the sack of "f3"
    // stays shut and the blade inside it can never be had. The end is still reachable by
    // cutting the sack first: exactly the fault a player would find only by bad luck.
    auto rules = game::useRules();
    for (auto& r : rules)
        if (r.number == 11) r.kind = game::UseKind::Consume;
    game::graph::Model model(*gametest::art(), &rules);
    auto result = game::graph::solve(model, 1);
    EXPECT_TRUE(result.finishable);
    EXPECT_GT(result.deadEndCount, 0u);
    ASSERT_FALSE(result.deadEnds.empty());
    const auto& road = result.deadEnds.front().road;
    EXPECT_TRUE(std::any_of(road.begin(), road.end(), [](const game::graph::Step& s) {
        return s.kind == game::graph::StepKind::Use && s.rule == 11;
    })) << "the road to the dead end goes through the changed rule";
    // From the dead end no road leads on: the search says so, and the map of every road too.
    EXPECT_TRUE(game::graph::roadFrom(model, result.deadEnds.front().state).empty());
    const auto onMap = game::graph::RoadMap(model).roadFrom(result.deadEnds.front().state);
    ASSERT_TRUE(onMap);
    EXPECT_TRUE(onMap->empty());
    std::ostringstream text;
    game::graph::report(result, text);
    EXPECT_NE(text.str().find("rule 11"), std::string::npos) << text.str();
}

}  // namespace
