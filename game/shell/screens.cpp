#include "game/shell/screens.hpp"

#include "engine/stage.hpp"
#include "game/shell/ads.hpp"
#include "game/shell/sound.hpp"

namespace game {

Intro::Intro(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        if (auto* a = Ads::current()) a->preloadInterstitialAd();
        after(kHold, [this] { clip().gotoAndPlay(2); });
        clip().addHandler(engine::PointerEvent::Press, "skipIntro", [this](auto&) { skip(); });
    });
    frame(kAdvertFrame, [this] { showAdvert(); });
    frame(kLastFrame, [this] { handOver(); });
}

void Intro::showAdvert() {
    if (advertShown_) return;
    advertShown_ = true;
    if (auto* a = Ads::current()) a->showPendingInterstitial();
}

void Intro::handOver() {
    clip().stop();
    if (auto* root = clip().root()) root->gotoAndStop("playpage");
}

// A skipped intro still brings the start-up advert it would have shown on the way.
void Intro::skip() {
    showAdvert();
    handOver();
}

PauseOverlay::PauseOverlay(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        if (auto* b = clip().child("pause_btn")) {
            b->setButtonMode(true);
            b->addHandler(engine::PointerEvent::Press, "pauseGame", [](auto&) {
                if (auto* a = Ads::current()) a->pauseGame();
            });
        }
        // The sound's switch: frame 1 sound on, frame 2 muted.
        if (auto* m = clip().clip("mute_btn")) {
            m->gotoAndStop(soundMuted() ? 2 : 1);
            m->setButtonMode(true);
            m->addHandler(engine::PointerEvent::Click, "muteFun", [](const engine::PointerInfo& e) {
                setSoundMuted(!soundMuted());
                if (auto* self = e.currentTarget->asClip()) self->gotoAndStop(soundMuted() ? 2 : 1);
            });
        }
    });
}

}  // namespace game
