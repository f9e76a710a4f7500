/*
 * Holds the room map, the opening rules and the loose items as fixed tables, with lookups that
 * scan them and give null when nothing matches. A label or frame leads to a RoomRow; a controller
 * class name leads to a RoomSpec, whose SpotRules are tested against the game's flags. Only the
 * flags change, so a spot's answer is worked out anew at each call.
 */
#include "game/rooms/room_table.hpp"

#include "game/state/my_var.hpp"

#include <algorithm>

namespace game {

// Whether an arrow shows and where it leads are separate columns: f3 hides its up arrow though
// toUp is f4, and f2 shows one with no target. The static vector is built once, so pointers to its
// rows stay valid between calls.
const std::vector<RoomRow>& roomGraph() {
    static const std::vector<RoomRow> rows = {
        // label  frame wrapper  sets   right  left   up     right  left    up
        {"main", 4, "dor1", true, true, true, true, "f1", nullptr, nullptr},
        {"f1", 5, "dor2", true, true, true, true, "f2", "main", "f3"},
        {"f2", 6, "dor3", true, true, true, true, "f3", "f1", nullptr},
        {"f3", 7, "dor4", true, true, true, false, "f4", "f2", "f4"},
        {"f4", 8, "dor5", true, true, true, false, "f5", "f3", nullptr},
        {"f5", 9, "dor6", false, false, false, false, nullptr, "f4", nullptr},
    };
    return rows;
}

const RoomRow* roomByLabel(const std::string& label) {
    for (const auto& r : roomGraph())
        if (label == r.label) return &r;
    return nullptr;
}

const RoomRow* roomByFrame(int frame) {
    for (const auto& r : roomGraph())
        if (frame == r.frame) return &r;
    return nullptr;
}

bool SpotRule::mayOpen(const GameState& s) const {
    auto all = [&s](const std::vector<Flag>& fs) {
        return std::all_of(fs.begin(), fs.end(), [&s](Flag f) { return s[f]; });
    };
    // all() is true for an empty list, so without the empty check a rule with no done flags would
    // be closed from the start. done is tested first and wins over ready.
    if (!done.empty() && all(done)) return false;
    return all(ready);
}

namespace {

// "may open while F is false"
SpotRule until(Flag f) {
    return {{f}, {}};
}
SpotRule always() {
    return {{}, {}};
}
// "closed once all of done; else open once ready"
SpotRule doneReady(std::vector<Flag> done, Flag ready) {
    // For {tool1_taken, glass_taken} with stone_hit: closed until stone_hit, open while either
    // item is left, closed when both are taken.
    return {std::move(done), {ready}};
}
// Stays open after the first of the two flags and closes with the second.
SpotRule notBoth(Flag a, Flag b) {
    return {{a, b}, {}};
}

}  // namespace

const std::vector<RoomSpec>& roomSpecs() {
    using M = Flag;
    // Spots go by position, so a rule put in the middle renumbers those after it; always() in f2
    // holds the place of m4.
    static const std::vector<RoomSpec> specs = {
        {"Symbol77_30",
         "main",
         {until(M::hammer1_taken), until(M::key_hit), until(M::stone_hit), until(M::shavel_taken),
          doneReady({M::tool1_taken, M::glass_taken}, M::stone_hit), until(M::axe1_taken)},
         {},
         false},
        {"Symbol79_216",
         "f1",
         {until(M::sissor_taken), until(M::mask1_taken), until(M::tool2_taken),
          until(M::kambi_taken), until(M::tool3_taken), until(M::nope_taken)},
         {{"nor", 41, M::nor_taken}},
         false},
        {"Symbol81_246",
         "f2",
         {until(M::buget1_taken), until(M::spanner1_taken), until(M::nail_taken), always(),
          until(M::colordone), until(M::wood1_taken)},
         {{"stone", 14, M::stone_taken}},
         false},
        {"Symbol83_265",
         "f3",
         {until(M::handle_taken), until(M::juck_hit), doneReady({M::key_taken}, M::ropemove),
          until(M::blade_taken), until(M::tupe_taken), until(M::symboldone), until(M::click1),
          until(M::cloth_taken), until(M::hammer1_hit), notBoth(M::magnet_taken, M::piece2_taken)},
         {{"mug", 42, M::mug_taken}},
         true},
        {"Symbol94_311",
         "f4",
         {until(M::tool5_taken), until(M::sissor_hit), until(M::tool4_taken),
          doneReady({M::key1_taken}, M::sissor_hit), until(M::cylinder2_taken)},
         {{"juck", 43, M::juck_taken}},
         false},
        {"Symbol97_333",
         "f5",
         {doneReady({M::tourch_taken}, M::glass_hit), until(M::tourch_taken), until(M::numdone),
          notBoth(M::crowbar_taken, M::sward_taken)},
         {{"spoon", 33, M::spoon_taken},
          {"stick1", 37, M::stick1_taken},
          {"stick", 36, M::stick_taken},
          {"iron", 35, M::iron_taken},
          {"knife", 34, M::knife_taken}},
         false},
    };
    return specs;
}

const RoomSpec* roomSpec(const std::string& controllerClass) {
    for (const auto& s : roomSpecs())
        if (controllerClass == s.controllerClass) return &s;
    return nullptr;
}

}  // namespace game
