#include "game/graph/consistency.hpp"

#include "game/inventory/catalogue.hpp"
#include "game/objects/locks.hpp"
#include "game/objects/reveal_clips.hpp"
#include "game/rooms/room_table.hpp"
#include "game/uses/use_rules.hpp"

#include <algorithm>
#include <array>

namespace game::graph {

namespace {

constexpr int kRoundPiece = 9;
constexpr int kHolder = 47;
constexpr std::array<Counter, 3> kGathered = {
    Counter::firstRoundGathered, Counter::secondRoundGathered, Counter::thirdRoundGathered};
constexpr std::array<Flag, 3> kPlaced = {
    Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow, Flag::roundPieceInThirdHollow};

int gathered(const GameState& g) {
    return static_cast<int>(
        std::count_if(kGathered.begin(), kGathered.end(), [&](Counter c) { return g[c] == 1; }));
}

int placed(const GameState& g) {
    return static_cast<int>(
        std::count_if(kPlaced.begin(), kPlaced.end(), [&](Flag f) { return g[f]; }));
}

// The item came into the bar once: picked up, or (the piece, the holder) handed over.
bool acquired(const GameState& g, int id) {
    if (id == kRoundPiece) return gathered(g) > 0;
    if (id == kHolder) return g[Counter::holderTaken] == 1;
    const ItemRow* row = itemById(id);
    return row && row->hasFlag() && g[row->taken];
}

// What takes an item out of the bar for good, read once off the tables: its use (a consuming
// rule's flag), its last use (every flag of an item that serves several targets), or the pick-up
// or the lock that takes it out (a reward's taken flag, the lock's flag).
struct Fate {
    std::vector<Flag> anyOf;
    std::vector<Flag> allOf;
};

const std::array<Fate, 64>& fates() {
    static const std::array<Fate, 64> table = [] {
        std::array<Fate, 64> t{};
        auto at = [&t](int id) -> Fate& { return t[static_cast<std::size_t>(id)]; };
        for (const UseRule& r : useRules())
            if (r.kind == UseKind::Consume) at(r.item).anyOf.push_back(r.sets);
        for (const ItemRow& row : catalogue())
            if (const MultiUseItem* m = multiUseItem(row.id)) at(row.id).allOf.assign(m->uses);
        for (const RevealRow& r : revealRows())
            if (r.takesOutOnPickup)
                for (const Reward& rw : r.rewards)
                    if (const ItemRow* row = itemById(rw.id); row && row->hasFlag())
                        at(r.takesOutOnPickup).anyOf.push_back(row->taken);
        for (const LockRow& l : lockRows())
            if (l.takesOut) at(l.takesOut).anyOf.push_back(l.done);
        return t;
    }();
    return table;
}

// The item has left the bar for good. The round piece leaves when none is left in the hand.
bool usedUp(const GameState& g, int id) {
    if (id == kRoundPiece) return g[Counter::roundPiecesInHand] <= 0 || placed(g) == 3;
    const Fate& f = fates()[static_cast<std::size_t>(id)];
    for (Flag x : f.anyOf)
        if (g[x]) return true;
    return !f.allOf.empty() &&
           std::all_of(f.allOf.begin(), f.allOf.end(), [&](Flag x) { return g[x]; });
}

// The number of spots of the room on a main-clip frame; 0 for a frame that is no room.
int spotsOfRoom(int frame) {
    const RoomRow* room = roomByFrame(frame);
    if (!room) return 0;
    for (const RoomSpec& spec : roomSpecs())
        if (std::string(spec.label) == room->label) return static_cast<int>(spec.spots.size());
    return 0;
}

std::string itemText(int id) {
    const ItemRow* row = itemById(id);
    std::string s = "item " + std::to_string(id);
    if (row && *row->name) s += std::string(" (") + row->name + ")";
    return s;
}

}  // namespace

std::uint64_t heldBy(const GameState& g) {
    std::uint64_t held = 0;
    for (const ItemRow& row : catalogue())
        if (acquired(g, row.id) && !usedUp(g, row.id)) held |= std::uint64_t{1} << row.id;
    return held;
}

State stateOf(const GameState& g, const std::vector<int>& bar) {
    State s;
    s.g = g;
    for (int id : bar)
        if (id >= 1 && id < 64) s.give(id);
    return s;
}

std::vector<std::string> mendRecord(SavedGame& game) {
    std::vector<std::string> mended;
    GameState& g = game.state;
    // The open close-up is one of the saved room's spots.
    if (const int spots = spotsOfRoom(game.lastFrame); g[Counter::openSpot] > spots) {
        mended.push_back("\"TopCount\" " + std::to_string(g[Counter::openSpot]) +
                         " is no spot of the saved room (it has " + std::to_string(spots) +
                         "): no close-up is open");
        g[Counter::openSpot] = 0;
    }
    auto inBar = [&](int id) {
        return std::find(game.barItems.begin(), game.barItems.end(), id) != game.barItems.end();
    };

    // The holder: complete exactly when its three places are filled.
    if (g[Flag::holderFull] && placed(g) < 3) {
        for (Flag f : kPlaced) g[f] = true;
        mended.push_back("the holder was complete without its three pieces: they are placed");
    } else if (!g[Flag::holderFull] && placed(g) == 3) {
        g[Flag::holderFull] = true;
        mended.push_back("the holder's three pieces were placed but it was not complete: it is");
    }
    // A piece placed was gathered first.
    for (Counter c : kGathered)
        if (gathered(g) < placed(g) && g[c] == 0) {
            g[c] = 1;
            mended.push_back(std::string("a placed piece was never gathered: ") + counterName(c) +
                             " is 1");
        }
    // The piece in the bar with none in the hand: the record was written before the pieces'
    // counters (an old build's pick-up); as many as it counted are gathered, at least one.
    const int savedCount = g[Counter::roundPiecesInHand];
    if (inBar(kRoundPiece) && gathered(g) - placed(g) <= 0 && gathered(g) < 3) {
        int want = std::clamp(savedCount, 1, 3 - gathered(g));
        for (Counter c : kGathered)
            if (want > 0 && g[c] == 0) {
                g[c] = 1;
                --want;
                mended.push_back(
                    std::string("the round piece was in the bar with none gathered: ") +
                    counterName(c) + " is 1");
            }
    }
    // The pieces in the hand are the pieces gathered and not placed, whatever was counted: a
    // piece being dragged counts as let go nowhere.
    if (const int inHand = gathered(g) - placed(g); savedCount != inHand) {
        g[Counter::roundPiecesInHand] = inHand;
        mended.push_back("RoundCount was " + std::to_string(savedCount) + " with " +
                         std::to_string(inHand) + " piece(s) in the hand: it is " +
                         std::to_string(inHand));
    }
    // The holder in the bar was handed over.
    if (inBar(kHolder) && g[Counter::holderTaken] == 0) {
        g[Counter::holderTaken] = 1;
        mended.push_back("item 47 (holder) was in the bar with obj47Num 0: obj47Num is 1");
    }
    // An item in the bar, or used, was picked up: its room must not offer it again.
    for (const ItemRow& row : catalogue()) {
        if (!row.hasFlag() || g[row.taken]) continue;
        if (inBar(row.id) || usedUp(g, row.id)) {
            g[row.taken] = true;
            mended.push_back(itemText(row.id) + (inBar(row.id) ? " was in the bar" : " was used") +
                             " but not taken: \"" + flagName(row.taken) + "\" is true");
        }
    }
    // The bar: what the flags say is held, in the saved order, anything missing at its end.
    const std::uint64_t held = heldBy(g);
    std::vector<int> bar;
    for (int id : game.barItems) {
        const bool keep = (held >> id) & 1u;
        if (keep && std::find(bar.begin(), bar.end(), id) == bar.end())
            bar.push_back(id);
        else if (!keep)
            mended.push_back(itemText(id) + " was in the bar but " +
                             (acquired(g, id) ? "used up" : "never given") + ": it is taken out");
    }
    for (int id = 1; id < 64; ++id)
        if (((held >> id) & 1u) && std::find(bar.begin(), bar.end(), id) == bar.end()) {
            bar.push_back(id);
            mended.push_back(itemText(id) + " was taken and not used but not in the bar: it is");
        }
    game.barItems = std::move(bar);
    return mended;
}

}  // namespace game::graph
