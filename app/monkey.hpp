#pragma once
// The monkey player: plays the game headless for a stretch of simulated time, choosing at
// random among what is shown and takes the pointer, and checks the game's invariants after
// every step of the clock. A break is shrunk to the fewest steps that still break it and
// printed as a script for `--headless --check-invariants --script`.
#include "engine/library.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>

namespace app {

// What the monkey may do. Leaving a kind out lets a run go deep while a known break of that
// kind waits for its fix.
enum class MonkeyAction { Click, Drag, Stray, Network, Background, Restart, Kill, Rest, Keys };
const char* monkeyActionName(MonkeyAction a);

struct MonkeyOptions {
    std::uint64_t seed = 1;
    double minutes = 20;  // simulated; on the road, the most a seed may take
    std::set<MonkeyAction> without;
    // Walk the solver's road to the end screen, with detours, instead of playing at random.
    bool road = false;
    std::uint64_t seeds = 1;  // seeds run one after another, from `seed` on
    // Where to write the steps played as a script (the last seed's), ending in the state's
    // hash: a run that went wrong without breaking anything can be replayed too.
    std::string writeRun;
};

// Returns 0 when nothing broke (and on the road, every seed reached the end screen), 1 after
// printing each break and its replay script on `out`.
int runMonkey(std::shared_ptr<engine::Library> library, const MonkeyOptions& options,
              std::ostream& out);

}  // namespace app
