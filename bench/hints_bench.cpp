// What a hint costs: the puzzle model read off the tables and the art, the map of every road
// (made once, on a worker in the window), and one hint asked from a fresh state at the start of
// play and halfway through it: walked down the map as the window does, and searched as a
// headless run does (or the window before its map is made).
#include "engine/library.hpp"
#include "game/graph/hints.hpp"
#include "game/graph/solver.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using game::graph::Model;
using game::graph::RoadMap;

const engine::Library& art() {
    static auto lib = engine::Library::loadDirectory(std::string(SIXROOMS_SOURCE_DIR) + "/art");
    return *lib;
}

// The states along the shortest solution, to ask from, and the map.
struct Road {
    Model model{art()};
    std::vector<game::graph::Step> steps = game::graph::solve(model, 0).solution;
    std::vector<game::graph::State> states = game::graph::statesAlong(model, steps, model.start());
    RoadMap map{model};
};

const Road& road() {
    static const Road r;
    return r;
}

void modelBuild(benchmark::State& state) {
    for (auto _ : state) {
        Model m(art());
        benchmark::DoNotOptimize(m);
    }
}

void mapBuild(benchmark::State& state) {
    const Model m(art());
    for (auto _ : state) {
        RoadMap map(m);
        benchmark::DoNotOptimize(map);
    }
    state.counters["states"] = static_cast<double>(RoadMap(m).states());
}

// A fresh ask, as the game makes when the player has left the road it last told.
void hint(benchmark::State& state, bool midway, bool mapped) {
    const Road& r = road();
    const game::graph::State from = r.states[midway ? r.steps.size() / 2 : 0];
    for (auto _ : state) {
        game::graph::HintRoad roads;
        auto h = roads.next(r.model, mapped ? &r.map : nullptr, from);
        benchmark::DoNotOptimize(h);
    }
}

BENCHMARK(modelBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(mapBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hint, start_mapped, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hint, midway_mapped, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hint, start_searched, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hint, midway_searched, true, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
