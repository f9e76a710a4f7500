/*
 * Holds the fixed table of items and finds a row by its id or by the name of its giving child.
 */
#include "game/inventory/catalogue.hpp"

#include "game/state/my_var.hpp"

namespace game {

// The table is built on the first call and lives until the program ends, so row pointers handed
// out by the two lookups stay valid.
const std::vector<ItemRow>& catalogue() {
    using M = Flag;
    // Row order matters: ids run from 1 without gaps because itemById() uses the id as a position.
    // A row put in the middle would shift the later ones away from their ids.
    static const std::vector<ItemRow> rows = {
        {1, "hammer1", M::hammer1_taken},
        {2, "glass", M::glass_taken},
        {3, "tool1", M::tool1_taken},
        {4, "axe1", M::axe1_taken},
        {5, "shavel", M::shavel_taken},
        {6, "sissor", M::sissor_taken},
        {7, "mask1", M::mask1_taken},
        {8, "tool2", M::tool2_taken},
        {9, "round", Flag::Count},
        {10, "kambi", M::kambi_taken},
        {11, "tool3", M::tool3_taken},
        {12, "nope", M::nope_taken},
        {13, "buget1", M::buget1_taken},
        {14, "stone", M::stone_taken},
        {15, "spanner1", M::spanner1_taken},
        {16, "nail", M::nail_taken},
        {17, "wood1", M::wood1_taken},
        {18, "handle", M::handle_taken},
        {19, "key", M::key_taken},
        {20, "blade", M::blade_taken},
        {21, "magnet", M::magnet_taken},
        {22, "piece2", M::piece2_taken},
        {23, "cloth", M::cloth_taken},
        {24, "cylinder1", M::cylinder1_taken},
        {25, "key1", M::key1_taken},
        {26, "tool4", M::tool4_taken},
        {27, "fire", M::fire_taken},
        {28, "tool5", M::tool5_taken},
        {29, "cylinder2", M::cylinder2_taken},
        {30, "tourch", M::tourch_taken},
        {31, "sward", M::sward_taken},
        {32, "crowbar", M::crowbar_taken},
        {33, "spoon", M::spoon_taken},
        {34, "knife", M::knife_taken},
        {35, "iron", M::iron_taken},
        {36, "stick", M::stick_taken},
        {37, "stick1", M::stick1_taken},
        {38, "spanner", M::spanner_taken},
        {39, "axes", M::axes_taken},
        {40, "cloths", M::cloths_taken},
        {41, "nor", M::nor_taken},
        {42, "mug", M::mug_taken},
        {43, "juck", M::juck_taken},
        {44, "magnet1", M::magnet1_taken},
        {45, "hammer", M::hammer_taken},
        {46, "stick2", M::stick2_taken},
        {47, "holder", Flag::Count},
        {48, "tupe", M::tupe_taken},
        {49, "", Flag::Count},
        {50, "", Flag::Count},
        {51, "", Flag::Count},
    };
    return rows;
}

// Id 19 is read from index 18, the key; 0, negative ids and ids from 52 up give null.
const ItemRow* itemById(int id) {
    const auto& rows = catalogue();
    return id >= 1 && id <= static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(id - 1)]
                                                          : nullptr;
}

const ItemRow* itemByName(const std::string& name) {
    // Rows 49 to 51 have empty names, so without this test an empty name would match row 49.
    if (name.empty()) return nullptr;
    // The whole name must match: "key" finds id 19, not "key1" at 25.
    for (const auto& r : catalogue())
        if (name == r.name) return &r;
    return nullptr;
}

}  // namespace game
