// Adverts and the timed ad break.
#include "game/services/adverts.hpp"

#include "engine/value.hpp"
#include "game/clock/clock.hpp"
#include "game/context/context.hpp"
#include "game/services/clients.hpp"
#include "game/services/settings.hpp"
#include "game/services/walkthrough.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"

#include <memory>

namespace game {

namespace {

using Align = engine::AdNetwork;

engine::Behaviour& main() {
    // Neither this nor clock() checks for null, so both objects must be in the context before a
    // method here uses them.
    return *context().main;
}
Clock& clock() {
    return *context().clock;
}

}  // namespace

void Adverts::init() {
    // The units are taken from the settings first. Without an ad client nothing is subscribed, and
    // the methods that need the client look it up again on each call.
    bannerUnit = settings().bannerUnit;
    fullScreenUnit = settings().fullScreenUnit;
    auto* n = adClient();
    if (!n) return;
    n->init(bannerUnit);
    subscribe<engine::AdNetwork::Event>(main(), *n, [this](const engine::AdNetwork::Event& e) {
        using K = engine::AdNetwork::Event::Kind;
        switch (e.kind) {
            case K::FailedToReceive:
                onFailedReceiveAd(e.reason, e.fullScreen);
                break;
            case K::Received:
                onReceiveAd(e.fullScreen, e.width, e.height);
                break;
            case K::ScreenPresented:
                onScreenPresented();
                break;
            case K::ScreenDismissed:
                onScreenDismissed();
                break;
            case K::LeftApp:
                onLeaveApplication();
                break;
        }
    });
}

void Adverts::removeBanner() {
    auto* n = adClient();
    if (!n) return;
    standardBannerUp = false;
    n->destroyBanner();
}

void Adverts::showSmartBanner() {
    auto* n = adClient();
    // A standing standard banner blocks the smart one until removeBanner clears standardBannerUp,
    // as a break does.
    if (!n || standardBannerUp) return;
    smartBannerAsked = true;
    removeBanner();
    n->showBanner(Align::BannerKind::Smart, Align::HAlign::Center, Align::VAlign::Bottom);
}

void Adverts::showAdBottomCenter() {
    auto* n = adClient();
    if (!n || smartBannerAsked) return;
    standardBannerUp = true;
    n->showBanner(Align::BannerKind::Standard, Align::HAlign::Center, Align::VAlign::Bottom);
}

bool Adverts::bannerCondition() const {
    return clock().inPlay && !clock().stopped();
}

bool Adverts::countdownCondition() const {
    return clock().inPlay && !clock().held() && !clock().gameOver;
}

void Adverts::showBannerIfAllowed() {
    if (bannerCondition()) showSmartBanner();
}

void Adverts::preloadFullScreenAd() {
    // A refused load is dropped: the next occasion asks again.
    if (auto* n = adClient()) n->loadFullScreen(fullScreenUnit, false);
}

void Adverts::showFullScreenAd() {
    if (auto* n = adClient()) n->loadFullScreen(fullScreenUnit, true);
}

void Adverts::showPendingFullScreenAd() {
    auto* n = adClient();
    // Starts no load of its own: without a ready advert the call does nothing.
    if (n && n->fullScreenReady()) n->showFullScreen();
}

void Adverts::requestVideoAd() {
    if (MyVar::networkLost) return;
    // The zone comes from the walkthrough object, which must exist by the time a video client is
    // there to be asked.
    if (auto* v = videoClient()) v->request(context().walkthrough->videoZone);
}

void Adverts::startBreakCountdown() {
    if (!clock().gameOver) {
        // Begins a full count, unlike startCountdown, which restarts only the timer and goes on
        // from the present breakCountdown.
        breakCountdown = kBreakEvery;
        startCountdown();
    } else {
        stopCountdown();
    }
}

void Adverts::stopCountdown() {
    main().scheduler().cancel(countdownTimer_);
    countdownTimer_ = 0;
}

void Adverts::startCountdown() {
    // The old timer goes first so that only one runs; two would take two off the count each tick.
    main().scheduler().cancel(countdownTimer_);
    countdownTimer_ =
        main().scheduler().setInterval(kClockTick, main().guarded([this] { countBreakSecond(); }));
}

void Adverts::countBreakSecond() {
    // A tick that does not count is lost; the count does not move.
    if (!countdownCondition()) return;
    // With breakCountdown at 1, this tick shows 0, refills the count to kBreakEvery, takes the
    // banner down and sends nMc to "adv". At 2 it shows 1 and returns below.
    breakCountdown -= 1;
    if (auto* t = main().clip().text("txt1")) t->setText(engine::formatNumber(breakCountdown));
    if (breakCountdown > 0) return;
    breakCountdown = kBreakEvery;
    removeBanner();
    if (auto* adBreak = context().hud("nMc")) adBreak->gotoAndStop("adv");
    // Restarting gives the new count a whole tick before its first step.
    startCountdown();
}

void Adverts::onFailedReceiveAd(const std::string&, bool fullScreen) {
    if (fullScreen) preloadFullScreenAd();
    if (bannerCondition()) showAdBottomCenter();
}

void Adverts::onReceiveAd(bool, double, double) {
    if (smartBannerAsked) standardBannerUp = false;
}

void Adverts::onScreenPresented() {
    // The start-up advert stands over the title, where nothing counts; one over a game holds
    // its clock until it is closed.
    if (clock().inPlay) clock().fullScreenAdvertUp = true;
}

void Adverts::onScreenDismissed() {
    // Cleared without asking inPlay: an advert over the title never set the flag, so this changes
    // nothing there.
    clock().fullScreenAdvertUp = false;
    preloadFullScreenAd();
}

void Adverts::onLeaveApplication() {}

AdBreak::AdBreak(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] { clip().stop(); });
    frame(3, [this] {
        clip().stop();
        if (Adverts* a = context().adverts) a->showAdBottomCenter();
    });
    frame(5, [this] { clip().stop(); });
}

BreakAnimation::BreakAnimation(engine::Clip& c) : Behaviour(c) {
    frame(kAdvertFrame, [this] {
        Adverts* a = context().adverts;
        if (a) {
            a->showFullScreenAd();
            // Only the timer restarts; countBreakSecond has already refilled the count by the time
            // it sends nMc to the break.
            a->startCountdown();
        }
        // Stands last and outside the check, so the break ends even without an Adverts object.
        if (auto* parent = clip().parent()) parent->gotoAndStop("ends");
    });
}

VideoBreakAnimation::VideoBreakAnimation(engine::Clip& c) : Behaviour(c) {
    frame(kRequestFrame, [] {
        if (Adverts* a = context().adverts) a->requestVideoAd();
    });
    frame(kEndFrame, [this] {
        // The break ends at this frame whether or not a video was requested or shown.
        if (auto* parent = clip().parent()) parent->gotoAndStop("ends");
    });
}

}  // namespace game
