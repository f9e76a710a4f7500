/*
 * Shows house adverts and a rating prompt as clips laid over the stage, and tells the game what
 * became of them through events. A banner, full-screen or video request takes the next advert in
 * turn and loads its picture; the loader's callback then builds the clip, or keeps the picture
 * until the game asks to show it. The rating prompt instead decides from a saved account of days
 * and launches. Callbacks left with the loader or the clock hold only weak references, while click
 * handlers hold a plain `this`, so the destructors take the clips off the stage.
 */
#include "frontend/house_ads.hpp"

#include "engine/catalogue.hpp"

#include "engine/library.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace frontend {
namespace {

using engine::Clip;
using engine::PointerEvent;

constexpr engine::TimeMs kFailurePause = 5000;
constexpr double kStageW = 800, kStageH = 480, kBannerH = 28, kBannerW = 320;

// A clip of the art laid over the whole game, above everything the timeline places.
std::shared_ptr<Clip> overlay(engine::Stage& stage, const char* cls, const char* name) {
    // Null is an ordinary result here, when the art lacks the class or the stage has not started,
    // so callers test for it before they touch the clip.
    const engine::ClipClass* c = stage.library().find(cls);
    if (!c || !stage.started()) return nullptr;
    auto clip = Clip::create(stage, *c, name);
    stage.root().addChild(clip);
    clip->runPendingActions();
    return clip;
}

// Does nothing for a null clip, so callers need not know whether one is showing. The pointer is
// cleared as well, because a non-null one is what marks an advert or prompt as being on screen.
void drop(std::shared_ptr<Clip>& c) {
    if (c && c->parent()) c->parent()->removeChild(c.get());
    c.reset();
}

// Places the picture inside the box, as large as it fits, centred; below the named children
// that must stay on top of it.
void placeFitted(Clip& into, const std::shared_ptr<engine::PictureAsset>& asset, double x, double y,
                 double w, double h, std::initializer_list<const char*> above = {}) {
    // The smaller ratio keeps the whole picture inside the box. A 640 by 100 picture in a 320 by
    // 28 box gets min(0.5, 0.28) = 0.28, so it is 179.2 wide and starts 70.4 from the box's left
    // edge.
    double s = std::min(w / asset->width, h / asset->height);
    auto pic = std::make_shared<engine::Picture>(into.stage(), "advert", asset);
    pic->setScale(s);
    pic->setPosition(x + (w - asset->width * s) / 2, y + (h - asset->height * s) / 2);
    into.addChild(pic);
    // Raised in the order given, so the last name ends up topmost; names the clip lacks are
    // skipped.
    for (const char* name : above)
        if (auto* c = into.child(name)) into.raiseToTop(c);
}

// Looks at the object and then up through its parents, so a press on something nested inside a
// button still counts as a press on the button.
bool within(const engine::DisplayObject* o, const std::string& name) {
    for (; o; o = o->parent())
        if (o->name() == name) return true;
    return false;
}

// One active interface is enough; with no interfaces listed the answer is offline.
bool online(const engine::Network& n) {
    for (const auto& i : n.interfaces())
        if (i.active) return true;
    return false;
}

using Loaded = std::function<void(std::shared_ptr<engine::PictureAsset>, const std::string& error)>;

// Runs fn at the next turn of the clock, unless its owner has gone by then: events that a call
// causes arrive after the call, as a network's would.
template <class T>
void nextTurn(engine::Stage& stage, const std::shared_ptr<T>& owner, std::function<void(T&)> fn) {
    std::weak_ptr<T> self = owner;
    stage.scheduler().setTimeout(0, [self, fn] {
        if (auto me = self.lock()) fn(*me);
    });
}

// Loads an advert's picture; `done` gets it, or why there is none, unless the owner has gone.
template <class T>
void loadPicture(const HouseServices& s, const std::shared_ptr<T>& owner,
                 const std::string& address, Loaded done) {
    // The loader may answer after the owner has gone. The weak pointer is tested first, which is
    // what lets `done` use a plain `this` of the owner.
    std::weak_ptr<T> self = owner;
    s.pictures.load(address, [self, address, done](const engine::LoadedPicture& r) {
        if (self.expired()) return;
        std::string error = r.error;
        std::shared_ptr<engine::PictureAsset> asset;
        // A null asset is how `done` knows of a failure, whether the loading failed or the bytes
        // did not make a picture.
        if (r.ok) asset = engine::pictureFromBytes(address, r.bytes, error);
        done(asset, error);
    });
}

template <class E>
void emitAll(const std::vector<std::function<void(const E&)>>& hs, const E& e) {
    // Handlers are called from a copy because one of them may register another, and growing the
    // list while walking it would invalidate the iteration.
    auto copy = hs;
    for (auto& h : copy) h(e);
}

}  // namespace

