// What a hint costs: the puzzle model read off the tables and the art, then the shortest road
// from the state the player stands in, at the start of play and halfway through it.
#include "engine/library.hpp"
#include "game/graph/hints.hpp"
#include "game/graph/solver.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const engine::Library& art() {
    static auto lib = engine::Library::loadDirectory(std::string(SIXROOMS_SOURCE_DIR) + "/art");
    return *lib;
}

// The states along the shortest solution, to ask from.
struct Road {
    game::graph::Model model{art()};
    std::vector<game::graph::Step> steps = game::graph::solve(model, 0).solution;
    std::vector<game::graph::State> states = game::graph::statesAlong(model, steps, model.start());
};

const Road& road() {
    static const Road r;
    return r;
}

void modelBuild(benchmark::State& state) {
    for (auto _ : state) {
        game::graph::Model m(art());
        benchmark::DoNotOptimize(m);
    }
}

void hintFrom(benchmark::State& state, bool midway) {
    const Road& r = road();
    const game::graph::State from = r.states[midway ? r.steps.size() / 2 : 0];
    for (auto _ : state) {
        const game::graph::Model m(art());
        auto h = game::graph::hintFor(m, from, game::graph::roadFrom(m, from));
        benchmark::DoNotOptimize(h);
    }
}

BENCHMARK(modelBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hintFrom, start, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hintFrom, midway, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
