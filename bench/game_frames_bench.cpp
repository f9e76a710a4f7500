// The whole game's script headless, every frame that changed drawn by the software renderer
// into memory: where the drawing time of a real game goes, without a display server's noise
// (the window's own figures come from `sixrooms --frame-times`).
#include "bench/game_fixture.hpp"
#include "frontend/renderer.hpp"
#include "frontend/screenshot.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(v.size())));
    return v[std::max<std::size_t>(rank, 1) - 1];
}

// Argument 1: each frame repaints only where it changed, as the window's software renderer
// does; 0: every frame drawn whole.
void BM_WholeGameFramesDrawn(benchmark::State& state) {
    std::vector<double> ms;
    frontend::RendererOptions options;
    options.redrawChangesOnly = state.range(0) != 0;
    for (auto _ : state) {
        ms.clear();
        bench::Game g;
        frontend::OffscreenCanvas canvas(800, 480, options);
        if (!canvas.error().empty()) return state.SkipWithError(canvas.error().c_str());
        std::uint64_t drawn = 0;
        auto frame = [&] {
            if (g.stage->revision() == drawn) return;
            drawn = g.stage->revision();
            auto t0 = Clock::now();
            canvas.draw(*g.stage);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        };
        frame();
        const engine::TimeMs tick = 1000 / 30;
        std::string failed = bench::playWholeGame(g, [&](engine::TimeMs wait) {
            for (engine::TimeMs done = 0; done < wait; done += tick) {
                g.scheduler.advanceBy(std::min(tick, wait - done));
                g.pictures.deliver();
                frame();
            }
        });
        if (!failed.empty()) return state.SkipWithError(("the script failed: " + failed).c_str());
    }
    state.counters["frames"] = static_cast<double>(ms.size());
    state.counters["p50_ms"] = percentile(ms, 50);
    state.counters["p99_ms"] = percentile(ms, 99);
    state.counters["worst_ms"] = percentile(ms, 100);
}
BENCHMARK(BM_WholeGameFramesDrawn)
    ->ArgName("changes_only")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