// ---------------------------------------------------------------- banners and full screen

struct HouseAdNetwork::Impl : std::enable_shared_from_this<Impl> {
    // Holds references, so the stage, loader, browser and network must outlive this object.
    HouseServices s;
    std::vector<HouseAd> banners, fullScreen;
    std::vector<std::function<void(const Event&)>> handlers;
    std::shared_ptr<Clip> banner, screen;
    // Number of the latest banner request. A loading picture remembers its own number and is
    // dropped if this has moved on.
    int bannerRequest = 0;
    std::size_t nextBanner = 0, nextScreen = 0;
    bool loading = false;
    // A full-screen picture loaded but not yet shown, with its link; null means there is nothing
    // to show.
    std::shared_ptr<engine::PictureAsset> ready;
    std::string readyLink;

    Impl(HouseServices sv, std::vector<HouseAd> b, std::vector<HouseAd> f)
        : s(sv), banners(std::move(b)), fullScreen(std::move(f)) {}

    static Event event(Event::Kind k, bool full = false) {
        Event e;
        e.kind = k;
        e.fullScreen = full;
        return e;
    }
    void emit(const Event& e) { emitAll(handlers, e); }
    // A failure is told after a pause, as a network's time-out would be: the game asks again
    // at once on a failure, and a picture that can never load must not make that a busy loop.
    void failed(bool full, std::string reason) {
        Event e = event(Event::Kind::FailedToReceive, full);
        e.reason = std::move(reason);
        // The pause may outlast the network, so the timer holds it weakly and the event is then
        // simply not told.
        std::weak_ptr<Impl> self = shared_from_this();
        s.stage.scheduler().setTimeout(kFailurePause, [self, e] {
            if (auto me = self.lock()) me->emit(e);
        });
    }
    void post(Event e) {
        nextTurn<Impl>(s.stage, shared_from_this(), [e](Impl& me) { me.emit(e); });
    }
    void follow(const std::string& link) {
        s.browser.open(link);
        emit(event(Event::Kind::LeftApp));
    }

    void load(
        const HouseAd& ad,
        std::function<void(std::shared_ptr<engine::PictureAsset>, const std::string& error)> done) {
        std::weak_ptr<Impl> self = shared_from_this();
        s.pictures.load(ad.picture, [self, ad, done](const engine::LoadedPicture& r) {
            // Locked for the whole callback, not just tested: `done` emits events through a plain
            // `this`, and a handler that destroys the network must not free it halfway.
            auto me = self.lock();
            if (!me) return;
            std::string error = r.error;
            std::shared_ptr<engine::PictureAsset> asset;
            if (r.ok) asset = engine::pictureFromBytes(ad.picture, r.bytes, error);
            done(asset, error);
        });
    }

