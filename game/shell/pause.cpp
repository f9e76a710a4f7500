// The pause screen: the pause control and the overlay over the game.
#include "engine/stage.hpp"
#include "game/clock/clock.hpp"
#include "game/input/hint_mark.hpp"
#include "game/shell/ads.hpp"

namespace game {

void Ads::togglePause() {
    auto* overlay = hud("pauseBg");
    auto* button = hud("pause_btn");
    if (!clock().paused) {
        if (overlay) overlay->setVisible(true);
        // An old hint may name a step already taken.
        if (auto* hint = overlay ? overlay->text("hint_txt") : nullptr) hint->setText("");
        clock().paused = true;
        nudgeHint(false);  // the hint it offered is here
        hintToMark_.reset();
        hideHintMark(stage());
        adverts().removeBanner();
        if (button) button->gotoAndStop(2);
    } else {
        clock().paused = false;
        adverts().showSmartBanner();
        if (button) button->gotoAndStop(1);
        if (overlay) overlay->setVisible(false);
        if (hintToMark_) showHintMark(stage(), *hintToMark_);
        hintToMark_.reset();
    }
}

void Ads::nudgeHint(bool on) {
    auto* button = hud("pause_btn");
    if (auto* pulse = button ? button->clip("nudge") : nullptr) {
        pulse->setVisible(on);
        if (on) pulse->gotoAndPlay(1);
    }
}

}  // namespace game
