#pragma once
// Touch targets: every area a player taps or drops an item on, as the solver's road shows them,
// checked against the size a finger needs and against each other. A phone of 360 dp height in
// landscape stretches the 480 px stage over those 360 dp, so 48 dp, the least a finger can hit
// surely, is 64 stage px.
#include "engine/automation.hpp"
#include "engine/geometry.hpp"
#include "engine/stage.hpp"
#include "game/input/reach.hpp"

#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace game::graph {

constexpr double kLeastTarget = 64;  // stage px: 48 dp on a 360 dp high phone

// What is wrong with areas shown together, one line per finding in stable text:
//   "small: PATH W x H"  a short side under kLeastTarget (drop targets: "small drop target: ...");
//                        an area met at several sizes is told at its smallest
//   "overlap: A | B"     two tappable areas that overlap in part (one inside the other is a
//                        thing on a thing: the routing gives the tap to the one on top)
struct TargetReport {
    std::size_t areas = 0;  // distinct areas met (path and bounds)
    void add(const std::vector<Area>& shown);
    std::set<std::string> findings() const;
    std::size_t small() const { return small_.size(); }
    std::size_t overlaps() const { return overlaps_.size(); }

private:
    std::map<std::string, std::pair<double, std::string>> small_;  // path: short side, text
    std::set<std::string> overlaps_;
};

// Plays `script` (the solver's road) line by line and looks at the areas after every step
// (a step starts at a comment line) and at every drag's target. Returns false, with the
// failure in `err`, when the script fails.
bool checkTargets(engine::Stage& stage, engine::ScriptRunner& runner, std::istream& script,
                  TargetReport& report, std::ostream& err);

}  // namespace game::graph