    void showBanner(BannerKind kind) {
        // The old banner goes at once, before the new picture is loaded, so the strip is empty in
        // between and stays empty if the load fails.
        dropBanner();
        int request = ++bannerRequest;
        // Tested before the turn is taken, since the remainder by an empty list's size would be
        // undefined.
        if (banners.empty()) return failed(false, "no house banner in the settings");
        // Takes the adverts in rotation: with three of them, successive requests use 0, 1, 2 and 0
        // again. A failed load has used up its turn, so the next request tries another.
        const HouseAd ad = banners[nextBanner++ % banners.size()];
        load(ad, [this, kind, request, ad](std::shared_ptr<engine::PictureAsset> asset,
                                           const std::string& error) {
            // If request 1 is still loading when destroyBanner raises the count to 2, its picture
            // finds 1 != 2 and is discarded without an event.
            if (request != bannerRequest) return;  // destroyed or replaced meanwhile
            if (!asset) return failed(false, error);
            bool smart = kind == BannerKind::Smart;
            banner =
                overlay(s.stage, smart ? "HouseBannerSmart" : "HouseBannerStandard", "houseBanner");
            if (!banner) return failed(false, "the art has no banner strip");
            // The standard strip is 328 wide and stands at x = (800 - 328) / 2 = 236, with the
            // picture's box 4 inside it. The smart one is 800 wide at x = 0 with the box 240
            // inside. Either way the box begins at stage x 240, and the top is at 480 - 28 = 452.
            double w = smart ? kStageW : kBannerW + 8;
            banner->setPosition((kStageW - w) / 2, kStageH - kBannerH);
            placeFitted(*banner, asset, (w - kBannerW) / 2, 0, kBannerW, kBannerH, {"badge"});
            std::string link = ad.link;
            banner->setButtonMode(true);
            banner->addHandler(PointerEvent::Click, "follow",
                               [this, link](const engine::PointerInfo&) { follow(link); });
            Event e = event(Event::Kind::Received);
            e.width = w;
            e.height = kBannerH;
            emit(e);
        });
    }
    void dropBanner() { drop(banner); }

    bool loadScreen(bool showWhenLoaded) {
        // False means only that nothing was started, because an advert is loading or on screen. An
        // empty list still returns true, and its failure comes later as an event, like that of a
        // picture that would not load.
        if (loading || screen) return false;
        if (fullScreen.empty()) {
            failed(true, "no house advert in the settings");
            return true;
        }
        loading = true;
        const HouseAd ad = fullScreen[nextScreen++ % fullScreen.size()];
        load(ad, [this, showWhenLoaded, ad](std::shared_ptr<engine::PictureAsset> asset,
                                            const std::string& error) {
            // Cleared before any event goes out, so a handler that asks for another advert is not
            // turned away.
            loading = false;
            if (!asset) return failed(true, error);
            ready = asset;
            readyLink = ad.link;
            Event e = event(Event::Kind::Received, true);
            e.width = asset->width;
            e.height = asset->height;
            emit(e);
            // Received is told first. If a handler has already shown the advert, this call finds a
            // screen up and does nothing.
            if (showWhenLoaded) showScreen();
        });
        return true;
    }

    void showScreen() {
        if (!ready || screen) return;
        screen = overlay(s.stage, "HouseFullScreen", "houseAdvert");
        if (!screen) return;
        // The picture is used up by showing it, so fullScreenReady turns false and each further
        // showing needs a new load. This comes after the overlay is made: if the art has no such
        // clip, the picture stays ready.
        auto asset = std::move(ready);
        ready.reset();
        placeFitted(*screen, asset, 158, 88, 480, 300, {"badge", "closeBtn"});
        std::string link = readyLink;
        if (auto* close = screen->child("closeBtn")) close->setButtonMode(true);
        // The advert holds the whole screen: a click on its close button dismisses it, one on
        // the picture follows it, anything else is swallowed.
        screen->addHandler(PointerEvent::Click, "advert",
                           [this, link](const engine::PointerInfo& p) {
                               if (within(p.target, "closeBtn")) {
                                   drop(screen);
                                   emit(event(Event::Kind::ScreenDismissed));
                                   return;
                               }
                               auto* pic = screen->child("advert");
                               // Judged by the pointer's place on the stage against the picture's
                               // bounds, so the margins around a fitted picture do not open the
                               // link.
                               if (pic && pic->stageBounds().contains(p.stageX, p.stageY))
                                   follow(link);
                           });
        // Told on the next turn, so the game hears of it after its call to show has returned.
        // Clicks come from the player and are told at once.
        post(event(Event::Kind::ScreenPresented));
    }
};

