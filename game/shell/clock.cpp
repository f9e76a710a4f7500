#include "engine/stage.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"

namespace game {

std::string Ads::clockPart(int n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

void Ads::countPlaySecond() {
    // A second counts only while the player can play; a skipped second is lost.
    if (!inPlay || heldAway || paused || MyVar::networkLost || MyVar::walkthroughOfferUp) return;
    if (auto* adBreak = hud("nMc"); adBreak && adBreak->currentLabel() == "adv") return;
    ++playSeconds;
    clockMinutes = clockPart(playSeconds / 60);
    clockSeconds = clockPart(playSeconds % 60);
    score += kScorePerSecond;
    if (auto* t = clip().text("timer_txt")) t->setText(clockMinutes + ":" + clockSeconds);
}

void Ads::togglePause() {
    auto* overlay = hud("pauseBg");
    auto* button = hud("pause_btn");
    if (!paused) {
        if (overlay) overlay->setVisible(true);
        // An old hint may name a step already taken.
        if (auto* hint = overlay ? overlay->text("hint_txt") : nullptr) hint->setText("");
        paused = true;
        removeBanner();
        if (button) button->gotoAndStop(2);
    } else {
        paused = false;
        showSmartBanner();
        if (button) button->gotoAndStop(1);
        if (overlay) overlay->setVisible(false);
    }
}

}  // namespace game
