#pragma once
// The items: every id of the bar with the name of the child that gives it (also the stem of
// its taken flag). Ids 49 to 51 have bar clips but are never given.
#include <string>
#include <vector>

namespace game {

struct ItemRow {
    int id;
    const char* name;  // the giving child's name; empty for items without one
    bool* taken;       // the item's taken flag; null for the round piece and the holder
};

const std::vector<ItemRow>& catalogue();
const ItemRow* itemById(int id);
const ItemRow* itemByName(const std::string& name);

}  // namespace game
