#pragma once
// The building: which room frame holds which wrapper, which arrows each room shows and where
// each arrow leads; and per room controller, when each spot may be opened and which items lie
// loose in the room view.
#include "game/state/my_var.hpp"

#include <string>
#include <vector>

namespace game {

struct RoomRow {
    const char* label = nullptr;
    int frame = 0;
    const char* wrapper = nullptr;
    // Frames 4 to 8 set the arrows; the last room keeps what the arrows showed before.
    bool setsArrows = false;
    bool right = false, left = false, up = false;  // the arrows the room shows
    const char* toRight = nullptr;                 // null: the arrow leads nowhere
    const char* toLeft = nullptr;
    const char* toUp = nullptr;
};

const std::vector<RoomRow>& roomGraph();
const RoomRow* roomByLabel(const std::string& label);
const RoomRow* roomByFrame(int frame);
// The rooms stand in a row, each arrow right leading to the next: the room's place in it from 0
// (the first room), or -1 for a label that names no room.
int roomPlace(const std::string& label);

// When a spot may be opened: closed for good once every `done` flag holds (no flags: never);
// otherwise open when every `ready` flag holds (no flags: always).
struct SpotRule {
    std::vector<Flag> done;
    std::vector<Flag> ready;
    bool mayOpen(const GameState& s) const;
    bool mayOpen() const { return mayOpen(MyVar::state); }
    // Closed for good: every `done` flag holds.
    bool finished(const GameState& s) const;
};

struct LooseItem {
    const char* child = nullptr;
    int id = 0;
    Flag taken = Flag::Count;
};

struct RoomSpec {
    const char* controllerClass = nullptr;
    const char* label = nullptr;
    std::vector<SpotRule> spots = {};  // spots m1..mN, in order
    std::vector<LooseItem> loose = {};
    bool ropeRoom = false;  // room "f3": the rope `ss` and `ss1`
};

const std::vector<RoomSpec>& roomSpecs();
const RoomSpec* roomSpec(const std::string& controllerClass);

}  // namespace game
