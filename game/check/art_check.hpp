#pragma once
// The game's own check of an art library: it plays every set-up the code runs (the screens,
// each room entered first as a continued game would, each close-up, the pause, each frame of
// the inspection panel) and reports where the art and the code disagree:
// - a child that the code looks up during a set-up and that is not there on that frame;
// - a control (a child named like a button: "...btn", "...Btn", "...btns", or a bar arrow
//   "..._Arr") that shows but has nothing armed on it, or that another clip covers;
// - an item icon whose drawing spills out of its bar slot, and a bar whose first and last
//   slots do not sit the same distance from its arrows;
// - in play (a room, a close-up, the panel), anything a tap reaches that lies more than a
//   fifth under the banner strip the art draws at the foot of the stage.
#include "engine/geometry.hpp"
#include "engine/library.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

struct ArtFinding {
    std::string where;  // the set-up: "room f3 entered first", "panel frame 4"
    std::string path;   // the object, as a dotted path from the main clip
    std::string what;
    bool known = false;  // a fault already filed and being mended (listed in the check)
};

std::string describe(const ArtFinding& f);

// Which pixels a picture actually paints. The check needs it for the item-in-slot rule and
// skips that rule without it.
using InkOf = std::function<engine::InkMask(const engine::PictureAsset&)>;

// Only for a library whose root is the game's main clip; returns every finding, known ones
// marked. Resets the game's flags before and after.
std::vector<ArtFinding> checkGameArt(const std::shared_ptr<const engine::Library>& library,
                                     const InkOf& ink = {});

// The class name of the game's main clip: the check applies to libraries rooted there.
inline constexpr const char* kMainClipClass = "Ads";

}  // namespace game
