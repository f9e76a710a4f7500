// The snow component's frame (its update and the drawing of the whole stage) against a plain
// SDL2 loop written for the comparison: the same flake textures at the same positions, moved by
// the same rules, drawn with the same kind of renderer (software, into an 800 x 480 surface in
// memory). Both at 1,024 flakes and at the most flakes each holds at 60 frames a second.
#include "engine/fakes.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "frontend/picture_decoder.hpp"
#include "frontend/screenshot.hpp"
#include "game/effects/snow_effect.hpp"
#include "game/game.hpp"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using game::SnowEffect;
using nlohmann::json;

constexpr int kWidth = 800, kHeight = 480;
constexpr double kFrameBudgetMs = 1000.0 / 60;

std::string artPicture(const std::string& name) {
    std::ifstream in(std::string(SIXROOMS_SOURCE_DIR) + "/art/pictures/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The title screen's snow, alone on the stage, with `flakes` flakes in all.
struct SnowStage : engine::FakeDevices {
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    engine::FieldRegistry fields;
    frontend::SystemPictureDecoder svg;  // the samples drawn as the game draws them
    std::unique_ptr<engine::Stage> stage;
    int ticks = 0;

    explicit SnowStage(int flakes) {
        json settings = {{"numOfFlakes", flakes - 32},
                         {"flakeSamples", {"effects/flake_crystal.svg", "effects/flake_round.svg"}},
                         {"wind", 0.3},
                         {"gravity", 0.5}};
        json lib = {
            {"root", "Root"},
            {"stage", {{"width", kWidth}, {"height", kHeight}, {"frameRate", 30}}},
            {"pictures",
             {{"effects/flake_crystal.svg", artPicture("effects/flake_crystal.svg")},
              {"effects/flake_round.svg", artPicture("effects/flake_round.svg")}}},
            {"clips",
             {{"Root",
               {{"items", {{{"name", "snow"}, {"clip", "SnowEffect"}, {"settings", settings}}}}}},
              {"SnowEffect", json::object()}}}};
        engine::Platform platform = this->platform();
        platform.decoder = &svg;
        game::install(registry, fields, platform);
        stage = std::make_unique<engine::Stage>(engine::Library::fromJson(lib.dump()), registry,
                                                scheduler);
        stage->addFrameHandler("count", [this] { ++ticks; });
        stage->start();
    }
    SnowEffect& snow() { return *stage->root().clip("snow")->behaviourAs<SnowEffect>(); }
    void frame() {
        for (int target = ticks + 1; ticks < target;) scheduler.advanceTo(scheduler.nextDue());
    }
};

// One frame of the component: its update, then the stage drawn and flushed into the surface.
struct ComponentLoop {
    SnowStage scene;
    // Drawn whole each frame, as the bare loop draws it.
    frontend::OffscreenCanvas canvas{kWidth, kHeight, [] {
                                         frontend::RendererOptions o;
                                         o.redrawChangesOnly = false;
                                         return o;
                                     }()};
    explicit ComponentLoop(int flakes) : scene(flakes) { canvas.draw(*scene.stage); }
    void frame() {
        scene.frame();
        canvas.draw(*scene.stage);
    }
    std::size_t drawn() const { return canvas.renderer()->stats().drawnLastFrame; }
};

// The same frame written straight against SDL: arrays of positions, one texture per layer and
// shape, the component's rules of motion, one copy per flake.
struct RawLoop {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    struct Flake {
        float x, y, speed;
        SDL_Texture* texture;
        int w, h;
    };
    std::vector<Flake> layers[SnowEffect::kLayers];
    std::vector<SDL_Texture*> textures;
    double wind, gravity;
    int toggle = 0;

    explicit RawLoop(int flakes) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        // The component's own flakes: its pictures, positions and speeds after its first frame.
        SnowStage scene(flakes);
        scene.frame();
        SnowEffect& snow = scene.snow();
        wind = snow.wind();
        gravity = snow.gravity();
        for (int d = 0; d < SnowEffect::kLayers; ++d) {
            std::vector<SDL_Texture*> perShape;
            for (int s = 0; s < snow.shapeCount(); ++s) {
                const engine::Bitmap& b = *snow.flakePicture(d, s).bitmap;
                // The software renderer blends straight alpha: un-premultiply, as the game's
                // renderer does on upload.
                std::vector<std::uint32_t> px(b.data(), b.data() + b.width() * b.height());
                for (auto& p : px) {
                    std::uint32_t a = p >> 24;
                    if (a == 0 || a == 255) continue;
                    auto un = [a](std::uint32_t c) {
                        return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
                    };
                    p = a << 24 | un((p >> 16) & 0xff) << 16 | un((p >> 8) & 0xff) << 8 |
                        un(p & 0xff);
                }
                SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STATIC, b.width(), b.height());
                SDL_UpdateTexture(t, nullptr, px.data(), b.width() * 4);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                perShape.push_back(t);
                textures.push_back(t);
            }
            for (int i = 0; i < snow.flakesPerLayer(); ++i) {
                auto* f = snow.layerGroup(d)->childAt(static_cast<std::size_t>(i));
                int s = i % snow.shapeCount();
                const engine::Bitmap& b = *snow.flakePicture(d, s).bitmap;
                layers[d].push_back({static_cast<float>(f->x()), static_cast<float>(f->y()),
                                     static_cast<float>(snow.flakeSpeed(d, i)), perShape[s],
                                     b.width(), b.height()});
            }
        }
    }
    ~RawLoop() {
        for (auto* t : textures) SDL_DestroyTexture(t);
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    void frame() {
        toggle ^= 1;
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (int d = 0; d < SnowEffect::kLayers; ++d) {
            int steps = d < 8 ? 1 : (toggle ? 2 : 0);
            float f = static_cast<float>(SnowEffect::sizeFactor(d));
            for (Flake& k : layers[d]) {
                if (steps) {
                    k.x += (k.speed + f * static_cast<float>(wind)) * steps;
                    k.y += f * static_cast<float>(gravity) * steps;
                    if (k.y > kHeight) k.y = -16;
                    if (k.x > kWidth)
                        k.x = -16;
                    else if (k.x < -16)
                        k.x = kWidth;
                }
                SDL_Rect r{static_cast<int>(std::lround(k.x)), static_cast<int>(std::lround(k.y)),
                           k.w, k.h};
                SDL_RenderCopy(sdl, k.texture, nullptr, &r);
            }
        }
        SDL_RenderPresent(sdl);
    }
};

template <class Loop>
double frameMs(int flakes, int frames = 40) {
    Loop loop(flakes);
    for (int i = 0; i < 5; ++i) loop.frame();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) loop.frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count() /
           frames;
}