HouseAdNetwork::HouseAdNetwork(HouseServices services, std::vector<HouseAd> banners,
                               std::vector<HouseAd> fullScreen)
    : impl_(std::make_shared<Impl>(services, std::move(banners), std::move(fullScreen))) {}
HouseAdNetwork::~HouseAdNetwork() {
    // The clips' click handlers point at the Impl, so they must leave the stage before it is
    // freed.
    impl_->dropBanner();
    drop(impl_->screen);
}
void HouseAdNetwork::init(const std::string&) {}
void HouseAdNetwork::showBanner(BannerKind kind, HAlign, VAlign) {
    // Ours stand at the bottom centre, the only place the game asks for.
    impl_->showBanner(kind);
}
void HouseAdNetwork::destroyBanner() {
    // Dropping the clip is not enough: a picture still loading would put a banner up afterwards.
    // Raising the number makes that load stale.
    ++impl_->bannerRequest;
    impl_->dropBanner();
}
bool HouseAdNetwork::loadFullScreen(const std::string&, bool showWhenLoaded) {
    return impl_->loadScreen(showWhenLoaded);
}
bool HouseAdNetwork::fullScreenReady() const {
    return impl_->ready != nullptr;
}
void HouseAdNetwork::showFullScreen() {
    impl_->showScreen();
}
void HouseAdNetwork::onEvent(std::function<void(const Event&)> handler) {
    impl_->handlers.push_back(std::move(handler));
}

// ---------------------------------------------------------------- video adverts

struct HouseVideoAds::Impl : std::enable_shared_from_this<Impl> {
    HouseServices s;
    std::vector<HouseAd> videos;
    std::vector<std::function<void(const Event&)>> handlers;
    std::string zone;
    std::size_t next = 0;
    // Counts the adverts filled so far and gives each its id, "house-video-1", "house-video-2" and
    // so on, so ids do not repeat within a run.
    int served = 0;
    // Pictures of filled requests by advert id, each waiting to be shown once. Several can wait
    // together, and one that is never shown stays until this object goes.
    std::map<std::string, std::shared_ptr<engine::PictureAsset>> filled;
    std::shared_ptr<Clip> shown;
    Advert shownAdvert;

    Impl(HouseServices sv, std::vector<HouseAd> v) : s(sv), videos(std::move(v)) {}

    void emit(const Event& e) { emitAll(handlers, e); }
    void post(Event e) {
        nextTurn<Impl>(s.stage, shared_from_this(), [e](Impl& me) { me.emit(e); });
    }
    void notFilled(const std::string& z) {
        Event e;
        e.kind = Event::Kind::RequestNotFilled;
        e.zone = z;
        post(e);
    }

    void request(const std::string& z) {
        // Refused without trying the loader if the zone is not the configured one, there are no
        // videos, or the network is down. The refusal is posted, so it arrives after this call
        // returns.
        if (z != zone || videos.empty() || !online(s.network)) return notFilled(z);
        const HouseAd ad = videos[next++ % videos.size()];
        loadPicture<Impl>(
            s, shared_from_this(), ad.picture,
            [this, z](std::shared_ptr<engine::PictureAsset> asset, const std::string& error) {
                if (!asset) {
                    std::fprintf(stderr, "sixrooms: house video advert: %s\n", error.c_str());
                    return notFilled(z);
                }
                Advert a{"house-video-" + std::to_string(++served), z};
                filled[a.id] = asset;
                Event e;
                e.kind = Event::Kind::RequestFilled;
                e.advert = a;
                emit(e);
            });
    }

