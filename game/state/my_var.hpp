#pragma once
// MyVar: every progress flag and counter of a game, in one place. Rooms and objects are rebuilt
// from these each time they are shown, so these are the whole memory of a game. Each has an
// outside name (the save record's key, the script's field) and a code name, in the table below.
#include "engine/automation.hpp"
#include "engine/platform.hpp"
#include "game/state/numbers.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The game's outside names and its code names, one table: each entry is X(outside name, code
// name). The outside name is what the save record's key, the script field `MyVar.<name>` and the
// record's problem lines say, and never changes (stored games and designers' scripts rely on it);
// the code name says what the flag is. An item flag is set once the item is taken; a use flag once
// that item has been used on that target (its row in game/uses/use_rules.cpp).
// Every outside name, these and the game's other fields, is listed in outside_names.hpp.

// The 46 item flags, in record order.
// clang-format off
#define SIXROOMS_ITEM_FLAGS(X) \
    X(hammer1_taken, smallHammerTaken) \
    X(glass_taken, glassTaken) \
    X(tool1_taken, screwdriverTaken) \
    X(axe1_taken, axeTaken) \
    X(shavel_taken, shovelTaken) \
    X(sissor_taken, scissorsTaken) \
    X(mask1_taken, maskTaken) \
    X(tool2_taken, pliersTaken) \
    X(kambi_taken, ironRodTaken) \
    X(tool3_taken, chiselTaken) \
    X(nope_taken, starPlateTaken) \
    X(buget1_taken, bucketTaken) \
    X(stone_taken, stoneTaken) \
    X(spanner1_taken, adjustableSpannerTaken) \
    X(nail_taken, nailTaken) \
    X(wood1_taken, plankTaken) \
    X(handle_taken, crankHandleTaken) \
    X(key_taken, brassKeyTaken) \
    X(blade_taken, sawBladeTaken) \
    X(magnet_taken, horseshoeMagnetTaken) \
    X(piece2_taken, brokenStickTaken) \
    X(cloth_taken, foldedClothTaken) \
    X(cylinder1_taken, shortCylinderTaken) \
    X(tool4_taken, fileTaken) \
    X(tool5_taken, wrenchTaken) \
    X(fire_taken, matchesTaken) \
    X(cylinder2_taken, tallCylinderTaken) \
    X(key1_taken, smallKeyTaken) \
    X(tourch_taken, torchTaken) \
    X(sward_taken, swordTaken) \
    X(crowbar_taken, crowbarTaken) \
    X(spoon_taken, spoonTaken) \
    X(knife_taken, knifeTaken) \
    X(stick_taken, stickTaken) \
    X(stick1_taken, dollTaken) \
    X(iron_taken, ironTaken) \
    X(nor_taken, ropeCoilTaken) \
    X(mug_taken, mugTaken) \
    X(juck_taken, jugTaken) \
    X(stick2_taken, hookedStickTaken) \
    X(axes_taken, doubleAxeTaken) \
    X(hammer_taken, sledgehammerTaken) \
    X(spanner_taken, spannerTaken) \
    X(magnet1_taken, barMagnetTaken) \
    X(cloths_taken, ragOnStickTaken) \
    X(tupe_taken, tubeTaken)
// clang-format on

