#include "game/shell/screens.hpp"

#include "engine/stage.hpp"
#include "game/clock/clock.hpp"
#include "game/context/context.hpp"
#include "game/context/sound.hpp"
#include "game/context/tools.hpp"
#include "game/services/adverts.hpp"
#include "game/services/language.hpp"
#include "game/shell/ads.hpp"
#include "game/shell/screen_shape.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"

#include <algorithm>
#include <cstdint>

namespace game {

Intro::Intro(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        if (Adverts* adverts = context().adverts) adverts->preloadFullScreenAd();
        // The title is made while the intro stands still, the page after it once the intro
        // moves on and the first room by the advert, so that a player quick to press finds
        // them ready.
        if (auto* root = clip().root()) stage().foresee(*root, "playpage");
        after(kIntroHold, [this] {
            clip().gotoAndPlay(2);
            if (auto* root = clip().root()) stage().foresee(*root, "instrcutionpage");
        });
        clip().addHandler(engine::PointerEvent::Press, "skipIntro", [this](auto&) { skip(); });
    });
    frame(kAdvertFrame, [this] {
        if (auto* root = clip().root()) stage().foresee(*root, "main");
        showAdvert();
    });
    frame(kLastFrame, [this] { handOver(); });
}

void Intro::showAdvert() {
    if (advertShown_) return;
    advertShown_ = true;
    if (Adverts* adverts = context().adverts) adverts->showPendingFullScreenAd();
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
            b->addHandler(engine::PointerEvent::Press, "togglePause", [](auto&) {
                if (auto* a = Ads::current()) a->togglePause();
            });
        }
        // The sound's switch: frame 1 sound on, frame 2 muted.
        wireSwitch("mute_btn", "toggleSound", soundMuted, setSoundMuted);
        // The shape's switch: frame 1 the stage stretched over the screen, frame 2 kept.
        engine::Stage* s = &clip().stage();
        wireSwitch(
            "shape_btn", "toggleShape", [s] { return keepShape(*s); },
            [s](bool keep) { setKeepShape(*s, keep); });
        // The language's switch: each press the next language the art has a catalogue for.
        if (auto* b = clip().child("language_btn")) {
            b->setButtonMode(true);
            b->addHandler(engine::PointerEvent::Click, "nextLanguage", [this](auto&) {
                const auto all = languagesOf(stage().library().directory());
                auto at = std::find(all.begin(), all.end(), currentLanguage());
                const std::string next =
                    at == all.end() || at + 1 == all.end() ? all.front() : *(at + 1);
                useLanguage(stage().library(), next, true);
            });
        }
        if (auto* b = clip().child("hint_btn")) {
            b->setButtonMode(true);
            b->addHandler(engine::PointerEvent::Click, "nextHint", [this](auto&) { nextHint(); });
        }
        // The handler finds the overlay anew each time: the overlay may be gone by then.
        clip().stage().addKeyHandler("hint", [](const std::string& key) {
            if (key == "H" || key == "h") showHint();
        });
    });
}

void PauseOverlay::wireSwitch(const char* name, const char* handler, std::function<bool()> get,
                              std::function<void(bool)> set) {
    engine::Clip* button = clip().clip(name);
    if (!button) return;
    button->gotoAndStop(get() ? 2 : 1);
    button->setButtonMode(true);
    button->addHandler(engine::PointerEvent::Click, handler,
                       [get, set](const engine::PointerInfo& e) {
                           set(!get());
                           if (auto* self = e.currentTarget->asClip())
                               self->gotoAndStop(get() ? 2 : 1);
                       });
}

void PauseOverlay::showHint() {
    const Context& game = context();
    if (!game.clock || !game.clock->inPlay) return;
    engine::Clip* overlay = game.hud("pauseBg");
    auto* self = overlay ? overlay->behaviourAs<PauseOverlay>() : nullptr;
    if (!self) return;
    if (!game.clock->paused) {
        if (game.inputLocked()) return;  // as the pause control, which it presses
        if (Ads* a = Ads::current()) a->togglePause();
    }
    self->nextHint();
}

void PauseOverlay::nextHint() {
    engine::TextField* text = clip().text("hint_txt");
    if (!context().main || !text) return;
    if (!hints_ && tools().hints) hints_ = tools().hints();
    if (!hints_) return;
    text->setText(hints_->next(clip().stage().library()));
    if (Ads* a = Ads::current()) a->markAfterPause(hints_->pointsAt());
}

}  // namespace game