    void show(const Advert& a) {
        auto it = filled.find(a.id);
        // An unknown or already shown id, or a video already on screen, is ignored without any
        // event.
        if (it == filled.end() || shown) return;
        auto asset = it->second;
        filled.erase(it);
        shown = overlay(s.stage, "HouseVideoAd", "houseVideo");
        if (!shown) return;
        // Kept because the close event, sent much later from the click handler, must name the same
        // advert.
        shownAdvert = a;
        placeFitted(*shown, asset, 160, 105, 480, 270, {"sweep", "badge"});
        // The sweep is a layer of the art: the poster goes under it.
        shown->setChildIndex(shown->child("advert"), 1);
        shown->addHandler(PointerEvent::Click, "video", [this](const engine::PointerInfo& p) {
            // Only the close button acts. A video advert opens no link, unlike the full-screen
            // one, and other clicks on it have no effect.
            if (!within(p.target, "closeBtn")) return;
            // Taken down before the event, so a handler can show the next video straight away.
            drop(shown);
            Event e;
            e.kind = Event::Kind::Closed;
            e.advert = shownAdvert;
            emit(e);
        });
        Event e;
        e.kind = Event::Kind::Opened;
        e.advert = a;
        post(e);
    }
};

HouseVideoAds::HouseVideoAds(HouseServices services, std::vector<HouseAd> videos)
    : impl_(std::make_shared<Impl>(services, std::move(videos))) {}
HouseVideoAds::~HouseVideoAds() {
    drop(impl_->shown);
}
void HouseVideoAds::configure(const std::string&, const std::string& zoneId) {
    impl_->zone = zoneId;
}
void HouseVideoAds::request(const std::string& zoneId) {
    impl_->request(zoneId);
}
void HouseVideoAds::show(const Advert& advert) {
    impl_->show(advert);
}
void HouseVideoAds::onEvent(std::function<void(const Event&)> handler) {
    impl_->handlers.push_back(std::move(handler));
}

// ---------------------------------------------------------------- rating prompt

struct HouseRating::Impl : std::enable_shared_from_this<Impl> {
    HouseServices s;
    std::filesystem::path file;
    std::string page;
    std::function<long()> today;
    std::vector<std::function<void(Event)>> handlers;
    // Empty until `create` is called; until then launches are neither counted nor saved.
    std::optional<Prompt> prompt;
    std::shared_ptr<Clip> shown;
    // The service's own account, kept in `file`.
    long firstDay = -1, laterDay = -1;
    // Launches since the first one, or since the last "later", which sets it back to 0.
    int launches = 0;
    bool never = false, rated = false;

    Impl(HouseServices sv, std::filesystem::path f, std::string p, std::function<long()> t)
        : s(sv), file(std::move(f)), page(std::move(p)), today(std::move(t)) {}

    void emit(Event e) {
        auto copy = handlers;
        for (auto& h : copy) h(e);
    }

    void read() {
        std::ifstream in(file);
        // No file yet is the normal first start: the defaults stand, with -1 for a day that has
        // not been set.
        if (!in) return;
        try {
            auto j = nlohmann::json::parse(in);
            firstDay = j.value("firstDay", -1L);
            laterDay = j.value("laterDay", -1L);
            launches = j.value("launches", 0);
            never = j.value("never", false);
            rated = j.value("rated", false);
        } catch (const std::exception& e) {
            // A spoilt account starts again; it holds nothing the game needs.
            std::fprintf(stderr,
                         "sixrooms: %s is not readable (%s); the rating prompt starts afresh\n",
                         file.string().c_str(), e.what());
            // All fields are reset because some may have been read before a later one of the wrong
            // type threw.
            firstDay = laterDay = -1;
            launches = 0;
            never = rated = false;
        }
    }

    void write() {
        // With an empty path the account lives in memory only.
        if (file.empty()) return;
        nlohmann::json j = {{"firstDay", firstDay},
                            {"laterDay", laterDay},
                            {"launches", launches},
                            {"never", never},
                            {"rated", rated}};
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        // Written beside the real file and then renamed over it, so a run that stops halfway
        // leaves the previous account whole. The inner block closes the stream before the rename.
        auto tmp = file;
        tmp += ".tmp";
        {
            std::ofstream out(tmp, std::ios::trunc);
            out << j.dump() << "\n";
            if (!out) {
                std::fprintf(stderr, "sixrooms: cannot write %s\n", tmp.string().c_str());
                return;
            }
        }
        std::filesystem::rename(tmp, file, ec);
        if (ec) std::fprintf(stderr, "sixrooms: cannot write %s\n", file.string().c_str());
    }

