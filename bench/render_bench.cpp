// Drawing costs: a full stage of 1,000 pictures, in memory and in a window. Start-up and the
// engine set against bare SDL2 are in pairs_bench.cpp.
#include "bench/icon_scene.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "frontend/renderer.hpp"
#include "frontend/screenshot.hpp"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using Scene = bench::IconScene;

// Each frame drawn whole: the same stage is drawn again and again here, which the renderer
// would otherwise find unchanged and not repaint at all.
frontend::RendererOptions wholeFrames() {
    frontend::RendererOptions o;
    o.redrawChangesOnly = false;
    return o;
}

// A frame of the software renderer into memory, pictures already rasterised.
void BM_ThousandPicturesInMemory(benchmark::State& state) {
    Scene scene;
    frontend::OffscreenCanvas canvas(800, 480, wholeFrames());
    if (!canvas.error().empty()) return state.SkipWithError(canvas.error().c_str());
    canvas.draw(*scene.stage);
    for (auto _ : state) {
        scene.stage->touch();
        canvas.draw(*scene.stage);
    }
    state.counters["pictures"] = static_cast<double>(canvas.renderer()->stats().drawnLastFrame);
}
BENCHMARK(BM_ThousandPicturesInMemory)->Unit(benchmark::kMillisecond);

// The first frame of a fresh renderer: every picture rasterised once.
void BM_ThousandPicturesFirstFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        frontend::OffscreenCanvas canvas(800, 480);
        canvas.draw(*scene.stage);
    }
}
BENCHMARK(BM_ThousandPicturesFirstFrame)->Unit(benchmark::kMillisecond);

// A frame drawn and presented in a window of a display-less video driver.
void windowFrames(benchmark::State& state, const char* driver) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string why = std::string("no ") + driver + " video: " + SDL_GetError();
        return state.SkipWithError(why.c_str());
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 800, 480, 0);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!sdl) {
        std::string why = std::string("no window: ") + SDL_GetError();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return state.SkipWithError(why.c_str());
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdl, &info);
    state.SetLabel(std::string(driver) + ", " + info.name + " renderer");
    {
        Scene scene;
        frontend::Renderer renderer(sdl, wholeFrames());
        renderer.draw(*scene.stage);
        SDL_RenderPresent(sdl);
        for (auto _ : state) {
            scene.stage->touch();
            renderer.draw(*scene.stage);
            SDL_RenderPresent(sdl);
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
void BM_ThousandPicturesInDummyWindow(benchmark::State& state) {
    windowFrames(state, "dummy");
}
void BM_ThousandPicturesInOffscreenWindow(benchmark::State& state) {
    windowFrames(state, "offscreen");
}
BENCHMARK(BM_ThousandPicturesInDummyWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandPicturesInOffscreenWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
