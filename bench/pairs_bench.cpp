// The engine set against bare SDL2 (bench/raw_sdl.hpp, bench/raw_first_frame.cpp) drawing the
// same textures at the same places with the same renderer, each pair measured in one run:
// frames of 1,000 and 10,000 pictures, start-up to the first frame, resident memory once the
// title is up; and the whole game's script headless, in simulated seconds a wall second.
#include "bench/game_fixture.hpp"
#include "bench/icon_scene.hpp"
#include "bench/process.hpp"
#include "bench/raw_sdl.hpp"
#include "engine/automation.hpp"
#include "engine/fakes.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "frontend/renderer.hpp"
#include "game/game.hpp"
#include "game/state/my_var.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::msSince;

// --- Frames of N pictures ---------------------------------------------------------------

// Both draw into the same software renderer on a surface in memory; copies are flushed
// inside the timing, so the blits are counted, not just queued. The engine side redraws the
// whole stage each frame (an opaque 800 x 480 ground, then the icons, alpha-blended); it
// clears nothing, since the ground covers every pixel. The bare side copies the same textures
// to the same places, and does not clear either: both do the same work, pixel for pixel.
void BM_DrawPair(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    bench::IconScene scene(count);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!sdl) return state.SkipWithError(SDL_GetError());
    double engineMs = 0, rawMs = 0;
    {
        // Drawn whole each time, as the bare program draws it: unchanged, the renderer would
        // repaint nothing.
        frontend::RendererOptions whole;
        whole.redrawChangesOnly = false;
        frontend::Renderer engineDraw(sdl, whole);
        engineDraw.draw(*scene.stage);
        std::vector<SDL_Texture*> icons;
        for (int i = 0; i < 4; ++i)
            icons.push_back(raw::rasterise(sdl, bench::icon(bench::iconFill(i)), 24, 24, 24, 24));
        SDL_Texture* ground = raw::rasterise(sdl, bench::kGround, 800, 480, 800, 480);
        // A program drawing by hand knows its ground is opaque and copies it without blending,
        // as the engine finds out for itself.
        SDL_SetTextureBlendMode(ground, SDL_BLENDMODE_NONE);
        std::vector<raw::Sprite> sprites{{ground, {0, 0, 800, 480}, 255}};
        for (int i = 0; i < count; ++i)
            sprites.push_back({icons[i % 4], {bench::iconX(i), bench::iconY(i), 24, 24}, 255});
        for (auto _ : state) {
            auto t0 = Clock::now();
            scene.stage->touch();
            engineDraw.draw(*scene.stage);
            SDL_RenderFlush(sdl);
            double e = msSince(t0);
            auto t1 = Clock::now();
            raw::drawFrame(sdl, sprites, /*clear=*/false);
            SDL_RenderFlush(sdl);
            double r = msSince(t1);
            engineMs += e;
            rawMs += r;
            state.SetIterationTime(e / 1000);
        }
        if (engineDraw.stats().drawnLastFrame != sprites.size())
            state.SkipWithError("the engine drew another number of pictures");
        for (auto* t : icons) SDL_DestroyTexture(t);
        SDL_DestroyTexture(ground);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    auto n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["ratio"] = engineMs / rawMs;
}
BENCHMARK(BM_DrawPair)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- The game, headless ---------------------------------------------------------------

// The whole game by its script, in one process, as `sixrooms --headless` runs it.
void BM_WholeGameHeadless(benchmark::State& state) {
    bench::art();  // loaded once, as the program does before it starts
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        bench::Game g;
        std::string failed = bench::playWholeGame(g, [&](engine::TimeMs ms) {
            g.scheduler.advanceBy(ms);
            g.pictures.deliver();
        });
        if (!failed.empty()) return state.SkipWithError(("the script failed: " + failed).c_str());
        wall += msSince(start) / 1000;
        simulated += static_cast<double>(g.scheduler.now()) / 1000;
    }
    state.counters["simulated_s"] = simulated / static_cast<double>(state.iterations());
    state.counters["simulated_s_per_wall_s"] = simulated / wall;
}
BENCHMARK(BM_WholeGameHeadless)->Iterations(3)->Unit(benchmark::kMillisecond);

// --- Start-up and memory: the program against the bare one ------------------------------

using bench::Run;
using bench::spawn;

// What the engine puts on screen, as lines for raw_first_frame: each visible picture's file,
// its document size, its place in pixels and its alpha. Masks and texts are left out.
void drawList(const engine::DisplayObject& o, const engine::Transform& parent, double alpha,
              std::ostream& out) {
    if (!o.visible()) return;
    double a = alpha * std::min(1.0, o.alpha());
    if (!(a > 0)) return;
    engine::Transform t = parent.then(o.transform());
    if (const engine::Clip* c = o.asClip()) {
        for (const auto& child : c->children()) drawList(*child, t, a, out);
    } else if (o.kind() == engine::DisplayObject::Kind::Picture) {
        const auto& asset = static_cast<const engine::Picture&>(o).asset();
        if (asset.file.empty() || !(asset.width > 0 && asset.height > 0)) return;
        engine::Rect r = t.apply(engine::Rect{0, 0, asset.width, asset.height});
        long x0 = std::lround(r.x), y0 = std::lround(r.y);
        long x1 = std::lround(r.right()), y1 = std::lround(r.bottom());
        if (x1 <= x0 || y1 <= y0 || x1 <= 0 || y1 <= 0 || x0 >= 800 || y0 >= 480) return;
        out << asset.file.string() << ' ' << asset.width << ' ' << asset.height << ' ' << x0 << ' '
            << y0 << ' ' << x1 - x0 << ' ' << y1 - y0 << ' '
            << std::lround(std::clamp(a, 0.0, 1.0) * 255) << '\n';
    }
}

