#pragma once
// The items: every id of the bar with the name of the child that gives it (also the stem of
// its taken flag). Ids 49 to 51 have bar clips but are never given.
#include "game/state/my_var.hpp"

#include <string>
#include <vector>

namespace game {

struct ItemRow {
    int id;
    const char* name;  // the giving child's name; empty for items without one
    Flag taken;        // the item's taken flag; Flag::Count for the round piece and the holder
    bool hasFlag() const { return taken != Flag::Count; }
};

const std::vector<ItemRow>& catalogue();
const ItemRow* itemById(int id);
const ItemRow* itemByName(const std::string& name);

}  // namespace game
