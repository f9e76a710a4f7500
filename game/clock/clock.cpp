/*
 * Runs the one-second tick that counts play time and score while nothing holds the game, and
 * watches for a quiet spell in which to offer a hint. start() puts countPlaySecond() on the main
 * clip's scheduler; each counted tick redraws the time through show(), then lets watchProgress()
 * compare the progress with its last copy. stop() cancels the tick.
 */
#include "game/clock/clock.hpp"

#include "engine/behaviour.hpp"
#include "game/context/context.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"

namespace game {

std::string Clock::clockPart(int n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

void Clock::resetGame() {
    playSeconds = 0;
    score = 0;
    clockMinutes = "0";
    clockSeconds = "0";
}

void Clock::start() {
    engine::Behaviour* main = context().main;
    if (!main) return;
    show();
    quietSeconds = 0;
    hintOffered = false;
    seen_ = MyVar::state;
    timer_ =
        main->scheduler().setInterval(kClockTick, main->guarded([this] { countPlaySecond(); }));
}

void Clock::stop() {
    if (engine::Behaviour* main = context().main) main->scheduler().cancel(timer_);
    timer_ = 0;
}

bool Clock::stopped() const {
    return paused || MyVar::networkLost || MyVar::walkthroughOfferUp || context().adBreakOn();
}

bool Clock::held() const {
    return stopped() || heldAway || fullScreenAdvertUp || videoAdvertUp ||
           context().exitDialogOpen();
}

void Clock::countPlaySecond() {
    if (!inPlay || held()) return;
    ++playSeconds;
    // 65 seconds show as "01:05". Minutes are not carried into hours, so 3600 seconds show as
    // "60:00".
    clockMinutes = clockPart(playSeconds / 60);
    clockSeconds = clockPart(playSeconds % 60);
    score += kScorePerSecond;
    show();
    watchProgress();
}

void Clock::watchProgress() {
    if (!sameProgress(seen_, MyVar::state)) {
        seen_ = MyVar::state;
        quietSeconds = 0;
        if (hintOffered && offerHint) offerHint(false);
        return;
    }
    // hintOffered stays set when the game moves on, so the offer is not repeated until start()
    // clears it.
    if (++quietSeconds < kHintOfferAfter || hintOffered) return;
    hintOffered = true;
    if (offerHint) offerHint(true);
}

void Clock::show() const {
    if (engine::Behaviour* main = context().main)
        if (auto* t = main->clip().text("timer_txt")) t->setText(clockMinutes + ":" + clockSeconds);
}

}  // namespace game
