// The walkthrough offer: a video advert first, then the walkthrough page in the browser.
#include "game/services/walkthrough.hpp"

#include "game/services/clients.hpp"
#include "game/services/links.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"

#include <memory>

namespace game {

namespace {

void openWalkthrough() {
    if (platform().browser) platform().browser->open(walkthroughPage(settings()));
}

}  // namespace

void Ads::initVideoAds() {
    android_app_id = settings().videoAppId;
    android_video_zone = settings().videoZoneId;
    auto* v = videoClient();
    if (!v) return;
    subscribe<engine::VideoAdNetwork::Event>(
        *this, *v, [this](const engine::VideoAdNetwork::Event& e) { handleInterstitialEvent(e); });
    cur_app_id = android_app_id;
    cur_video_zone = android_video_zone;
    v->configure(cur_app_id, cur_video_zone);
}

void Ads::walk_fun() {
    if (auto* w = hud("watch_vid")) w->setVisible(true);
    MyVar::walkthroughOfferUp = true;
    if (platform().sound) platform().sound->stopAll();
    destroyAd();
}

namespace {
// The offer closes and the game goes on.
void closeOffer(Ads& a) {
    if (auto* w = a.hud("watch_vid")) w->setVisible(false);
    MyVar::walkthroughOfferUp = false;
}
}  // namespace

void Ads::playVideo() {
    if (MyVar::walkthroughYesPressed) {
        MyVar::walkthroughYesPressed = false;
        if (videoClient() && !MyVar::walkthroughVideoClosed) {
            // The dialog stays open until the advert's events close it.
            if (!MyVar::networkLost) videoClient()->request(android_video_zone);
        } else if (MyVar::walkthroughVideoClosed) {
            MyVar::walkthroughNoPressed = false;
            closeOffer(*this);
            openWalkthrough();
        }
    } else if (MyVar::walkthroughNoPressed) {
        MyVar::walkthroughNoPressed = false;
        closeOffer(*this);
        banner_new();
    }
}

void Ads::handleInterstitialEvent(const engine::VideoAdNetwork::Event& e) {
    if (e.advert) {
        zoneStr = e.advert->zone;
        if (zoneStr == android_video_zone) interstitialVideoAd = e.advert;
    } else {
        zoneStr = e.zone;
    }
    using K = engine::VideoAdNetwork::Event::Kind;
    switch (e.kind) {
        case K::RequestFilled:
            if (interstitialVideoAd && videoClient()) videoClient()->show(*interstitialVideoAd);
            break;
        case K::Closed:
            if (MyVar::walkthroughOfferUp) {
                if (!MyVar::walkthroughVideoClosed) {
                    MyVar::walkthroughVideoClosed = true;
                    MyVar::walkthroughNoPressed = false;
                    closeOffer(*this);
                    openWalkthrough();
                }
            } else {
                banner_new();  // a video advert of the ad break
            }
            break;
        case K::RequestNotFilled:
            if (MyVar::walkthroughOfferUp) {
                MyVar::walkthroughNoPressed = false;
                closeOffer(*this);
                openWalkthrough();
            } else {
                showSmartBanner();
            }
            break;
        default:
            break;
    }
}

WatchDialog::WatchDialog(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        auto wire = [this](const char* name, const char* key, void (WatchDialog::*fn)()) {
            auto* b = clip().child(name);
            if (!b) return;
            b->setButtonMode(true);
            b->addHandler(engine::PointerEvent::Click, key,
                          [this, fn](const engine::PointerInfo&) { (this->*fn)(); });
        };
        wire("vid_Btn", "videocall_Fun", &WatchDialog::videocall_Fun);
        wire("vidNo_Btn", "videoNo_Fun", &WatchDialog::videoNo_Fun);
    });
}

void WatchDialog::videocall_Fun() {
    MyVar::walkthroughYesPressed = true;
    if (auto* a = Ads::current()) a->playVideo();
}

void WatchDialog::videoNo_Fun() {
    MyVar::walkthroughNoPressed = true;
    if (auto* a = Ads::current()) a->playVideo();
}

}  // namespace game
