/*
 * Builds one fixed table on first use and hands out pointers into it. The row order carries
 * meaning: a lookup by id goes straight to a position, while a lookup by name walks the rows. Both
 * lookups answer null for something they don't know, so callers test the pointer before reading a
 * row. The rows are const and live as long as the program, so a returned pointer can be kept.
 */
#include "game/inventory/catalogue.hpp"

#include "game/state/my_var.hpp"

namespace game {

const std::vector<ItemRow>& catalogue() {
    using M = Flag;
    // Rows must stay in id order from 1 without gaps, because itemById takes the position from the
    // id. A new item goes at the end with the next id. Flag::Count marks a row for which hasFlag()
    // is false.
    static const std::vector<ItemRow> rows = {
        {1, "hammer1", M::smallHammerTaken},
        {2, "glass", M::glassTaken},
        {3, "tool1", M::screwdriverTaken},
        {4, "axe1", M::axeTaken},
        {5, "shavel", M::shovelTaken},
        {6, "sissor", M::scissorsTaken},
        {7, "mask1", M::maskTaken},
        {8, "tool2", M::pliersTaken},
        {9, "round", Flag::Count},
        {10, "kambi", M::ironRodTaken},
        {11, "tool3", M::chiselTaken},
        {12, "nope", M::starPlateTaken},
        {13, "buget1", M::bucketTaken},
        {14, "stone", M::stoneTaken},
        {15, "spanner1", M::adjustableSpannerTaken},
        {16, "nail", M::nailTaken},
        {17, "wood1", M::plankTaken},
        {18, "handle", M::crankHandleTaken},
        {19, "key", M::brassKeyTaken},
        {20, "blade", M::sawBladeTaken},
        {21, "magnet", M::horseshoeMagnetTaken},
        {22, "piece2", M::brokenStickTaken},
        {23, "cloth", M::foldedClothTaken},
        {24, "cylinder1", M::shortCylinderTaken},
        {25, "key1", M::smallKeyTaken},
        {26, "tool4", M::fileTaken},
        {27, "fire", M::matchesTaken},
        {28, "tool5", M::wrenchTaken},
        {29, "cylinder2", M::tallCylinderTaken},
        {30, "tourch", M::torchTaken},
        {31, "sward", M::swordTaken},
        {32, "crowbar", M::crowbarTaken},
        {33, "spoon", M::spoonTaken},
        {34, "knife", M::knifeTaken},
        {35, "iron", M::ironTaken},
        {36, "stick", M::stickTaken},
        {37, "stick1", M::dollTaken},
        {38, "spanner", M::spannerTaken},
        {39, "axes", M::doubleAxeTaken},
        {40, "cloths", M::ragOnStickTaken},
        {41, "nor", M::ropeCoilTaken},
        {42, "mug", M::mugTaken},
        {43, "juck", M::jugTaken},
        {44, "magnet1", M::barMagnetTaken},
        {45, "hammer", M::sledgehammerTaken},
        {46, "stick2", M::hookedStickTaken},
        {47, "holder", Flag::Count},
        {48, "tupe", M::tubeTaken},
        {49, "", Flag::Count},
        {50, "", Flag::Count},
        {51, "", Flag::Count},
    };
    return rows;
}

const ItemRow* itemById(int id) {
    const auto& rows = catalogue();
    // Id 47 reads rows[46]; 0 and 52 fall outside the range and give null. The range is tested
    // before the cast, so a negative id never becomes a huge index.
    return id >= 1 && id <= static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(id - 1)]
                                                          : nullptr;
}

const ItemRow* itemByName(const std::string& name) {
    // Rows 49 to 51 have empty names, so without this test an empty name would match item 49.
    if (name.empty()) return nullptr;
    for (const auto& r : catalogue())
        if (name == r.name) return &r;
    return nullptr;
}

}  // namespace game
