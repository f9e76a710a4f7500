/*
 * Keeps one finished road map and at most one still being built, and answers the game's questions
 * from them. The builder is filled by startRoadMap and emptied by the advance that completes it,
 * which puts the result in the shared slot. Hints and the reachability check both fetch their map
 * through roadMapFor, which reuses whatever fits their model before making a new one.
 */
#include "game/graph/road_maps.hpp"
#include "game/context/context.hpp"
#include "game/inventory/bar.hpp"

#include "game/graph/consistency.hpp"
#include "game/graph/hints.hpp"
#include "game/rooms/room_table.hpp"
#include "game/state/my_var.hpp"

#include <cstdint>
#include <optional>

namespace game {

namespace {

std::shared_ptr<const graph::RoadMap>& offered() {
    static std::shared_ptr<const graph::RoadMap> map;
    return map;
}

std::optional<graph::RoadMap::Builder>& inSlices() {
    static std::optional<graph::RoadMap::Builder> builder;
    return builder;
}

// The reference points into the shared slot, so use it before anything else is offered.
const graph::RoadMap& roadMapFor(const graph::Model& model) {
    auto& map = offered();
    // A map being made in slices is finished now rather than made again from the start.
    if (auto& b = inSlices();
        (!map || !map->model().sameAs(model)) && b && b->model().sameAs(model))
        advanceRoadMap(SIZE_MAX);
    // `map` refers to the slot itself, so it already sees what advanceRoadMap has just offered.
    if (!map || !map->model().sameAs(model)) map = std::make_shared<const graph::RoadMap>(model);
    return *map;
}

}  // namespace

void offerRoadMap(std::shared_ptr<const graph::RoadMap> map) {
    offered() = std::move(map);
}

void startRoadMap(graph::Model model) {
    inSlices().emplace(std::move(model));
}

bool advanceRoadMap(std::size_t states) {
    auto& b = inSlices();
    if (!b) return true;
    if (!b->advance(states)) return false;
    offerRoadMap(b->map());
    b.reset();
    return true;
}

graph::State playerState() {
    graph::State now{MyVar::state, 0};
    if (const Bar* bar = context().bar)
        for (int id : bar->items) now.give(id);
    return now;
}

// A finished state is answered first, because further down an empty road means the end is out of
// reach. No value from the map means it does not know the state, and only then is a search run.
bool endReachable(const engine::Library& art, const graph::State& s) {
    if (graph::Model::finished(s)) return true;
    static std::optional<graph::Model> model;
    static const engine::Library* madeFrom = nullptr;
    if (!model || madeFrom != &art) model.emplace(art), madeFrom = &art;
    const graph::RoadMap& map = roadMapFor(*model);
    if (auto road = map.roadFrom(s)) return !road->empty();
    return !graph::roadFrom(*model, s).empty();
}

namespace {

// The graph's hints for one pause overlay: each ask one level deeper into the same step.
class RoadHints : public HintTeller {
public:
    std::string next(const engine::Library& art) override {
        const graph::State now = playerState();
        if (!model_) model_.emplace(art);
        const graph::RoadMap& map = roadMapFor(*model_);
        const RoomRow* here = roomByFrame(MyVar::lastFrame);
        const graph::Hint h = roads_.next(map.model(), &map, now, here ? here->label : "");
        const std::string& text = levels_.next(h);
        // Cleared on every ask, so a thing pointed at by an earlier hint does not linger when this
        // one names none.
        pointsAt_.reset();
        if (levels_.level() == 3 && h.first && !h.first->thing().empty())
            pointsAt_ = HintThing{h.first->room, h.first->spot, h.first->thing()};
        return text;
    }
    std::optional<HintThing> pointsAt() const override { return pointsAt_; }

private:
    std::optional<HintThing> pointsAt_;
    graph::HintLevels levels_;
    std::optional<graph::Model> model_;  // the art does not change while the game runs
    graph::HintRoad roads_;
};

}  // namespace

GameTools graphTools() {
    return {.hints = [] { return std::make_unique<RoadHints>(); },
            .mendRecord = [](SavedGame& g) { return graph::mendRecord(g); }};
}

}  // namespace game
