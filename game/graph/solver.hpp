#pragma once
// A search of every state the game can reach from the start of play: the shortest road to the
// end screen, and every dead end (a state from which the end can no longer be reached).
#include "game/graph/model.hpp"

#include <iosfwd>
#include <string>
#include <vector>

namespace game::graph {

struct SolveResult {
    std::size_t states = 0;
    std::size_t edges = 0;
    bool finishable = false;
    std::vector<Step> solution;  // every step, the free ones included, from the start of play
    std::size_t uses = 0;        // how many of them are uses of items
    struct DeadEnd {
        State state;
        std::vector<Step> road;
    };
    std::size_t deadEndCount = 0;
    std::vector<DeadEnd> deadEnds;  // the first few, each with its shortest road
};

SolveResult solve(const Model& model, std::size_t roadsKept = 5);

// The shortest road from `from` (any state, settled or not) to the end screen, free steps
// included; empty when the end cannot be reached or `from` is finished.
std::vector<Step> roadFrom(const Model& model, const State& from);

// Prints the figures, the solution and the dead ends; the text `sixrooms --solve` shows.
void report(const SolveResult& r, std::ostream& out);

// The state before each step and after the last (one more than the steps), from `from`.
std::vector<State> statesAlong(const Model& model, const std::vector<Step>& steps, State from = {});

// The steps as an automation script that plays them from the title, by clicks, presses and
// drags only, ending on the end screen.
std::string solutionScript(const Model& model, const std::vector<Step>& steps);

}  // namespace game::graph
