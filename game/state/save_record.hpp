#pragma once
// The save record: one table of its keys, in the order a full save writes them, with the kind
// and the range of every value. Writing, reading back and the title's question "is there a game
// to continue?" all go through that table.
//
// Everything read back is outside input: a value of the wrong kind or out of its range is left
// out (its field keeps its start value) and named in a problem line, never trusted.
#include "engine/platform.hpp"
#include "game/state/my_var.hpp"
#include "game/state/outside_names.hpp"

#include <string>
#include <vector>

namespace game {

// What a record holds, as one value: the main clip's saved fields and the saved part of the
// game's state. Default-constructed, every member has the value a missing key leaves.
struct SavedGame {
    // A record without a countdown restarts it, as a new game's does: a countdown of 0 would
    // start an ad break at the first counted second.
    double breakCountdown = kBreakEvery;
    int lastFrame = 0;
    std::string clockMinutes = "0";
    std::string clockSeconds = "0";
    int playSeconds = 0;
    int score = 0;
    std::vector<int> barItems;
    // Saved flags, the counters, `TopCount` and `HitClip`; the service flags stay false.
    GameState state;

    bool operator==(const SavedGame&) const = default;
};

using RecordKind = ValueKind;

struct RecordKey {
    std::string name;
    RecordKind kind;
};

// Every key of the record, in the order a full save sets them.
const std::vector<RecordKey>& recordKeys();

// Sets every key of the record from the game, in the table's order. Does not flush.
void writeRecord(engine::Store& store, const SavedGame& game);

struct RecordRead {
    SavedGame game;
    // One entry per key whose value could not be used: the key, what it held, why.
    std::vector<std::string> problems;
    // One entry per change that made the keys agree with each other (game/graph/consistency).
    std::vector<std::string> mended;
    // The record names a room to continue in (a valid `lastFrame`).
    bool continuable() const { return game.lastFrame != 0; }
};

// Reads every key of the table; a key that is missing or unusable keeps its start value.
RecordRead readRecord(const engine::Store& store);

// Why a load would refuse `v` under the record's `key`; empty when it would take it, or when
// the record has no such key. Fields that are saved refuse what their key would.
std::string recordRefusal(const std::string& key, const engine::Value& v);

// The problems and the mends as one line for standard error, or empty when there are none.
std::string problemLine(const RecordRead& read);

}  // namespace game
