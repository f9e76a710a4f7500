// The rating prompt and the links to the maker's pages.
#include "game/services/rating.hpp"

#include "game/context/caption.hpp"
#include "game/context/context.hpp"
#include "game/services/clients.hpp"
#include "game/services/links.hpp"
#include "game/state/numbers.hpp"

#include <memory>

namespace game {

namespace {

// Shared by the link controls below; without a Rating in the context the press does nothing.
void open(const std::string& url, Caption what) {
    if (Rating* r = context().rating) r->openPage(url, what);
}

// Makes a press on the clip itself run fn.
void onPress(engine::Behaviour& b, const char* key, std::function<void()> fn) {
    auto& c = b.clip();
    c.setButtonMode(true);
    // Presses on the art inside the clip then count as presses on the clip itself.
    c.setMouseChildren(false);
    c.addHandler(engine::PointerEvent::Press, key, [fn](const engine::PointerInfo&) { fn(); });
}

}  // namespace

// Needs the main clip in the context, as both callbacks are guarded by it. With no supported
// client nothing is set up, yet openPage goes on working, since it needs only the browser.
void Rating::init() {
    auto* r = ratingClient();
    if (!r) return;
    r->create(settings().rating);
    // `this` is captured bare; the guard drops an invoke that arrives after the main clip has
    // gone.
    if (platform().app) platform().app->onInvoke(context().main->guarded([this] { onInvoke(); }));
    subscribe<engine::RatingService::Event>(*context().main, *r,
                                            [this](engine::RatingService::Event e) {
                                                using E = engine::RatingService::Event;
                                                switch (e) {
                                                    case E::Rated:
                                                        onDidRate();
                                                        break;
                                                    case E::Later:
                                                        onDeclinedToRate();
                                                        break;
                                                    case E::Never:
                                                        onWillNeverRate();
                                                        break;
                                                    case E::NotShownOffline:
                                                        onRateNotDisplayed();
                                                        break;
                                                    case E::Shown:
                                                        onRateDisplayed();
                                                        break;
                                                }
                                            });
}

void Rating::onInvoke() {
    if (auto* r = ratingClient()) r->launched();
}

// Not a mere question: a true answer is also recorded as an opening, so ask once for each page.
// The main clip must exist.
bool Rating::mayOpenOutside() {
    return outside_.pass(context().main->scheduler().now());
}

// The main clip is tested first, so a call without one does not use up the pace. A refused opening
// shows no caption either. The caption is handed over as a function, so its text can be composed
// again.
void Rating::openOutside(Caption what, std::function<void()> open) {
    if (!context().main || !mayOpenOutside()) return;
    showComposedCaption([what] { return captionText(what); }, false);
    context().main->after(kOutsidePageDelay, std::move(open));
}

void Rating::openRatingPage() {
    // Without a client the player is told at once that nothing opens, and the pace is not touched.
    if (!ratingClient()) return showCaption(Caption::NothingOpens);
    openOutside(Caption::OpensStore, [] {
        // Asked for again because this runs after the delay, when the client may no longer be the
        // one tested above.
        if (auto* r = ratingClient()) r->openRatingPage();
    });
}

// Returns before the caption when there is no browser, so no page is announced that cannot open.
// The address is copied into the callback, as the caller's string may be gone when the delay ends.
void Rating::openPage(const std::string& url, Caption what) {
    if (!platform().browser) return;
    openOutside(what, [url] {
        if (engine::Browser* browser = platform().browser) browser->open(url);
    });
}

// With a Rating the page takes openPage's route, with its caption, pace and delay, and reaches the
// platform's browser; browser_ serves only when there is none.
void AnnouncedBrowser::open(const std::string& url) {
    if (Rating* r = context().rating)
        r->openPage(url, Caption::OpensStore);
    else
        browser_.open(url);
}

// The game does not react to the player's answer: the service keeps its own account.
void Rating::onDidRate() {}
void Rating::onDeclinedToRate() {}
void Rating::onWillNeverRate() {}
void Rating::onRateNotDisplayed() {}
void Rating::onRateDisplayed() {}

MoreGamesLink::MoreGamesLink(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] { onPress(*this, "openMoreGames", [this] { openMoreGames(); }); });
}

// The address is built at the press, from the settings in force then.
void MoreGamesLink::openMoreGames() {
    open(developerPage(settings()), Caption::OpensStore);
}

PolicyLink::PolicyLink(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] { onPress(*this, "openPrivacyPolicy", [this] { openPrivacyPolicy(); }); });
}

void PolicyLink::openPrivacyPolicy() {
    open(privacyPage(settings()), Caption::OpensPolicy);
}

}  // namespace game
