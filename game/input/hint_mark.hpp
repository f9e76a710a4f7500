#pragma once
// The mark of a hint's last level: once play goes on, a ring pulses for a few seconds over the
// thing the hint names when it stands in the view and a tap reaches it; when it is in another
// room, an arrow mark pulses over the room arrow that leads towards it (the way the hint's first
// level tells), or over the close-up's back button when a close-up is open. Nothing the player
// cannot reach now is marked, and the mark goes as soon as what it stands over moves or goes.
#include "engine/stage.hpp"
#include "game/context/tools.hpp"

namespace game {

struct HintMarkAt {
    engine::DisplayObject* over = nullptr;
    bool way = false;  // the way towards it (an arrow, the back button), not the thing itself
};

// Where the mark for `thing` stands in the view now; `over` null when nothing is to be marked.
HintMarkAt hintMarkAt(const engine::Stage& stage, const HintThing& thing);
// Shows the mark (replacing one shown), for kHintMarkShown.
void showHintMark(engine::Stage& stage, const HintThing& thing);
void hideHintMark(engine::Stage& stage);
// The mark shown now, or null.
const engine::Clip* hintMark(const engine::Stage& stage);

}  // namespace game
