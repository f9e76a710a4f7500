#pragma once
// The graph's answers to what the game asks while it runs: the map of every road (made once, for
// the hints and for whether the end is still in reach), where the player stands, and the mending
// of a record. The game's entry point installs them at start (graphTools).
#include "engine/library.hpp"
#include "game/context/tools.hpp"
#include "game/graph/solver.hpp"

#include <cstddef>
#include <memory>

namespace game {

// The map of every road through the game, made where making it costs no frame (the window makes
// it on a worker soon after start), for the hints to walk. Without one made for the same model,
// the first hint makes it at once: a headless run gets the same texts, and later hints are
// quick there too. Null drops it.
void offerRoadMap(std::shared_ptr<const graph::RoadMap> map);
// The map made a slice at a time, where the loop has no thread to make it on (the page): the
// loop starts it, then goes on with it between frames; each advance looks at `states` more
// states, and the last offers the map. A hint asked before then finishes it at once.
void startRoadMap(graph::Model model);
// True once no map is being made.
bool advanceRoadMap(std::size_t states);

// Where the player stands: the flags and counters, and what the bar holds.
graph::State playerState();

// Whether the end screen can still be reached from `s` with the game's own art: a walk down
// the map for a state the search from the start met, a search of its own for any other.
bool endReachable(const engine::Library& art, const graph::State& s);

// The hint teller and the record mender of the puzzle graph, for installTools.
GameTools graphTools();

}  // namespace game