// The 52 use flags, in record order.
// clang-format off
#define SIXROOMS_USE_FLAGS(X) \
    X(screwdriver_hit, spannerOnToolbox) \
    X(axe_hit, doubleAxeOnCupboard) \
    X(crowbar_hit, crowbarOnFloorCrate) \
    X(key_hit, brassKeyOnExitDoor) \
    X(stone_hit, stoneOnBoard) \
    X(rope_hit, starPlateOnBoard) \
    X(kambi_hit, ironOnSewingBox) \
    X(wood_hit, fileOnClock) \
    X(blade_hit, sawBladeOnTrunk) \
    X(handle_hit, crankHandleOnDesk) \
    X(knife1_hit, knifeOnPainting) \
    X(stickcloth_hit, ragOnStickOnPainting) \
    X(fire1_hit, matchesOnLamp) \
    X(blockkambi_hit, ironRodOnBarrel) \
    X(buget_hit, mugOnBarrel) \
    X(fire2_hit, matchesOnShelfCrate) \
    X(tourch_hit, torchOnBenchHole) \
    X(axe1_hit, axeOnLog) \
    X(juck_hit, jugOnBasin) \
    X(knife2_hit, knifeOnGrate) \
    X(magnet_hit, barMagnetOnGrate) \
    X(hammer_hit, sledgehammerOnWall) \
    X(hammer1_hit, sledgehammerOnBolt) \
    X(cylinder1_hit, shortCylinderInBox) \
    X(cylinder2_hit, tallCylinderInBox) \
    X(cylinder3_hit, tubeInBox) \
    X(cylinder4_hit, maskInBox) \
    X(cylinders_hit, cylinderBoxFull) \
    X(shavel_hit, shovelOnEarth) \
    X(tool1_hit, pliersOnBolt) \
    X(spoon1_hit, spoonOnBeans) \
    X(spoon2_hit, spoonInFirstHollow) \
    X(sissor_hit, scissorsOnGarlic) \
    X(stickfire_hit, chiselOnHearth) \
    X(water_hit, bucketOnHearth) \
    X(glass_hit, glassOnHangingCrate) \
    X(glass1_hit, hangingCrateRevealed) \
    X(nor_hit, ropeCoilOnChart) \
    X(key1_hit, smallKeyOnLocker) \
    X(tool2_hit, swordOnDoll) \
    X(stick2_hit, hookedStickOnBrokenStick) \
    X(woods_hit, plankOnSmallHammer) \
    X(spanners_hit, wrenchOnSpanner) \
    X(hook_hit, screwdriverOnMagnet) \
    X(cloth_hit, clothOnStick) \
    X(round_hit, holderFull) \
    X(round1_hit, roundPieceInFirstHollow) \
    X(round2_hit, roundPieceInSecondHollow) \
    X(round3_hit, roundPieceInThirdHollow) \
    X(spoon3_hit, spoonInSecondHollow) \
    X(spoon4_hit, spoonInThirdHollow) \
    X(uli_hit, nailOnLooseBrick)
// clang-format on

// Puzzle and scene flags, in record order.
// clang-format off
#define SIXROOMS_PUZZLE_FLAGS(X) \
    X(symboldone, symbolLockOpen) \
    X(mug, basinRevealed) \
    X(ropedone, ropeNicheOpen) \
    X(ropemove, ropeSwung) \
    X(colordone, colourLockOpen) \
    X(numdone, numberLockOpen) \
    X(click1, cylinderBoxOpen) \
    X(click2, boltCoverOpen)
// clang-format on

// Service and screen flags: never saved.
// clang-format off
#define SIXROOMS_SERVICE_FLAGS(X) \
    X(monopen, gameEntered) \
    X(monVal, networkLost) \
    X(Hint_clicked, walkthroughOfferUp) \
    X(yes_Clicked, walkthroughYesPressed) \
    X(no_Clicked, walkthroughNoPressed) \
    X(screenDismiss, walkthroughVideoClosed)
// clang-format on

// Saved counters, in record order.
// clang-format off
#define SIXROOMS_COUNTERS(X) \
    X(round1, firstRoundGathered) \
    X(round3, thirdRoundGathered) \
    X(obj47Num, holderTaken) \
    X(round2, secondRoundGathered) \
    X(RoundCount, roundPiecesInHand)
// clang-format on

// The open close-up: a flag saved under its own key ahead of the flag lists, and the open
// close-up's spot number (0: none), kept with the counters.
#define SIXROOMS_CLOSE_UP_FLAG(X) X(HitClip, closeUpOpen)
#define SIXROOMS_CLOSE_UP_COUNTER(X) X(TopCount, openSpot)

