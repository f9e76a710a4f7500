/*
 * Expands the X-macro lists into the table that pairs each outside name with its code name, kind
 * and uses. The game's other fields come first, in GameField order, because outsideName indexes
 * their array directly by the enum value. The flags and counters are appended when outsideNames is
 * first called.
 */
#include "game/state/outside_names.hpp"

#include <iterator>

namespace game {

namespace {

// clang-format off
const OutsideName kGameFields[] = {
#define SIXROOMS_GAME_FIELD_ROW(outside, code, kind, uses) \
    {#outside, #code, ValueKind::kind, uses},
    SIXROOMS_GAME_FIELDS(SIXROOMS_GAME_FIELD_ROW)
#undef SIXROOMS_GAME_FIELD_ROW
};
// clang-format on
static_assert(std::size(kGameFields) == static_cast<std::size_t>(GameField::Count));

}  // namespace

const char* outsideName(GameField f) {
    return kGameFields[static_cast<std::size_t>(f)].outside;
}

const std::vector<OutsideName>& outsideNames() {
    static const std::vector<OutsideName> rows = [] {
        std::vector<OutsideName> r(std::begin(kGameFields), std::end(kGameFields));
        constexpr unsigned saved = kRecorded | kMyVarField;
// The row takes kind and uses from the locals below, so each change to them must stand before the
// lists it applies to.
#define SIXROOMS_ROW(outside, code) r.push_back({#outside, #code, kind, uses});
        ValueKind kind = ValueKind::Boolean;
        unsigned uses = saved;
        SIXROOMS_CLOSE_UP_FLAG(SIXROOMS_ROW)
        SIXROOMS_ITEM_FLAGS(SIXROOMS_ROW)
        SIXROOMS_USE_FLAGS(SIXROOMS_ROW)
        SIXROOMS_PUZZLE_FLAGS(SIXROOMS_ROW)
        uses = kMyVarField;  // the service flags are never saved
        SIXROOMS_SERVICE_FLAGS(SIXROOMS_ROW)
        kind = ValueKind::Number;
        uses = saved;
        SIXROOMS_CLOSE_UP_COUNTER(SIXROOMS_ROW)
        SIXROOMS_COUNTERS(SIXROOMS_ROW)
#undef SIXROOMS_ROW
        return r;
    }();
    return rows;
}

}  // namespace game
