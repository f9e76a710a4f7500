#pragma once
// The main clip's screens that are clips of their own: the intro before the title and the pause
// overlay with its switches and the hints.
#include "engine/behaviour.hpp"
#include "game/context/tools.hpp"

#include <functional>
#include <memory>

namespace game {

// The intro on the start-up frame: rests 5 s on its first frame, plays, shows the start-up
// advert near its end and hands over to the title. A press on it skips to the title.
class Intro : public engine::Behaviour {
public:
    static constexpr int kAdvertFrame = 256;
    static constexpr int kLastFrame = 274;
    explicit Intro(engine::Clip& clip);

private:
    void showAdvert();
    void handOver();
    void skip();
    bool advertShown_ = false;
};

// The pause overlay: its own button resumes the game; the hint button (and the H key, which
// pauses first) tells the next step, one level deeper each time.
class PauseOverlay : public engine::Behaviour {
public:
    explicit PauseOverlay(engine::Clip& clip);
    void nextHint();
    // What the H key does (and the walkthrough offer's "Just a hint"): the game pauses, unless
    // it is paused already, and the pause screen tells the next hint. Nothing while no game is
    // in play or an animation holds the input.
    static void showHint();

private:
    // A two-frame switch of the overlay: frame 1 off, frame 2 on; a click turns it over.
    void wireSwitch(const char* name, const char* handler, std::function<bool()> get,
                    std::function<void(bool)> set);
    std::unique_ptr<HintTeller> hints_;  // made at the first hint
};

}  // namespace game
