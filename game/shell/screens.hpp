#pragma once
#include "engine/behaviour.hpp"
#include "game/graph/hints.hpp"
#include "game/graph/solver.hpp"
#include "game/state/numbers.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace game {

// The intro on the start-up frame: rests 5 s on its first frame, plays, shows the start-up
// advert near its end and hands over to the title. A press on it skips to the title.
class Intro : public engine::Behaviour {
public:
    static constexpr int kAdvertFrame = 256;
    static constexpr int kLastFrame = 274;
    explicit Intro(engine::Clip& clip);

private:
    void showAdvert();
    void handOver();
    void skip();
    bool advertShown_ = false;
};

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

// The pause overlay: its own button resumes the game; the hint button (and the H key, which
// pauses first) tells the next step, one level deeper each time.
class PauseOverlay : public engine::Behaviour {
public:
    explicit PauseOverlay(engine::Clip& clip);
    void nextHint();

private:
    // A two-frame switch of the overlay: frame 1 off, frame 2 on; a click turns it over.
    void wireSwitch(const char* name, const char* handler, std::function<bool()> get,
                    std::function<void(bool)> set);
    graph::HintLevels levels_;
    std::optional<graph::Model> model_;  // the art does not change while the game runs
    graph::HintRoad roads_;
};

}  // namespace game
