#pragma once
// What must hold after every frame of play, whatever the player presses: the monkey player and
// `--check-invariants` runs check these. Each check reads the running game, compares it with
// what it read one frame before, and names what broke.
#include "engine/fakes.hpp"
#include "engine/scheduler.hpp"
#include "engine/stage.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

// The game as the checks see it after a frame.
struct Observation {
    engine::TimeMs now = 0;
    std::vector<int> bar;      // ids in the bar, first to last
    std::vector<int> offered;  // ids whose giving child is shown and waits for a click
    bool inputLocked = false;
    bool holding = false;    // the player holds an item in a drag (pointer down, or the keys)
    bool animating = false;  // a tween runs or a clip plays towards a frame it stops on
    // paused, frozen (the ad break, a hint), covered (an advert, the exit dialog) or in the
    // background
    bool clockHeld = false;
    bool playing = false;  // a game runs (its clock started)
    int seconds = 0;       // the game clock
    int score = 0;
    std::vector<int> consumed;  // items whose consuming use rule has applied
    std::vector<int> usedUp;    // items that serve several targets, every use made
    // The exit door is open, or something that leads on is still open: a use rule whose item
    // is in the bar or still to be found, a lock, or a pick-up.
    bool exitReachable = true;
};

// Reads the running game; `app` tells whether it is in the background.
Observation observe(engine::Stage& stage, const engine::FakeApplication& app);

class Invariants {
public:
    // Input may stay locked this long once nothing moves any more (an item the player holds
    // is no lock: the drag waits for the player's drop), and an item used on its last
    // target may stay in the bar this long while its use plays out.
    static constexpr engine::TimeMs kLongestLockMs = 10000;
    static constexpr engine::TimeMs kLongestLeaveMs = 10000;

    // Checks the frame against the frame before; returns what broke, empty when all holds.
    std::string check(const Observation& now);
    // The program was closed and started again: nothing carries over from the frame before.
    void restarted();

private:
    std::optional<Observation> last_;
    std::optional<engine::TimeMs> stillLockedSince_;
    std::map<int, engine::TimeMs> usedUpSince_;
};

}  // namespace game
