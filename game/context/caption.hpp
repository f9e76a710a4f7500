#pragma once
// A short text shown for a moment over the stage, above the banner strip: the answer to a tap or
// a drop that changes nothing (with the refused sound), and a room's name on entry (silent).
#include "engine/display.hpp"
#include "game/state/player_names.hpp"

#include <string>

namespace game {

// Shows `text` in the caption for a moment; a newer caption replaces an older one.
void showCaption(const std::string& text, bool refused = true);
void showCaption(Caption c);
// A tap on `tapped` that changes nothing: the caption, the refused sound and a shake.
void refuse(engine::DisplayObject& tapped, Caption c);
// The caption shown now, or empty.
std::string shownCaption();

}  // namespace game
