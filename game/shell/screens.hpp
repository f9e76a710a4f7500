#pragma once
#include "engine/behaviour.hpp"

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

// The pause overlay: its own button resumes the game.
class PauseOverlay : public engine::Behaviour {
public:
    explicit PauseOverlay(engine::Clip& clip);
};

}  // namespace game
