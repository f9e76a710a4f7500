#pragma once
// Which bar items open the inspection panel when pressed, instead of starting a drag, and on
// which of its frames.
#include "game/state/my_var.hpp"

#include <vector>

namespace game {

// When a press on a bar item opens the inspection panel instead of starting a drag.
struct InspectRow {
    int item;
    int panelFrame;
    bool onlyFromClosed;  // the round piece: only from a closed panel, before any is placed
};
const std::vector<InspectRow>& inspectRows();
// The panel frame that a press on `item` opens with the panel on `panelFrame`, or 0: a drag.
int inspectFrame(int item, int panelFrame, const GameState& s);

}  // namespace game
