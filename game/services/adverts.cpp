// The advert operations of the main clip and the timed ad break.
#include "game/services/adverts.hpp"

#include "engine/value.hpp"
#include "game/services/clients.hpp"
#include "game/services/settings.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"

#include <memory>

namespace game {

namespace {

using Align = engine::AdNetwork;

}  // namespace

void Ads::initAdverts() {
    bannerUnit = settings().bannerUnit;
    fullScreenUnit = settings().fullScreenUnit;
    auto* n = adClient();
    if (!n) return;
    n->init(bannerUnit);
    subscribe<engine::AdNetwork::Event>(*this, *n, [this](const engine::AdNetwork::Event& e) {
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

void Ads::removeBanner() {
    auto* n = adClient();
    if (!n) return;
    standardBannerUp = false;
    n->destroyBanner();
}

void Ads::showSmartBanner() {
    auto* n = adClient();
    if (!n || standardBannerUp) return;
    smartBannerAsked = true;
    removeBanner();
    n->showBanner(Align::BannerKind::Smart, Align::HAlign::Center, Align::VAlign::Bottom);
}

void Ads::showAdBottomCenter() {
    auto* n = adClient();
    if (!n || smartBannerAsked) return;
    standardBannerUp = true;
    n->showBanner(Align::BannerKind::Standard, Align::HAlign::Center, Align::VAlign::Bottom);
}

bool Ads::bannerCondition() const {
    if (!clock().inPlay || clock().paused || MyVar::networkLost || MyVar::walkthroughOfferUp)
        return false;
    auto* adBreak = hud("nMc");
    return !adBreak || adBreak->currentLabel() != "adv";
}

bool Ads::countdownCondition() const {
    return bannerCondition() && !clock().heldAway && !clock().gameOver;
}

void Ads::showBannerIfAllowed() {
    if (bannerCondition()) showSmartBanner();
}

void Ads::preloadFullScreenAd() {
    // A refused load is dropped: the next occasion asks again.
    if (auto* n = adClient()) n->loadFullScreen(fullScreenUnit, false);
}

void Ads::showFullScreenAd() {
    if (auto* n = adClient()) n->loadFullScreen(fullScreenUnit, true);
}

void Ads::showPendingFullScreenAd() {
    auto* n = adClient();
    if (n && n->fullScreenReady()) n->showFullScreen();
}

void Ads::requestVideoAd() {
    if (MyVar::networkLost) return;
    if (auto* v = videoClient()) v->request(videoZone);
}

void Ads::startBreakCountdown() {
    if (!clock().gameOver) {
        breakCountdown = kBreakEvery;
        startCountdown();
    } else {
        scheduler().cancel(countdownTimer);
        countdownTimer = 0;
    }
}

void Ads::startCountdown() {
    scheduler().cancel(countdownTimer);
    countdownTimer = scheduler().setInterval(kClockTick, guarded([this] { countBreakSecond(); }));
}

void Ads::countBreakSecond() {
    // A tick that does not count is lost; the count does not move.
    if (!countdownCondition()) return;
    breakCountdown -= 1;
    if (auto* t = clip().text("txt1")) t->setText(engine::formatNumber(breakCountdown));
    if (breakCountdown > 0) return;
    breakCountdown = kBreakEvery;
    removeBanner();
    if (auto* adBreak = hud("nMc")) adBreak->gotoAndStop("adv");
    startCountdown();
}

void Ads::onFailedReceiveAd(const std::string&, bool fullScreen) {
    if (fullScreen) preloadFullScreenAd();
    if (bannerCondition()) showAdBottomCenter();
}

void Ads::onReceiveAd(bool, double, double) {
    if (smartBannerAsked) standardBannerUp = false;
}

void Ads::onScreenPresented() {}

void Ads::onScreenDismissed() {
    preloadFullScreenAd();
}

void Ads::onLeaveApplication() {}

AdBreak::AdBreak(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] { clip().stop(); });
    frame(3, [this] {
        clip().stop();
        if (auto* a = Ads::current()) a->showAdBottomCenter();
    });
    frame(5, [this] { clip().stop(); });
}

BreakAnimation::BreakAnimation(engine::Clip& c) : Behaviour(c) {
    frame(kAdvertFrame, [this] {
        auto* a = Ads::current();
        if (a) {
            a->showFullScreenAd();
            a->startCountdown();
        }
        if (auto* parent = clip().parent()) parent->gotoAndStop("ends");
    });
}

VideoBreakAnimation::VideoBreakAnimation(engine::Clip& c) : Behaviour(c) {
    frame(kRequestFrame, [] {
        if (auto* a = Ads::current()) a->requestVideoAd();
    });
    frame(kEndFrame, [this] {
        if (auto* parent = clip().parent()) parent->gotoAndStop("ends");
    });
}

}  // namespace game
