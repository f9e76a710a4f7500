#pragma once
// What the game holds and what reaches it: every item against every drop target (the rule that
// applies, or "returned"), and every spot, pick-up and reveal with whether the solver's road and
// the test scripts reach it, unreached content first.
#include "game/graph/model.hpp"
#include "game/graph/solver.hpp"

#include <string>
#include <vector>

namespace game::graph {

struct Coverage {
    struct Target {
        std::string name;  // "f1 m3", "panel 7 d1"
        std::string cls;
    };
    std::vector<Target> targets;
    std::vector<int> items;
    // cells[item index][target index]: "rule 9: box at frame 1" or "returned"
    std::vector<std::vector<std::string>> cells;
    struct Content {
        std::string kind;  // "spot", "pick-up", "reveal"
        std::string name;
        bool bySolution = false;
        bool byScripts = false;
    };
    std::vector<Content> content;  // unreached first
};

// `scripts`: the text of the test scripts, searched for what they open and take.
Coverage coverage(const Model& model, const SolveResult& solved,
                  const std::vector<std::string>& scripts);
std::string coverageMarkdown(const Coverage& c);
std::string coverageHtml(const Coverage& c);

}  // namespace game::graph
