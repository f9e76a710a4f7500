/*
 * Ties the game's flags and counters to their outside names, so that text from a record or a
 * script can reach plain static members. The header's lists are expanded several times here: into
 * name arrays read by enum position, and into lookup tables built once, on first use. Those tables
 * point into the one running `MyVar::state`, so a lookup or a script field reads and writes the
 * live game. Hashing and comparing work on whichever GameState they are given.
 */
#include "game/state/my_var.hpp"

#include "game/state/outside_names.hpp"

#include <iterator>
#include <map>

namespace {

// The maps sort by name, so the vectors keep the record order apart, filled as the header's lists
// run.
struct Tables {
    std::map<std::string, bool*> flags;
    std::map<std::string, int*> numbers;
    std::vector<std::string> saved;
    std::vector<std::string> counters;
    std::vector<std::string> service;
    std::map<std::string, Flag> index;
    // The open close-up's flag and counter and `lastFrame` go into the maps alone: found by name,
    // but absent from savedFlagNames() and counterNames().
    Tables() {
#define SIXROOMS_ADD_SAVED(outside, code) flags[#outside] = &MyVar::code, saved.push_back(#outside);
        SIXROOMS_ITEM_FLAGS(SIXROOMS_ADD_SAVED)
        SIXROOMS_USE_FLAGS(SIXROOMS_ADD_SAVED)
        SIXROOMS_PUZZLE_FLAGS(SIXROOMS_ADD_SAVED)
#undef SIXROOMS_ADD_SAVED
#define SIXROOMS_ADD_SERVICE(outside, code) \
    flags[#outside] = &MyVar::code, service.push_back(#outside);
        SIXROOMS_SERVICE_FLAGS(SIXROOMS_ADD_SERVICE)
#undef SIXROOMS_ADD_SERVICE
#define SIXROOMS_ADD_COUNTER(outside, code) \
    numbers[#outside] = &MyVar::code, counters.push_back(#outside);
        SIXROOMS_COUNTERS(SIXROOMS_ADD_COUNTER)
#undef SIXROOMS_ADD_COUNTER
#define SIXROOMS_ADD_CLOSE_UP(outside, code) numbers[#outside] = &MyVar::code;
        SIXROOMS_CLOSE_UP_COUNTER(SIXROOMS_ADD_CLOSE_UP)
#undef SIXROOMS_ADD_CLOSE_UP
#define SIXROOMS_ADD_CLOSE_UP(outside, code) flags[#outside] = &MyVar::code;
        SIXROOMS_CLOSE_UP_FLAG(SIXROOMS_ADD_CLOSE_UP)
#undef SIXROOMS_ADD_CLOSE_UP
        numbers[game::outsideName(game::GameField::lastFrame)] = &MyVar::lastFrame;
        for (std::size_t i = 0; i < kFlagCount; ++i)
            index[flagName(static_cast<Flag>(i))] = static_cast<Flag>(i);
    }
};

Tables& tables() {
    static Tables t;
    return t;
}

}  // namespace

// A name is found by position, so these lists must run in the enum's order: index 46, just after
// the 46 item flags, is screwdriver_hit.
#define SIXROOMS_OUTSIDE_NAME(outside, code) #outside,
// clang-format off
const char* const kFlagNames[] = {
    SIXROOMS_ITEM_FLAGS(SIXROOMS_OUTSIDE_NAME)
    SIXROOMS_USE_FLAGS(SIXROOMS_OUTSIDE_NAME)
    SIXROOMS_PUZZLE_FLAGS(SIXROOMS_OUTSIDE_NAME)
    SIXROOMS_SERVICE_FLAGS(SIXROOMS_OUTSIDE_NAME)
    SIXROOMS_CLOSE_UP_FLAG(SIXROOMS_OUTSIDE_NAME)
};
const char* const kCounterNames[] = {
    SIXROOMS_COUNTERS(SIXROOMS_OUTSIDE_NAME)
    SIXROOMS_CLOSE_UP_COUNTER(SIXROOMS_OUTSIDE_NAME)
};
// clang-format on
#undef SIXROOMS_OUTSIDE_NAME
// The size checks catch a list left out, but not two lists swapped.
static_assert(std::size(kFlagNames) == kFlagCount);
static_assert(std::size(kCounterNames) == kCounterCount);

template <std::size_t N>
const char* nameAt(const char* const (&names)[N], std::size_t i) {
    // Flag::Count and Counter::Count equal N, so they give the empty string.
    return i < N ? names[i] : "";
}

const char* flagName(Flag f) {
    return nameAt(kFlagNames, static_cast<std::size_t>(f));
}

const char* counterName(Counter c) {
    return nameAt(kCounterNames, static_cast<std::size_t>(c));
}

// Service flags and the open close-up are mixed in too, so two states that sameProgress() calls
// equal can hash differently.
std::size_t GameState::hash() const {
    // FNV-1a over the flags and counters: cheap, and equal states hash equal.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (bool f : flags) mix(f ? 1 : 0);
    // The cast stops sign extension: a counter of -1 enters as 4294967295.
    for (int c : counters) mix(static_cast<std::uint32_t>(c));
    return static_cast<std::size_t>(h);
}

bool sameProgress(const GameState& a, const GameState& b) {
#define SIXROOMS_SAME_FLAG(outside, code) \
    if (a[Flag::code] != b[Flag::code]) return false;
#define SIXROOMS_SAME_COUNTER(outside, code) \
    if (a[Counter::code] != b[Counter::code]) return false;
    // clang-format off
    SIXROOMS_ITEM_FLAGS(SIXROOMS_SAME_FLAG)
    SIXROOMS_USE_FLAGS(SIXROOMS_SAME_FLAG)
    SIXROOMS_PUZZLE_FLAGS(SIXROOMS_SAME_FLAG)
    SIXROOMS_COUNTERS(SIXROOMS_SAME_COUNTER)
    // clang-format on
#undef SIXROOMS_SAME_FLAG
#undef SIXROOMS_SAME_COUNTER
    return true;
}

// Assigning in place keeps the addresses, so the named references and the tables' pointers stay
// valid.
void MyVar::reset() {
    state = GameState{};
}

// Compare the result with Flag::Count before indexing a state: that value is one past the last
// flag.
Flag MyVar::flagIndex(const std::string& name) {
    auto it = tables().index.find(name);
    return it == tables().index.end() ? Flag::Count : it->second;
}

bool* MyVar::flag(const std::string& name) {
    auto it = tables().flags.find(name);
    return it == tables().flags.end() ? nullptr : it->second;
}

int* MyVar::number(const std::string& name) {
    auto it = tables().numbers.find(name);
    return it == tables().numbers.end() ? nullptr : it->second;
}

const std::vector<std::string>& MyVar::savedFlagNames() {
    return tables().saved;
}

const std::vector<std::string>& MyVar::counterNames() {
    return tables().counters;
}

void MyVar::registerFields(engine::FieldRegistry& fields) {
    for (auto& [name, p] : tables().flags) {
        // The closures copy the pointer itself, not the loop's binding, which ends with each pass.
        bool* f = p;
        fields.add(
            "MyVar." + name, [f] { return engine::Value(*f); },
            [f](const engine::Value& v) { *f = v.asBool(*f); });
    }
    for (auto& [name, p] : tables().numbers) {
        int* n = p;
        fields.add(
            "MyVar." + name, [n] { return engine::Value(*n); },
            [n](const engine::Value& v) { *n = v.asInt(*n); });
    }
}
