#pragma once
// The ad-break clip and its two break animations.
#include "engine/behaviour.hpp"

namespace game {

// `nMc`: rests on frame 1 until the first break; "adv" is the break, "ends" where it rests after.
class AdBreak : public engine::Behaviour {
public:
    explicit AdBreak(engine::Clip& clip);
};

// The break animation `ins` on "adv": near its end it asks for the full-screen advert,
// restarts the countdown and sends the break clip to "ends".
class BreakAnimation : public engine::Behaviour {
public:
    static constexpr int kAdvertFrame = 122;
    explicit BreakAnimation(engine::Clip& clip);
};

// The video break animation: asks for a video advert, then ends the break.
class VideoBreakAnimation : public engine::Behaviour {
public:
    static constexpr int kRequestFrame = 97;
    static constexpr int kEndFrame = 100;
    explicit VideoBreakAnimation(engine::Clip& clip);
};

}  // namespace game
