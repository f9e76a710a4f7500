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

namespace app {

// What the monkey may do. Leaving a kind out lets a run go deep while a known break of that
// kind waits for its fix.
enum class MonkeyAction { Click, Drag, Stray, Network, Background, Restart, Rest, Keys };
const char* monkeyActionName(MonkeyAction a);

struct MonkeyOptions {
    std::uint64_t seed = 1;
    double minutes = 20;  // simulated
    std::set<MonkeyAction> without;
};

// Returns 0 when nothing broke, 1 after printing the break and its replay script on `out`.
int runMonkey(std::shared_ptr<engine::Library> library, const MonkeyOptions& options,
              std::ostream& out);

}  // namespace app
