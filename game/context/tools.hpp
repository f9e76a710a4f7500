#pragma once
// What the game asks of the tools above it while it runs. The puzzle graph reads the game's own
// tables, so the game cannot include it: the game says here what it needs, and its entry point
// (game/game.cpp) installs the graph's answers at start. Without them there is no hint and a
// record is taken as it reads.
#include "engine/library.hpp"
#include "game/state/save_record.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

// The hints of one pause overlay: each ask tells the step to take from where the player stands,
// one level deeper than the last ask while the step stays the same.
class HintTeller {
public:
    virtual ~HintTeller() = default;
    virtual std::string next(const engine::Library& art) = 0;
};

struct GameTools {
    std::function<std::unique_ptr<HintTeller>()> hints;
    // Makes a record agree with itself: one line per change, none when it already did.
    std::function<std::vector<std::string>(SavedGame&)> mendRecord;
};

void installTools(GameTools tools);
const GameTools& tools();

// The tools' mending, or none.
std::vector<std::string> mendRecord(SavedGame& game);

}  // namespace game
