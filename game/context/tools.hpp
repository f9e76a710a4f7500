#pragma once
// What the game asks of the tools above it while it runs. The puzzle graph reads the game's own
// tables, so the game cannot include it: the game says here what it needs, and its entry point
// (game/game.cpp) installs the graph's answers at start. Without them there is no hint and a
// record is taken as it reads.
#include "engine/library.hpp"
#include "game/state/save_record.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

// The hints of one pause overlay: each ask tells the step to take from where the player stands,
// one level deeper than the last ask while the step stays the same.
// What a hint's last level names: the room, the close-up it is in (0: the room view) and the
// thing as a path below that close-up's spot clip (or below the room's controller).
struct HintThing {
    std::string room;
    int spot = 0;
    std::string path;
};

class HintTeller {
public:
    virtual ~HintTeller() = default;
    virtual std::string next(const engine::Library& art) = 0;
    // The thing the last hint told names, when it told the action (its last level) and the
    // action is on one thing of a room; none otherwise.
    virtual std::optional<HintThing> pointsAt() const { return std::nullopt; }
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
