// Drawing costs: a full stage of 1,000 pictures, in memory and in a window, and the real
// program's time from start to its first frame on screen.
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "frontend/renderer.hpp"
#include "frontend/screenshot.hpp"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern char** environ;

namespace {

using nlohmann::json;

std::string icon(const std::string& fill) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'>"
           "<circle cx='12' cy='13' r='10' fill='#000' fill-opacity='0.25'/>"
           "<circle cx='12' cy='12' r='10' fill='" +
           fill + "' stroke='#2a2230' stroke-width='2'/></svg>";
}

// 1,000 outlined icons in four colours over a full-stage ground, as a busy room would be.
struct Scene {
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    std::shared_ptr<engine::Library> library;
    std::unique_ptr<engine::Stage> stage;

    Scene() {
        json pictures = {{"ground.svg",
                          "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='480'><rect "
                          "width='800' height='480' fill='#efe2c4'/></svg>"}};
        const char* fills[] = {"#c8553d", "#3f8f8b", "#d9a441", "#7c9cc4"};
        for (int i = 0; i < 4; ++i) pictures["icon" + std::to_string(i) + ".svg"] = icon(fills[i]);
        json items = json::array({{{"picture", "ground.svg"}}});
        for (int i = 0; i < 1000; ++i)
            items.push_back({{"picture", "icon" + std::to_string(i % 4) + ".svg"},
                             {"x", (i % 40) * 20 - 2},
                             {"y", (i / 40) * 19 - 2}});
        json lib = {{"root", "Main"},
                    {"stage", {{"width", 800}, {"height", 480}, {"frameRate", 30}}},
                    {"pictures", pictures},
                    {"clips", {{"Main", {{"items", items}}}}}};
        library = engine::Library::fromJson(lib.dump());
        stage = std::make_unique<engine::Stage>(library, registry, scheduler);
        stage->start();
    }
};

// A frame of the software renderer into memory, pictures already rasterised.
void BM_ThousandPicturesInMemory(benchmark::State& state) {
    Scene scene;
    frontend::OffscreenCanvas canvas(800, 480);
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
        frontend::Renderer renderer(sdl);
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

// The real program with the game's art, from being started to its first frame on screen (the
// dummy video driver: no display needed). The time measured is the whole run as seen from
// here; "reported_ms" is the program's own figure from its start.
void BM_StartToFirstFrame(benchmark::State& state) {
    double reported = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) return state.SkipWithError("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const char* argv[] = {SIXROOMS_BINARY, "--first-frame-exit", nullptr};
        auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int spawned = posix_spawn(&pid, SIXROOMS_BINARY, &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            return state.SkipWithError("cannot start " SIXROOMS_BINARY);
        }
        std::string out;
        char buf[256];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        auto end = std::chrono::steady_clock::now();
        auto at = out.find("first frame ");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
            return state.SkipWithError(("no first frame reported: " + out).c_str());
        reported += std::atof(out.c_str() + at + 12);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["reported_ms"] =
        benchmark::Counter(reported, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
