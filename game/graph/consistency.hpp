#pragma once
// What a game's keys say of each other. The bar is not free data: which items it holds follows
// from the flags (taken, and not yet used up), the round piece's count follows from the pieces
// gathered and placed, the holder from the pieces placed. A record that says otherwise was cut
// short (an old build's pick-up wrote the bar alone), or caught between an outcome and its
// take-out; mending it to the nearest state the game could stand in keeps it finishable.
//
// The same mending settles every record the game writes, so that whatever moment the game is
// left at, what is on disk is a state between two player actions.
#include "game/graph/model.hpp"
#include "game/state/save_record.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace game::graph {

// Bit N set: item N is in the bar of a game with these flags and counters.
std::uint64_t heldBy(const GameState& g);

// Makes the record agree with itself; returns one line per change, empty when it already did.
std::vector<std::string> mendRecord(SavedGame& game);

// The graph's state of a game with these flags and this bar.
State stateOf(const GameState& g, const std::vector<int>& bar);

}  // namespace game::graph
