// Presses on drawn pixels: what a picture's first press costs (its alpha mask is rasterised
// once, at its own size) and what every later press costs, on the game's largest picture (a
// room's background) and on an item icon.
#include "engine/hit_shape.hpp"
#include "engine/library.hpp"
#include "frontend/hit_shapes.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const engine::PictureAsset& picture(const std::string& name) {
    static auto lib = engine::Library::loadDirectory(std::string(SIXROOMS_SOURCE_DIR) + "/art");
    return *lib->pictures().at(name);
}

void firstPress(benchmark::State& state, const char* name) {
    const auto& p = picture(name);
    frontend::SvgShapes source;
    for (auto _ : state) {
        engine::HitShapes shapes;
        shapes.setSource(&source);
        benchmark::DoNotOptimize(shapes.covers(p, {p.width / 2, p.height / 2}, 1, 1));
    }
    state.counters["samples"] = p.width * p.height;
}

void laterPress(benchmark::State& state, const char* name) {
    const auto& p = picture(name);
    frontend::SvgShapes source;
    engine::HitShapes shapes;
    shapes.setSource(&source);
    double x = 0;
    for (auto _ : state) {
        x = x + 7 >= p.width ? 0 : x + 7;
        benchmark::DoNotOptimize(shapes.covers(p, {x, p.height / 3}, 1, 1));
    }
}

BENCHMARK_CAPTURE(firstPress, background, "rooms/f1/bg.svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstPress, item, "items/nor.svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(laterPress, background, "rooms/f1/bg.svg")->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
