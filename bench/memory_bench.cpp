// The game's memory in the window, as a player's phone would count it: the resident set of the
// whole program. Run it on a display (the resize is made from outside with xdotool):
//
//     taskset -c 0,1 xvfb-run -a -s "-screen 0 800x480x24" ./build/bench/memory_bench
//
// (SIXROOMS_BINARY=PATH measures another build of the program the same way.)
// - the most it was resident through the whole game's script at 800 x 480;
// - resident in a room, after the window was made 4000 x 4000 and then 800 x 480 again,
//   against before;
// - standing in a room without input: resident at the start and the end, and the slope over
//   ten minutes (the stand is two minutes by default; BM_StandingInARoom/600 stands ten).
#include "bench/process.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A data folder and scripts of its own for each run, gone with it.
struct Folder {
    fs::path dir = fs::temp_directory_path() / ("sixrooms-memory-" + std::to_string(getpid()));
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The title, a new game, the first room; "standing" printed; then `ms` of standing still.
    std::string stand(long ms) const {
        fs::path p = dir / ("stand-" + std::to_string(ms) + ".run");
        std::ofstream(p) << "wait 5000\nwaitfor root.label \"playpage\" 15000\nclick play_btn\n"
                            "click next_btns\nexpect root.label \"main\"\nclick Right_btn\n"
                            "wait 300\nexpect root.label \"f1\"\nprint standing\nwait "
                         << ms << "\n";
        return p.string();
    }
};

bool onDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("needs a display: run under xvfb-run");
    return false;
}

// The game's window, found by its process.
void resize(pid_t pid, int w, int h) {
    std::string cmd = "xdotool windowsize \"$(xdotool search --pid " + std::to_string(pid) +
                      " | head -n 1)\" " + std::to_string(w) + " " + std::to_string(h) +
                      " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "memory_bench: %s failed\n", cmd.c_str());
}

// The whole game by its script, in the window at 800 x 480 (no adverts: the house advert at
// start-up would stand over the title the script clicks).
void BM_WholeGamePeakInTheWindow(benchmark::State& state) {
    if (!onDisplay(state)) return;
    for (auto _ : state) {
        Folder folder;
        bench::Run run =
            bench::spawn({bench::gameBinary(), "--no-adverts", "--script",
                          std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts/game_whole.run"});
        if (!run.ok) return state.SkipWithError(("the game failed: " + run.out).c_str());
        state.counters["peak_MiB"] = run.peakMiB;
    }
}
BENCHMARK(BM_WholeGamePeakInTheWindow)->Iterations(1)->Unit(benchmark::kSecond);

// In a room: resident after 10 s there, then the window made 4000 x 4000 for 8 s (drawn at
// that size), then 800 x 480 again; resident 15 s later.
void BM_ResizeToLargeAndBack(benchmark::State& state) {
    if (!onDisplay(state)) return;
    for (auto _ : state) {
        Folder folder;
        double standing = -1, before = 0, large = 0, after = 0;
        int step = 0;
        bench::Run run =
            bench::spawn({bench::gameBinary(), "--no-adverts", "--script", folder.stand(40000)},
                         [&](pid_t pid, double ms, const std::string& out) {
                             if (standing < 0) {
                                 if (out.find("standing") != std::string::npos) standing = ms;
                                 return;
                             }
                             double at = ms - standing;
                             if (step == 0 && at > 10000) {
                                 before = bench::statusMiB(pid, "VmRSS:");
                                 resize(pid, 4000, 4000);
                                 ++step;
                             } else if (step == 1) {
                                 large = std::max(large, bench::statusMiB(pid, "VmRSS:"));
                                 if (at > 18000) {
                                     resize(pid, 800, 480);
                                     ++step;
                                 }
                             } else if (step == 2 && at > 33000) {
                                 after = bench::statusMiB(pid, "VmRSS:");
                                 ++step;
                             }
                         });
        if (!run.ok || step != 3)
            return state.SkipWithError(("the game failed: " + run.out).c_str());
        state.counters["before_MiB"] = before;
        state.counters["large_MiB"] = large;
        state.counters["after_MiB"] = after;
        state.counters["after_over_before"] = after / before;
    }
}
BENCHMARK(BM_ResizeToLargeAndBack)->Iterations(1)->Unit(benchmark::kSecond);

// Standing in the first room for the argument's seconds without input: resident 10 s after
// arriving (the room's pictures, hit shapes and the hints' map made) and at the end of the
// stand, the slope taken to ten minutes.
void BM_StandingInARoom(benchmark::State& state) {
    if (!onDisplay(state)) return;
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        Folder folder;
        double standing = -1, first = 0, last = 0;
        bench::Run run =
            bench::spawn({bench::gameBinary(), "--no-adverts", "--script",
                          folder.stand(static_cast<long>((seconds + 10) * 1000))},
                         [&](pid_t pid, double ms, const std::string& out) {
                             if (standing < 0) {
                                 if (out.find("standing") != std::string::npos) standing = ms;
                                 return;
                             }
                             // Read while the game stands: not once its script has ended
                             // and it is closing, giving its memory back.
                             double at = ms - standing;
                             if (at > (seconds + 9) * 1000) return;
                             if (double now = bench::statusMiB(pid, "VmRSS:"); now > 0) {
                                 if (at < 10000) first = now;
                                 last = now;
                             }
                         });
        if (!run.ok || !(first > 0))
            return state.SkipWithError(("the game failed: " + run.out).c_str());
        state.counters["start_MiB"] = first;
        state.counters["end_MiB"] = last;
        state.counters["growth_KiB"] = (last - first) * 1024;
        state.counters["per_10_minutes_KiB"] = (last - first) * 1024 * 600 / seconds;
    }
}
BENCHMARK(BM_StandingInARoom)->Arg(120)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
