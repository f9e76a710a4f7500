#pragma once
// MyVar: every progress flag and counter of a game, in one place. Rooms and objects are rebuilt
// from these each time they are shown, so these are the whole memory of a game. The member
// names are the keys of the save record: renaming one changes the record.
#include "engine/automation.hpp"
#include "engine/platform.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Items are numbered 1 to kItemCount: the bar's clips md1 .. md51 and the flying copy's frames.
constexpr int kItemCount = 51;

// The 46 item flags, in record order.
#define SIXROOMS_ITEM_FLAGS(X)                                                                     \
    X(hammer1_taken)                                                                               \
    X(glass_taken)                                                                                 \
    X(tool1_taken)                                                                                 \
    X(axe1_taken) X(shavel_taken) X(sissor_taken) X(mask1_taken) X(tool2_taken) X(kambi_taken)     \
        X(tool3_taken) X(nope_taken) X(buget1_taken) X(stone_taken) X(spanner1_taken)              \
            X(nail_taken) X(wood1_taken) X(handle_taken) X(key_taken) X(blade_taken)               \
                X(magnet_taken) X(piece2_taken) X(cloth_taken) X(cylinder1_taken) X(tool4_taken)   \
                    X(tool5_taken) X(fire_taken) X(cylinder2_taken) X(key1_taken) X(tourch_taken)  \
                        X(sward_taken) X(crowbar_taken) X(spoon_taken) X(knife_taken)              \
                            X(stick_taken) X(stick1_taken) X(iron_taken) X(nor_taken) X(mug_taken) \
                                X(juck_taken) X(stick2_taken) X(axes_taken) X(hammer_taken)        \
                                    X(spanner_taken) X(magnet1_taken) X(cloths_taken)              \
                                        X(tupe_taken)

// The 52 use flags, in record order.
#define SIXROOMS_USE_FLAGS(X)                                                                      \
    X(screwdriver_hit)                                                                             \
    X(axe_hit)                                                                                     \
    X(crowbar_hit)                                                                                 \
    X(key_hit) X(stone_hit) X(rope_hit) X(kambi_hit) X(wood_hit) X(blade_hit) X(handle_hit)        \
        X(knife1_hit) X(stickcloth_hit) X(fire1_hit) X(blockkambi_hit) X(buget_hit) X(fire2_hit)   \
            X(tourch_hit) X(axe1_hit) X(juck_hit) X(knife2_hit) X(magnet_hit) X(hammer_hit)        \
                X(hammer1_hit) X(cylinder1_hit) X(cylinder2_hit) X(cylinder3_hit) X(cylinder4_hit) \
                    X(cylinders_hit) X(shavel_hit) X(tool1_hit) X(spoon1_hit) X(spoon2_hit)        \
                        X(sissor_hit) X(stickfire_hit) X(water_hit) X(glass_hit) X(glass1_hit)     \
                            X(nor_hit) X(key1_hit) X(tool2_hit) X(stick2_hit) X(woods_hit)         \
                                X(spanners_hit) X(hook_hit) X(cloth_hit) X(round_hit)              \
                                    X(round1_hit) X(round2_hit) X(round3_hit) X(spoon3_hit)        \
                                        X(spoon4_hit) X(uli_hit)

// Puzzle and scene flags, in record order.
#define SIXROOMS_PUZZLE_FLAGS(X) \
    X(symboldone) X(mug) X(ropedone) X(ropemove) X(colordone) X(numdone) X(click1) X(click2)

// Service and screen flags: never saved.
#define SIXROOMS_SERVICE_FLAGS(X) \
    X(monopen) X(monVal) X(Hint_clicked) X(yes_Clicked) X(no_Clicked) X(screenDismiss)

// Saved counters, in record order.
#define SIXROOMS_COUNTERS(X) X(round1) X(round3) X(obj47Num) X(round2) X(RoundCount)

