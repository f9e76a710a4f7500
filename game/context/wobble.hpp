#pragma once
// A thing tapped that changes nothing shakes a few pixels from side to side for a moment, beside
// the caption and the refused sound. It always comes to rest exactly where it began: at the end
// of the shake, and at once when the view closes or the game is left meanwhile.
#include "engine/display.hpp"

namespace game {

// Shakes `o` (a second tap while it shakes leaves the shake under way as it is).
void wobble(engine::DisplayObject& o);
// Puts everything still shaking back where it began, now.
void settleWobbles();
// Whether `o` is shaking now.
bool wobbling(const engine::DisplayObject& o);

}  // namespace game