// Every flag has an index, so that a whole game is a small value: rows of the game's tables
// name flags by index and can be evaluated against the running game or any state a search or a
// test holds.
enum class Flag : std::uint16_t {
#define SIXROOMS_FLAG_ENUM(outside, code) code,
    // clang-format off
    SIXROOMS_ITEM_FLAGS(SIXROOMS_FLAG_ENUM)
    SIXROOMS_USE_FLAGS(SIXROOMS_FLAG_ENUM)
    SIXROOMS_PUZZLE_FLAGS(SIXROOMS_FLAG_ENUM)
    SIXROOMS_SERVICE_FLAGS(SIXROOMS_FLAG_ENUM)
    SIXROOMS_CLOSE_UP_FLAG(SIXROOMS_FLAG_ENUM)
// clang-format on
#undef SIXROOMS_FLAG_ENUM
                Count
};
constexpr std::size_t kFlagCount = static_cast<std::size_t>(Flag::Count);

enum class Counter : std::uint8_t {
#define SIXROOMS_COUNTER_ENUM(outside, code) code,
    // clang-format off
    SIXROOMS_COUNTERS(SIXROOMS_COUNTER_ENUM)
    SIXROOMS_CLOSE_UP_COUNTER(SIXROOMS_COUNTER_ENUM)
// clang-format on
#undef SIXROOMS_COUNTER_ENUM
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

// Whether two states stand at the same point of the game: the same items taken and used, the
// same puzzles moved on, the same pieces gathered (service flags and the open close-up aside).
bool sameProgress(const GameState& a, const GameState& b);

// The outside name of a flag or counter (its record key, its script field after `MyVar.`).
const char* flagName(Flag f);
const char* counterName(Counter c);

class MyVar {
public:
    MyVar() = delete;

    // The running game's state; the named members below are views of it.
    static inline GameState state;

    // The store that keeps the save record ("quorblind").
    static inline engine::Store* saveStore = nullptr;
    static inline int lastFrame = 0;

#define SIXROOMS_DECLARE_FLAG(outside, code) \
    static inline bool& code = state.flags[static_cast<std::size_t>(Flag::code)];
    // clang-format off
    SIXROOMS_SERVICE_FLAGS(SIXROOMS_DECLARE_FLAG)
    SIXROOMS_ITEM_FLAGS(SIXROOMS_DECLARE_FLAG)
    SIXROOMS_USE_FLAGS(SIXROOMS_DECLARE_FLAG)
    SIXROOMS_PUZZLE_FLAGS(SIXROOMS_DECLARE_FLAG)
    SIXROOMS_CLOSE_UP_FLAG(SIXROOMS_DECLARE_FLAG)
    // clang-format on
#undef SIXROOMS_DECLARE_FLAG

#define SIXROOMS_DECLARE_COUNTER(outside, code) \
    static inline int& code = state.counters[static_cast<std::size_t>(Counter::code)];
    // clang-format off
    SIXROOMS_COUNTERS(SIXROOMS_DECLARE_COUNTER)
    SIXROOMS_CLOSE_UP_COUNTER(SIXROOMS_DECLARE_COUNTER)
    // clang-format on
#undef SIXROOMS_DECLARE_COUNTER

    // Every member but `saveStore` and `lastFrame` back to its start value, for a new game.
    static void reset();

    // A boolean member by outside name (item, use, puzzle or service flag), or null.
    static bool* flag(const std::string& name);
    // The index of a flag by outside name, or Flag::Count.
    static Flag flagIndex(const std::string& name);
    // An int member by outside name (`lastFrame`, `TopCount`, the counters), or null.
    static int* number(const std::string& name);
    // The flags of the record, in record order: items, uses, puzzles.
    static const std::vector<std::string>& savedFlagNames();
    static const std::vector<std::string>& counterNames();

    // Registers every member as "MyVar.<name>" for automation scripts.
    static void registerFields(engine::FieldRegistry& fields);
};
