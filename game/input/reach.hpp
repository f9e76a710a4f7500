#pragma once
// The reach of a tap: which shown objects a finger can reach on the stage now, through the
// pointer routing (a thing under another is not reached where the other covers it). The hot-spot
// reveal and keyboard play show and press these; the touch-target check measures them.
#include "engine/geometry.hpp"
#include "engine/stage.hpp"

#include <optional>
#include <string>
#include <vector>

namespace game {

struct Area {
    std::string path;
    engine::Rect rect;
    bool drop = false;  // a drop target, not tapped
};

// The areas a tap can reach on the stage now: shown objects with a press or click handler that
// the pointer routing lets a tap reach somewhere inside their bounds.
std::vector<Area> tappableAreas(const engine::Stage& stage);
// A point of `r` where a tap reaches `o` (or something inside it), or none.
std::optional<engine::Point> reachablePoint(const engine::Stage& stage,
                                            const engine::DisplayObject& o, const engine::Rect& r);

}  // namespace game