// The game's first frame, and its title, as draw lists in files, in a folder that goes with
// the run (the games' data folders too).
struct Screens {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sixrooms-pairs-" + std::to_string(getpid()));
    std::string first, title;
    Screens() {
        std::filesystem::create_directories(dir);
        first = (dir / "first.list").string();
        title = (dir / "title.list").string();
        bench::Game g;
        {
            std::ofstream f(first);
            drawList(g.stage->root(), {}, 1, f);
        }
        for (int i = 0; i < 300 && g.stage->root().currentLabel() != "playpage"; ++i)
            g.scheduler.advanceBy(100);
        std::ofstream f(title);
        drawList(g.stage->root(), {}, 1, f);
        std::ofstream script(dir / "title.run");
        script << "waitfor root.label \"playpage\" 30000\nprint title\nwait 1000\n";
    }
    ~Screens() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string titleScript() const { return (dir / "title.run").string(); }
};

// Both run under the display-less video driver, on the software renderer. The time is from
// being started to the first frame's line on their output. The game starts as on a machine it
// never ran on, whose first frame is the one the bare program draws: a player's saved launches
// would put the rating prompt over it from the third start on.
void BM_StartToFirstFramePair(benchmark::State& state) {
    static Screens screens;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto data = std::filesystem::path(screens.first).parent_path() / "first-data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    double engineMs = 0, rawMs = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        Run e = spawn({bench::gameBinary(), "--first-frame-exit"});
        Run r = spawn({RAW_FIRST_FRAME, screens.first});
        if (!e.ok || e.firstFrameMs < 0) return state.SkipWithError(("game: " + e.out).c_str());
        if (!r.ok || r.firstFrameMs < 0) return state.SkipWithError(("bare: " + r.out).c_str());
        engineMs += e.firstFrameMs, rawMs += r.firstFrameMs;
        state.SetIterationTime(e.firstFrameMs / 1000);
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["ratio"] = engineMs / rawMs;
}
BENCHMARK(BM_StartToFirstFramePair)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Resident at the same moment on both sides, with the same work on screen: the title, half a
// second after it was drawn. The game plays its intro first (about fourteen seconds, from the
// start to the title), without adverts so that nothing stands over the title; it prints
// "title" once the title is its screen, and its resident set is read 500 ms later. The bare
// program rasterises the title's pictures, draws them, prints "first frame" and stays up a
// second; its resident set is read 500 ms after that line. Each side's peak is shown too.
void BM_ResidentAtTheTitlePair(benchmark::State& state) {
    static Screens screens;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto data = std::filesystem::path(screens.title).parent_path() / "data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    double engineMiB = 0, rawMiB = 0, enginePeak = 0, rawPeak = 0;
    // The resident set 500 ms after `line` first showed on the output.
    auto residentAfter = [](const char* line, double& out) {
        return [line, &out, seen = -1.0](pid_t pid, double ms, const std::string& text) mutable {
            if (seen < 0 && text.find(line) != std::string::npos) seen = ms;
            if (seen >= 0 && out == 0 && ms - seen >= 500) out = bench::statusMiB(pid, "VmRSS:");
        };
    };
    for (auto _ : state) {
        auto start = Clock::now();
        double e = 0, r = 0;
        Run game = spawn({bench::gameBinary(), "--no-adverts", "--script", screens.titleScript()},
                         residentAfter("title", e));
        Run bare = spawn({RAW_FIRST_FRAME, screens.title, "1000"}, residentAfter("first frame", r));
        if (!game.ok || !(e > 0)) return state.SkipWithError(("game: " + game.out).c_str());
        if (!bare.ok || !(r > 0)) return state.SkipWithError(("bare: " + bare.out).c_str());
        engineMiB = std::max(engineMiB, e);
        rawMiB = std::max(rawMiB, r);
        enginePeak = std::max(enginePeak, game.peakMiB);
        rawPeak = std::max(rawPeak, bare.peakMiB);
        state.SetIterationTime(msSince(start) / 1000);
    }
    state.counters["engine_MiB"] = engineMiB;
    state.counters["raw_MiB"] = rawMiB;
    state.counters["ratio"] = engineMiB / rawMiB;
    state.counters["engine_peak_MiB"] = enginePeak;
    state.counters["raw_peak_MiB"] = rawPeak;
}
BENCHMARK(BM_ResidentAtTheTitlePair)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
