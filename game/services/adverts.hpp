#pragma once
// Adverts and the ad break: the banner under the game, the full-screen advert, and the break
// that comes every 600 counted seconds of play; with the ad-break clip and its two animations.
#include "engine/behaviour.hpp"
#include "engine/scheduler.hpp"

#include <string>

namespace game {

class Adverts {
public:
    std::string bannerUnit, fullScreenUnit;
    bool smartBannerAsked = false;
    bool standardBannerUp = false;
    // Counted seconds to the next break (`Ads.timeCnt`, saved).
    double breakCountdown = 0;

    void init();
    void removeBanner();
    void showSmartBanner();
    void showAdBottomCenter();
    void showBannerIfAllowed();
    void preloadFullScreenAd();
    void showFullScreenAd();
    void showPendingFullScreenAd();
    void requestVideoAd();
    // A new game's countdown from the full 600 s; none once the game is over.
    void startBreakCountdown();
    // Starts the countdown's interval anew (one runs at a time): a new game, a continued game
    // (with the saved breakCountdown) and both ends of a break.
    void startCountdown();
    void stopCountdown();
    // One counted second; at 0 the break starts and the countdown begins again.
    void countBreakSecond();
    bool bannerCondition() const;
    bool countdownCondition() const;
    void onFailedReceiveAd(const std::string& reason, bool fullScreen);
    void onReceiveAd(bool fullScreen, double width, double height);
    void onScreenPresented();
    void onScreenDismissed();
    void onLeaveApplication();

private:
    engine::Scheduler::Handle countdownTimer_ = 0;
};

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
