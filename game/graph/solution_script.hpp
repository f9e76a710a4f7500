#pragma once
// The solver's road written as an automation script: what the tests play in the real game, so
// that the graph cannot drift from it, and what the tools that play the whole game start from.
#include "game/graph/solver.hpp"

#include <string>
#include <vector>

namespace game::graph {

// The steps as an automation script that plays them from the title, by clicks, presses and
// drags only, ending on the end screen.
std::string solutionScript(const Model& model, const std::vector<Step>& steps);

}  // namespace game::graph
