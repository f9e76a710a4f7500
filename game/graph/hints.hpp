#pragma once
// Hints: the next step of the shortest road from where the player stands, told in three levels
// (the room, then the spot or item, then the action). The texts are one template per kind of
// step, filled with the player-facing names of rooms, spots, items and objects. A lock's hint
// names where its clue is, never its combination.
#include "engine/catalogue.hpp"
#include "game/graph/model.hpp"

#include <array>
#include <optional>
#include <string>

namespace game::graph {

// The player-facing name under `key`, or null: "room f4", "spot f1 3", "item 34",
// "object RoundHolder" (an object class that is not simply the spot it stands in).
const char* playerName(const std::string& key);

struct Hint {
    std::string step;                 // which step it is; a new step starts again at level 1
    std::array<std::string, 3> text;  // room, spot or item, action
    std::optional<Step> first;        // the step itself; none past the last
};

// The hint for the first step of `road`; an empty step when the road is empty. `from`: the
// state the road starts in. A name the table lacks shows as "[key]", so a test can find it.
// `here`: the room the player stands in, when known; the first level then tells the way there
// ("..., two rooms to the right").
Hint hintFor(const Model& model, const State& from, const std::vector<Step>& road,
             const std::string& here = {});

// The way from room `here` to room `to` along the row of rooms: ", where you are", ", the next
// room to the left", ", three rooms to the right"; empty when either is unknown.
std::string wayFrom(const std::string& here, const std::string& to);

// Every template and word of the hints as a translator gets it.
void listHintTexts(std::vector<engine::TextEntry>& out);
// Each lock's {clue}, as its hint names the places of its clues, in `grammar` (empty: as the
// text asks): for laying the hints out.
std::vector<std::string> lockClues(const Model& m, const std::string& grammar);

class RoadMap;

// The hint from where the player stands. The road last found is kept with the states along it:
// while the player follows it, the next hint needs no new road. `map`: the map of every road,
// when one is made (a walk down it is well inside a frame); without it a search from `now`
// finds the same road.
class HintRoad {
public:
    Hint next(const Model& model, const RoadMap* map, const State& now,
              const std::string& here = {});

private:
    std::vector<Step> road_;
    std::vector<State> along_;
};

// Each call deeper by one level, to the third; back to the first when the step changes.
class HintLevels {
public:
    // The text to show for `h` now.
    const std::string& next(const Hint& h);
    void reset() { step_.clear(), level_ = 0; }
    // The level the last call told: 1 to 3, 0 before any.
    int level() const { return level_; }

private:
    std::string step_;
    int level_ = 0;
};

}  // namespace game::graph
