// The engine set against bare SDL2 (bench/raw_sdl.hpp, bench/raw_first_frame.cpp) drawing the
// same textures at the same places with the same renderer, each pair measured in one run:
// frames of 1,000 and 10,000 pictures, start-up to the first frame, resident memory once the
// title is up; and the whole game's script headless, in simulated seconds a wall second.
#include "bench/game_fixture.hpp"
#include "bench/icon_scene.hpp"
#include "bench/raw_sdl.hpp"
#include "engine/automation.hpp"
#include "engine/fakes.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "frontend/renderer.hpp"
#include "game/game.hpp"
#include "game/state/my_var.hpp"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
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

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// --- Frames of N pictures ---------------------------------------------------------------

// Both draw into the same software renderer on a surface in memory; copies are flushed
// inside the timing, so the blits are counted, not just queued.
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
            raw::drawFrame(sdl, sprites);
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

struct Run {
    bool ok = false;
    std::string out;
    double firstFrameMs = -1;  // from the spawn to "first frame" arriving on its output
    double peakMiB = 0;        // the most it was resident, as last read while it ran
};

// The peak resident set of a running process (VmHWM), or 0 once it is gone.
double peakResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

Run spawn(const std::vector<std::string>& args) {
    Run run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    // Read the output as it comes, and the memory every 20 ms meanwhile.
    pollfd pfd{fds[0], POLLIN, 0};
    char buf[256];
    for (;;) {
        int ready = poll(&pfd, 1, 20);
        if (double m = peakResidentMiB(pid); m > 0) run.peakMiB = m;
        if (ready <= 0) continue;
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        run.out.append(buf, static_cast<std::size_t>(n));
        if (run.firstFrameMs < 0 && run.out.find("first frame ") != std::string::npos)
            run.firstFrameMs = msSince(start);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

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
        script << "waitfor root.label \"playpage\" 15000\nwait 500\n";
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
        Run e = spawn({SIXROOMS_BINARY, "--first-frame-exit"});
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

// The program kept running until its title is up (about five seconds of intro) and half a
// second more, against the bare program drawing the title's pictures and staying as long;
// the most either was resident.
void BM_ResidentAfterTitlePair(benchmark::State& state) {
    static Screens screens;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto data = std::filesystem::path(screens.title).parent_path() / "data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    double engineMiB = 0, rawMiB = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        Run e = spawn({SIXROOMS_BINARY, "--script", screens.titleScript()});
        Run r = spawn({RAW_FIRST_FRAME, screens.title, "500"});
        if (!e.ok) return state.SkipWithError(("game: " + e.out).c_str());
        if (!r.ok) return state.SkipWithError(("bare: " + r.out).c_str());
        engineMiB = std::max(engineMiB, e.peakMiB);
        rawMiB = std::max(rawMiB, r.peakMiB);
        state.SetIterationTime(msSince(start) / 1000);
    }
    state.counters["engine_MiB"] = engineMiB;
    state.counters["raw_MiB"] = rawMiB;
    state.counters["ratio"] = engineMiB / rawMiB;
}
BENCHMARK(BM_ResidentAfterTitlePair)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
