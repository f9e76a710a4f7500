// The clip runtime under load: frame ticks of a tree of 2,000 clips, a third of them playing a
// 12-frame timeline (which rebuilds children on keyframes), a third tweening; and the game's
// own art read from its folder, as every start does before the first frame.
#include "engine/behaviour.hpp"
#include "engine/library.hpp"
#include "engine/scheduler.hpp"
#include "engine/stage.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::shared_ptr<engine::Library> library(int groups) {
    // Root holds `groups` Group clips; each Group holds 19 Leaf clips and one Spinner: with the
    // groups themselves that is 20 clips a group plus the leaves' timelines.
    std::string items;
    for (int i = 0; i < groups; ++i) {
        if (i) items += ",";
        items += R"({"name": "g)" + std::to_string(i) + R"(", "clip": "Group", "x": )" +
                 std::to_string(i % 40 * 20) + "}";
    }
    std::string groupItems;
    for (int i = 0; i < 18; ++i) {
        groupItems += R"({"name": "l)" + std::to_string(i) + R"(", "clip": )" +
                      (i % 3 == 0 ? R"("Spinner")" : R"("Leaf")") + R"(, "y": )" +
                      std::to_string(i * 10) + "},";
    }
    groupItems += R"({"name": "last", "clip": "Leaf"})";
    std::string text =
        R"({"root": "Root", "pictures": {"sq": "<svg width='10' height='10'/>"}, "clips": {
      "Root": {"items": [)" +
        items + R"(]},
      "Group": {"items": [)" +
        groupItems + R"(]},
      "Leaf": {"items": [{"picture": "sq"}]},
      "Spinner": {"frames": 12, "layers": [{"keys": [
         {"frame": 1, "tween": true, "items": [{"name": "p", "picture": "sq"}]},
         {"frame": 6, "items": [{"name": "p", "picture": "sq", "x": 5}]},
         {"frame": 9, "items": [{"name": "q", "picture": "sq"}]}]}]}}})";
    return engine::Library::fromJson(text);
}

void BM_FrameTicks2000Clips(benchmark::State& state) {
    const int groups = 100;  // 100 groups x (1 + 19) clips = 2,000 clips
    auto lib = library(groups);
    for (auto _ : state) {
        state.PauseTiming();
        engine::Scheduler scheduler(30);
        engine::BehaviourRegistry registry;
        engine::Stage stage(lib, registry, scheduler);
        stage.start();
        int n = 0;
        for (int g = 0; g < groups; ++g) {
            auto* group = stage.root().clip("g" + std::to_string(g));
            for (const auto& child : group->children()) {
                if (++n % 3 != 1) continue;
                // A tween that keeps running for the whole run, re-aimed when it ends.
                scheduler.tween(child, 40.0, {.x = 300, .alpha = 0.5});
            }
        }
        state.ResumeTiming();
        // 1,000 frame ticks at 30 a second.
        scheduler.advanceTo(1000 * 1000 / 30);
        benchmark::DoNotOptimize(stage.revision());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["clips"] = 2000;
}
BENCHMARK(BM_FrameTicks2000Clips)->Unit(benchmark::kMillisecond);

void BM_PressRouting(benchmark::State& state) {
    auto lib = library(100);
    engine::Scheduler scheduler(30);
    engine::BehaviourRegistry registry;
    engine::Stage stage(lib, registry, scheduler);
    stage.start();
    double x = 0;
    for (auto _ : state) {
        x = x > 790 ? 0 : x + 7;
        stage.pointerDown(x, 90);
        stage.pointerUp(x, 90);
    }
}
BENCHMARK(BM_PressRouting)->Unit(benchmark::kMicrosecond);

void BM_GameArtLoaded(benchmark::State& state) {
    const std::string dir = std::string(SIXROOMS_SOURCE_DIR) + "/art";
    std::size_t classes = 0;
    for (auto _ : state) {
        auto lib = engine::Library::loadDirectory(dir);
        classes = lib->classes().size();
        benchmark::DoNotOptimize(lib);
    }
    state.counters["classes"] = static_cast<double>(classes);
}
BENCHMARK(BM_GameArtLoaded)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
