#include "game/shell/screens.hpp"

#include "engine/stage.hpp"
#include "game/shell/ads.hpp"

namespace game {

Intro::Intro(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        if (auto* a = Ads::current()) a->preloadInterstitialAd();
        after(kHold, [this] { clip().gotoAndPlay(2); });
    });
    frame(kAdvertFrame, [] {
        if (auto* a = Ads::current()) a->showPendingInterstitial();
    });
    frame(kLastFrame, [this] {
        clip().stop();
        if (auto* root = clip().root()) root->gotoAndStop("playpage");
    });
}

PauseOverlay::PauseOverlay(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        if (auto* b = clip().child("pause_btn")) {
            b->setButtonMode(true);
            b->addHandler(engine::PointerEvent::Press, "pauseGame", [](auto&) {
                if (auto* a = Ads::current()) a->pauseGame();
            });
        }
    });
}

}  // namespace game
