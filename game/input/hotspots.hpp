#pragma once
// The hot-spot reveal: while Space (or two fingers) is held, a small marker stands over every
// spot, pick-up and arrow that a tap would reach now, a different one over the ways out of the
// room or close-up, and a third over every drop area that an item held would be taken by. It
// asks the pointer routing itself, so it never marks what would not react. Players who want
// the game without it switch it off in their settings ("hotspots": false).
#include "engine/stage.hpp"

#include <string>
#include <vector>

namespace game {

struct HotspotMark {
    enum class Kind { Tap = 1, WayOut = 2, Drop = 3 };
    std::string path;
    Kind kind;
    engine::Point at;  // stage coordinates of the marker's centre
};

// What the reveal would mark now (nothing while input is locked or no game is in play).
std::vector<HotspotMark> hotspotMarks(const engine::Stage& stage);

// Arms the keys on the stage: Space and the two-finger hold show the marks, letting go hides them.
void installHotspotReveal(engine::Stage& stage);
bool hotspotsEnabled();

}  // namespace game
