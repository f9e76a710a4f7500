// Hints: the next step of the shortest road from where the player stands, in three levels.
#include "game/graph/hints.hpp"
#include "game/graph/solver.hpp"
#include "game/inventory/catalogue.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace {

TEST(HintsDump, All) {
    game::graph::Model model(*gametest::art());
    auto result = game::graph::solve(model, 0);
    auto states = game::graph::statesAlong(model, result.solution, model.start());
    for (std::size_t k = 0; k < result.solution.size(); ++k) {
        auto h = game::graph::hintFor(model, states[k], {result.solution[k]});
        std::cout << k << " " << h.step << "\n   " << h.text[0] << " | " << h.text[1] << " | "
                  << h.text[2] << "\n";
    }
}

}  // namespace
