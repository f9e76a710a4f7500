#pragma once
#include "engine/behaviour.hpp"
#include "game/graph/hints.hpp"

#include <vector>

namespace game {

// The intro on the start-up frame: rests 5 s on its first frame, plays, shows the start-up
// advert near its end and hands over to the title. A press on it skips to the title.
class Intro : public engine::Behaviour {
public:
    static constexpr engine::TimeMs kHold = 5000;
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

private:
    graph::HintLevels levels_;
    // The road last found and the states along it: while the player follows it, the next
    // hint needs no new search.
    std::vector<graph::Step> road_;
    std::vector<graph::State> along_;
};

}  // namespace game