// The most flakes (a multiple of 32, one more in each layer) whose frame fits in 1/60 s.
template <class Loop>
int mostFlakesAt60() {
    int lo = 32, hi = 1024;
    while (frameMs<Loop>(hi) <= kFrameBudgetMs && hi < (1 << 20)) lo = hi, hi *= 2;
    while (hi - lo > 32) {
        int mid = (lo + hi) / 2 / 32 * 32;
        (frameMs<Loop>(mid) <= kFrameBudgetMs ? lo : hi) = mid;
    }
    return lo;
}

template <class Loop>
void frames(benchmark::State& state) {
    int flakes = static_cast<int>(state.range(0));
    Loop loop(flakes);
    for (int i = 0; i < 5; ++i) loop.frame();
    for (auto _ : state) loop.frame();
    state.counters["flakes"] = flakes;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int component = mostFlakesAt60<ComponentLoop>();
    int raw = mostFlakesAt60<RawLoop>();
    std::printf("most flakes at 60 frames a second: component %d, plain SDL loop %d\n", component,
                raw);
    benchmark::RegisterBenchmark("BM_SnowComponentFrame", frames<ComponentLoop>)
        ->Arg(1024)
        ->Arg(component)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SnowRawSdlFrame", frames<RawLoop>)
        ->Arg(1024)
        ->Arg(raw)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
