// The advert operations of the main clip and the timed ad break.
#include "game/services/adverts.hpp"

#include "engine/value.hpp"
#include "game/services/clients.hpp"
#include "game/services/settings.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"

#include <memory>

namespace game {

namespace {

constexpr int kBreakEvery = 600;  // counted seconds between two breaks

using Align = engine::AdNetwork;

}  // namespace

void Ads::initAdNetwork() {
    bta = settings().bannerUnit;
    ita = settings().fullScreenUnit;
    auto* n = adClient();
    if (!n) return;
    n->init(bta);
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

void Ads::destroyAd() {
    auto* n = adClient();
    if (!n) return;
    smartVis2 = false;
    n->destroyBanner();
}

void Ads::showSmartBanner() {
    auto* n = adClient();
    if (!n || smartVis2) return;
    smartVis1 = true;
    destroyAd();
    n->showBanner(Align::BannerKind::Smart, Align::HAlign::Center, Align::VAlign::Bottom);
}

void Ads::showAdBottomCenter() {
    auto* n = adClient();
    if (!n || smartVis1) return;
    smartVis2 = true;
    n->showBanner(Align::BannerKind::Standard, Align::HAlign::Center, Align::VAlign::Bottom);
}

bool Ads::bannerCondition() const {
    if (!gametimeStart || gametimePause || MyVar::networkLost || MyVar::walkthroughOfferUp)
        return false;
    auto* adBreak = hud("nMc");
    return !adBreak || adBreak->currentLabel() != "adv";
}

bool Ads::countdownCondition() const {
    return bannerCondition() && !timedeactive && !gameStatus;
}

void Ads::banner_new() {
    if (bannerCondition()) showSmartBanner();
}

void Ads::preloadInterstitialAd() {
    // A refused load is dropped: the next occasion asks again.
    if (auto* n = adClient()) n->loadFullScreen(ita, false);
}

void Ads::showInterstitialAd() {
    if (auto* n = adClient()) n->loadFullScreen(ita, true);
}

void Ads::showPendingInterstitial() {
    auto* n = adClient();
    if (n && n->fullScreenReady()) n->showFullScreen();
}

void Ads::requestVideoAd() {
    if (MyVar::networkLost) return;
    if (auto* v = videoClient()) v->request(android_video_zone);
}

void Ads::initAds() {
    if (!gameStatus) {
        timeCnt = kBreakEvery;
        startCountdown();
    } else {
        scheduler().cancel(tInt);
        tInt = 0;
    }
}

void Ads::startCountdown() {
    scheduler().cancel(tInt);
    tInt = scheduler().setInterval(1000, guarded([this] { timerFun(); }));
}

void Ads::timerFun() {
    // A tick that does not count is lost; the count does not move.
    if (!countdownCondition()) return;
    timeCnt -= 1;
    if (auto* t = clip().text("txt1")) t->setText(engine::formatNumber(timeCnt));
    if (timeCnt > 0) return;
    timeCnt = kBreakEvery;
    destroyAd();
    if (auto* adBreak = hud("nMc")) adBreak->gotoAndStop("adv");
    startCountdown();
}

void Ads::onFailedReceiveAd(const std::string&, bool fullScreen) {
    if (fullScreen) preloadInterstitialAd();
    if (bannerCondition()) showAdBottomCenter();
}

void Ads::onReceiveAd(bool, double, double) {
    if (smartVis1) smartVis2 = false;
}

void Ads::onScreenPresented() {}

void Ads::onScreenDismissed() {
    preloadInterstitialAd();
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
            a->showInterstitialAd();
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
