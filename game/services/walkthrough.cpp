// The walkthrough offer: a video advert first, then the walkthrough page in the browser.
#include "game/services/walkthrough.hpp"

#include "game/clock/clock.hpp"
#include "game/context/context.hpp"
#include "game/services/adverts.hpp"
#include "game/services/clients.hpp"
#include "game/services/links.hpp"
#include "game/services/rating.hpp"
#include "game/state/my_var.hpp"

#include <memory>

namespace game {

namespace {

void openWalkthrough() {
    if (Rating* r = context().rating) r->openPage(walkthroughPage(settings()), Caption::OpensVideo);
}

}  // namespace

// The offer closes and the game goes on.
void Walkthrough::closeOffer() {
    // The wait for the network's answer is left standing on purpose: answerAwaited_ outlives the
    // offer, so lateAnswer() can still recognise a reply to a request whose offer has gone.
    if (auto* w = context().hud("watch_vid")) w->setVisible(false);
    MyVar::walkthroughOfferUp = false;
    videoAsked_ = false;
}

// Watch sets answerAwaited_; if the player then declines, the offer flag drops, and the next
// filled or not-filled event gives true here and is dropped. The event after that finds the wait
// cleared, gives false and is handled normally.
bool Walkthrough::lateAnswer() {
    const bool late = answerAwaited_ && !MyVar::walkthroughOfferUp;
    answerAwaited_ = false;
    return late;
}

void Walkthrough::init() {
    videoAppId = settings().videoAppId;
    videoZone = settings().videoZoneId;
    auto* v = videoClient();
    if (!v) return;
    // Subscribed before configure(), so that an event raised during configuration already reaches
    // the handler.
    subscribe<engine::VideoAdNetwork::Event>(
        *context().main, *v,
        [this](const engine::VideoAdNetwork::Event& e) { handleVideoEvent(e); });
    configuredVideoApp = videoAppId;
    configuredVideoZone = videoZone;
    v->configure(configuredVideoApp, configuredVideoZone);
}

// The banner removed here returns on a decline, or after a hint that leaves the game unpaused.
void Walkthrough::offer() {
    if (auto* w = context().hud("watch_vid")) w->setVisible(true);
    MyVar::walkthroughOfferUp = true;
    if (platform().sound) platform().sound->stopAll();
    context().adverts->removeBanner();
}

// Yes is tested before No, and each flag is cleared as it is taken up, so that a later call does
// not act on an old press.
void Walkthrough::answer() {
    if (MyVar::walkthroughYesPressed) {
        MyVar::walkthroughYesPressed = false;
        if (videoClient() && !MyVar::walkthroughVideoClosed) {
            // The dialog stays open until the advert's events close it; watch pressed again
            // meanwhile asks for nothing more.
            if (!MyVar::networkLost && !videoAsked_) {
                // Both flags are set before the request, so an answer arriving from inside
                // request() already finds them.
                videoAsked_ = answerAwaited_ = true;
                videoClient()->request(videoZone);
            }
        } else if (MyVar::walkthroughVideoClosed) {
            // An advert was already watched to its close, so the page opens at once without
            // another.
            MyVar::walkthroughNoPressed = false;
            closeOffer();
            openWalkthrough();
        }
    } else if (MyVar::walkthroughNoPressed) {
        MyVar::walkthroughNoPressed = false;
        closeOffer();
        context().adverts->showBannerIfAllowed();
    }
}

void Walkthrough::justHint() {
    MyVar::walkthroughYesPressed = MyVar::walkthroughNoPressed = false;
    closeOffer();
    // The banner stays away while the pause screen shows the hint; should the game not pause
    // (an animation holds the input), play goes on as after a decline.
    if (const auto& show = context().showHint) show();
    if (Clock* clock = context().clock; clock && !clock->paused)
        context().adverts->showBannerIfAllowed();
}

// Shared by the offer's advert and the ad break's: walkthroughOfferUp tells which one an event is
// treated as belonging to.
void Walkthrough::handleVideoEvent(const engine::VideoAdNetwork::Event& e) {
    if (e.advert) {
        lastVideoZone = e.advert->zone;
        // Only an advert of the offer's own zone is kept for showing; lastVideoZone follows every
        // event.
        if (lastVideoZone == videoZone) videoAdvert = e.advert;
    } else {
        lastVideoZone = e.zone;
    }
    using K = engine::VideoAdNetwork::Event::Kind;
    switch (e.kind) {
        case K::RequestFilled:
            if (lateAnswer()) break;
            if (videoAdvert && videoClient()) videoClient()->show(*videoAdvert);
            break;
        case K::Opened:
            context().clock->videoAdvertUp = true;
            break;
        case K::Closed:
            context().clock->videoAdvertUp = false;
            if (MyVar::walkthroughOfferUp) {
                if (!MyVar::walkthroughVideoClosed) {
                    // From now on answer() skips the video. closeOffer() comes after the offer
                    // flag has been read, since it clears that flag.
                    MyVar::walkthroughVideoClosed = true;
                    MyVar::walkthroughNoPressed = false;
                    closeOffer();
                    openWalkthrough();
                }
            } else {
                context().adverts->showBannerIfAllowed();  // a video advert of the ad break
            }
            break;
        case K::RequestNotFilled:
            if (lateAnswer()) break;
            if (MyVar::walkthroughOfferUp) {
                // With no advert to be had the page opens anyway. walkthroughVideoClosed stays
                // unset, so the next offer asks for a video again.
                MyVar::walkthroughNoPressed = false;
                closeOffer();
                openWalkthrough();
            } else {
                // The ad break's video: its banner comes back only where one may stand, not
                // into a pause that began meanwhile.
                context().adverts->showBannerIfAllowed();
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
            // fn is captured by value because the parameters of wire are gone by the time of the
            // click.
            b->addHandler(engine::PointerEvent::Click, key,
                          [this, fn](const engine::PointerInfo&) { (this->*fn)(); });
        };
        wire("vid_Btn", "watchVideo", &WatchDialog::answerYes);
        wire("justHint_Btn", "showHint", &WatchDialog::answerHint);
        wire("vidNo_Btn", "declineVideo", &WatchDialog::answerNo);
    });
}

void WatchDialog::answerYes() {
    MyVar::walkthroughYesPressed = true;
    if (Walkthrough* w = context().walkthrough) w->answer();
}

// Sets no flag, unlike the other two answers: justHint() clears both and bypasses answer().
void WatchDialog::answerHint() {
    if (Walkthrough* w = context().walkthrough) w->justHint();
}

void WatchDialog::answerNo() {
    MyVar::walkthroughNoPressed = true;
    if (Walkthrough* w = context().walkthrough) w->answer();
}

}  // namespace game
