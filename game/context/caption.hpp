#pragma once
// A short text shown for a moment over the stage, above the banner strip: the answer to a tap or
// a drop that changes nothing (with the refused sound), and a room's name on entry (silent).
#include "engine/display.hpp"
#include "game/state/player_names.hpp"

#include <functional>
#include <string>

namespace game {

// Shows `text` in the caption for a moment; a newer caption replaces an older one.
void showCaption(const std::string& text, bool refused = true);
void showCaption(Caption c);
// A tap on `tapped` that changes nothing: the caption, the refused sound and a shake.
void refuse(engine::DisplayObject& tapped, Caption c);
// Shows what `compose` makes in the player's language, made again if the language changes while
// it is shown.
void showComposedCaption(std::function<std::string()> compose, bool refused = true);
// A player-facing name from the names' table as the caption ("The knife").
void showNameCaption(const std::string& key, bool refused = true);
// The caption on show made again in the current language.
void recomposeCaption();
// The caption shown now, or empty.
std::string shownCaption();

}  // namespace game