// Every flag has an index, so that a whole game is a small value: rows of the game's tables
// name flags by index and can be evaluated against the running game or any state a search or a
// test holds. `HitClip` (a close-up is open) is kept with them; it is saved under its own key,
// ahead of the flag lists (game/state/save_record.cpp).
enum class Flag : std::uint16_t {
#define SIXROOMS_FLAG_ENUM(n) n,
    SIXROOMS_ITEM_FLAGS(SIXROOMS_FLAG_ENUM) SIXROOMS_USE_FLAGS(SIXROOMS_FLAG_ENUM)
        SIXROOMS_PUZZLE_FLAGS(SIXROOMS_FLAG_ENUM) SIXROOMS_SERVICE_FLAGS(SIXROOMS_FLAG_ENUM)
#undef SIXROOMS_FLAG_ENUM
            HitClip,
    Count
};
constexpr std::size_t kFlagCount = static_cast<std::size_t>(Flag::Count);

// The counters; `TopCount` is the open close-up's spot number (0: none).
enum class Counter : std::uint8_t {
#define SIXROOMS_COUNTER_ENUM(n) n,
    SIXROOMS_COUNTERS(SIXROOMS_COUNTER_ENUM)
#undef SIXROOMS_COUNTER_ENUM
        TopCount,
    Count
};
constexpr std::size_t kCounterCount = static_cast<std::size_t>(Counter::Count);

struct GameState {
    std::array<bool, kFlagCount> flags{};
    std::array<int, kCounterCount> counters{};

    bool operator[](Flag f) const { return flags[static_cast<std::size_t>(f)]; }
    bool& operator[](Flag f) { return flags[static_cast<std::size_t>(f)]; }
    int operator[](Counter c) const { return counters[static_cast<std::size_t>(c)]; }
    int& operator[](Counter c) { return counters[static_cast<std::size_t>(c)]; }
    bool all(std::initializer_list<Flag> fs) const {
        for (Flag f : fs)
            if (!(*this)[f]) return false;
        return true;
    }
    bool operator==(const GameState&) const = default;
    std::size_t hash() const;
};

const char* flagName(Flag f);
const char* counterName(Counter c);

class MyVar {
public:
    MyVar() = delete;

    // The running game's state; the named members below are views of it.
    static inline GameState state;

    // The store that keeps the save record ("quorblind").
    static inline engine::Store* so = nullptr;
    static inline int lastFrame = 0;

#define SIXROOMS_DECLARE_FLAG(n) \
    static inline bool& n = state.flags[static_cast<std::size_t>(Flag::n)];
    SIXROOMS_SERVICE_FLAGS(SIXROOMS_DECLARE_FLAG)
    SIXROOMS_ITEM_FLAGS(SIXROOMS_DECLARE_FLAG)
    SIXROOMS_USE_FLAGS(SIXROOMS_DECLARE_FLAG)
    SIXROOMS_PUZZLE_FLAGS(SIXROOMS_DECLARE_FLAG)
    SIXROOMS_DECLARE_FLAG(HitClip)
#undef SIXROOMS_DECLARE_FLAG

#define SIXROOMS_DECLARE_COUNTER(n) \
    static inline int& n = state.counters[static_cast<std::size_t>(Counter::n)];
    SIXROOMS_COUNTERS(SIXROOMS_DECLARE_COUNTER)
    SIXROOMS_DECLARE_COUNTER(TopCount)
#undef SIXROOMS_DECLARE_COUNTER

    // Every member but `so` and `lastFrame` back to its start value, for a new game.
    static void reset_fun();

    // A boolean member by name (item, use, puzzle or service flag), or null.
    static bool* flag(const std::string& name);
    // The index of a flag by name, or Flag::Count.
    static Flag flagIndex(const std::string& name);
    // An int member by name (`lastFrame`, `TopCount`, the counters), or null.
    static int* number(const std::string& name);
    // The flags of the record, in record order: items, uses, puzzles.
    static const std::vector<std::string>& savedFlagNames();
    static const std::vector<std::string>& counterNames();

    // Registers every member as "MyVar.<name>" for automation scripts.
    static void registerFields(engine::FieldRegistry& fields);
};
