/*
 * Decides from a small table whether a press on an item opens a panel view or starts a drag. The
 * answer depends on the item, the frame the panel shows now and, for the round piece, on the
 * hollows already filled; nothing is changed here.
 */
#include "game/inventory/inspect.hpp"

namespace game {

const std::vector<InspectRow>& inspectRows() {
    static const std::vector<InspectRow> rows = {
        {37, 2, false}, {22, 3, false}, {49, 4, false}, {1, 5, false},  {21, 6, false},
        {9, 7, true},   {47, 7, false}, {15, 8, false}, {36, 9, false},
    };
    return rows;
}

int inspectFrame(int item, int panelFrame, const GameState& s) {
    // The first row for the item decides, and both cases return from inside the loop.
    for (const InspectRow& r : inspectRows()) {
        if (r.item != item) continue;
        // With the panel already on frame 7 this gives 0, so the round piece is dragged while that
        // view is open.
        if (r.onlyFromClosed) {
            const bool placed = s[Flag::roundPieceInFirstHollow] ||
                                s[Flag::roundPieceInSecondHollow] ||
                                s[Flag::roundPieceInThirdHollow];
            return panelFrame == 1 && !placed ? r.panelFrame : 0;
        }
        // Item 22 opens frame 3 from a closed panel and stays on 3 if pressed again; with the
        // panel on frame 5 it gives 0 and is dragged.
        return panelFrame == 1 || panelFrame == r.panelFrame ? r.panelFrame : 0;
    }
    return 0;
}

}  // namespace game