    void launched() {
        if (!prompt) return;
        long day = today();
        // Set once and not moved by "later", so the first waiting period is served a single time.
        if (firstDay < 0) firstDay = day;
        ++launches;
        // Saved before the tests below, so a launch counts even when no prompt follows.
        write();
        if (never || rated || shown) return;
        // Both limits must be reached. With `first` 3 and `second` 5, a first launch on day 100
        // allows the prompt from day 103, provided it is at least the fifth launch.
        if (day - firstDay < prompt->first || launches < prompt->second) return;
        // Continuing with `third` 2, a "later" on day 103 holds the prompt back until day 105, and
        // five new launches are needed as well.
        if (laterDay >= 0 && day - laterDay < prompt->third) return;
        // Nothing in the account changes here, so the prompt is tried again at the next launch.
        if (!online(s.network)) return emit(Event::NotShownOffline);
        show();
    }

    void answer(Event e) {
        // Removed first, so a handler of the event below no longer finds a prompt showing.
        drop(shown);
        if (e == Event::Rated) {
            rated = true;
            s.browser.open(page);
        } else if (e == Event::Later) {
            // Both are needed: the day starts the `third` wait, and the zero makes the `second`
            // launches count afresh.
            laterDay = today();
            launches = 0;
        } else {
            never = true;
        }
        write();
        emit(e);
    }

    void show() {
        shown = overlay(s.stage, "RatePrompt", "ratePrompt");
        if (!shown) return;
        auto set = [&](const char* path, const std::string& text) {
            // Looked up by path and checked to be a text before the cast, so art without that
            // label just goes without the wording.
            auto* o = shown->find(path);
            if (o && o->kind() == engine::DisplayObject::Kind::Text)
                static_cast<engine::TextField*>(o)->setText(text);
        };
        // In the player's language, as the game's own texts.
        auto in = [](const char* field, const std::string& english) {
            return engine::translated(engine::promptContext(field), english);
        };
        set("title", in("title", prompt->title));
        set("message", in("message", prompt->message));
        set("rate.label", in("rateButton", prompt->rateButton));
        set("later.label", in("laterButton", prompt->laterButton));
        set("never.label", in("neverButton", prompt->neverButton));
        for (auto [name, e] : {std::pair{"rate", Event::Rated}, std::pair{"later", Event::Later},
                               std::pair{"never", Event::Never}}) {
            auto* b = shown->child(name);
            // An answer whose button the art lacks cannot be given, but the others still work.
            if (!b) continue;
            b->setButtonMode(true);
            Event answerWith = e;
            b->addHandler(PointerEvent::Click, "answer",
                          [this, answerWith](const engine::PointerInfo&) { answer(answerWith); });
        }
        // Emitted directly, so handlers run before `launched` returns, unlike the adverts' opening
        // events.
        emit(Event::Shown);
    }
};

HouseRating::HouseRating(HouseServices services, std::filesystem::path stateFile,
                         std::string ratingPage, std::function<long()> today) {
    if (!today) {
        today = [] {
            using namespace std::chrono;
            // Whole days since the clock's epoch, rounded down: 49 hours give day 2. The day
            // therefore changes at midnight UTC, not at local midnight.
            return static_cast<long>(
                duration_cast<hours>(system_clock::now().time_since_epoch()).count() / 24);
        };
    }
    impl_ = std::make_shared<Impl>(services, std::move(stateFile), std::move(ratingPage),
                                   std::move(today));
    // The saved account must be in place before the first `launched`, which would otherwise
    // overwrite it with a fresh one.
    impl_->read();
}
HouseRating::~HouseRating() {
    drop(impl_->shown);
}
void HouseRating::create(const Prompt& prompt) {
    impl_->prompt = prompt;
}
void HouseRating::launched() {
    impl_->launched();
}
void HouseRating::openRatingPage() {
    // Opens the page without marking the account as rated, so the prompt can still appear later.
    impl_->s.browser.open(impl_->page);
}
void HouseRating::onEvent(std::function<void(Event)> handler) {
    impl_->handlers.push_back(std::move(handler));
}

}  // namespace frontend
