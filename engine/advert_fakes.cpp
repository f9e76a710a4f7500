/*
 * Plays the advert networks for tests and scripts: a call is written to `calls`, and a result it
 * brings is queued with later() as a closure that runs when release() empties the queue. The
 * closures update the state and tell the handlers through emit(). What the player does, close()
 * and follow(), skips the queue and emits at once. scriptAdvertFakes() puts switches and state
 * within reach of a script through commands and fields that hold references to the fakes, so the
 * fakes must live as long as those are used.
 */
#include "engine/advert_fakes.hpp"

#include "engine/fakes.hpp"

#include <map>

namespace engine {

void FakeArrivals::release() {
    // Taking the queue makes a new one, which allocates: not on the turns that bring nothing.
    if (waiting_.empty()) return;
    // What arrives may ask for more; that waits for the next turn.
    auto now = std::move(waiting_);
    // A moved-from deque is valid but its contents are unspecified; clearing it makes sure that
    // what the callbacks add with later() goes into an empty queue.
    waiting_.clear();
    for (auto& fn : now) fn();
}

// ---------------------------------------------------------------- ad network

namespace {
// The word goes into `calls` and into `banner`, which the field Adverts.banner shows to scripts,
// so another spelling changes what a script has to expect.
const char* kindName(AdNetwork::BannerKind k) {
    return k == AdNetwork::BannerKind::Smart ? "smart" : "standard";
}
const char* hName(AdNetwork::HAlign h) {
    return h == AdNetwork::HAlign::Left    ? "left"
           : h == AdNetwork::HAlign::Right ? "right"
                                           : "center";
}
const char* vName(AdNetwork::VAlign v) {
    return v == AdNetwork::VAlign::Top      ? "top"
           : v == AdNetwork::VAlign::Middle ? "middle"
                                            : "bottom";
}
AdNetwork::Event event(AdNetwork::Event::Kind kind) {
    AdNetwork::Event e;
    e.kind = kind;
    return e;
}
}  // namespace

void FakeAdNetwork::emit(Event e) {
    // A handler may call onEvent() and so grow handlers_, which would invalidate the loop. With
    // the copy it is steady, and a handler added now hears events from the next one on.
    auto hs = handlers_;
    for (auto& h : hs) h(e);
}

void FakeAdNetwork::init(const std::string& bannerUnit) {
    calls.push_back("init " + bannerUnit);
}

void FakeAdNetwork::showBanner(BannerKind kind, HAlign h, VAlign v) {
    calls.push_back(std::string("banner ") + kindName(kind) + " " + hName(h) + " " + vName(v));
    // The closure keeps its own number: after two calls in a row the first holds 1 while
    // bannerRequest_ is 2, so it returns without an event and the second alone is answered.
    int request = ++bannerRequest_;
    later([this, kind, request] {
        if (request != bannerRequest_) return;  // destroyed or replaced meanwhile
        Event e;
        e.fullScreen = false;
        // Read on arrival, not at the call: a script can hold a request with `adverts slow` and
        // settle its outcome before `adverts release`.
        if (fails) {
            e.kind = Event::Kind::FailedToReceive;
            e.reason = "no advert to give";
        } else {
            banner = kindName(kind);
            e.kind = Event::Kind::Received;
            e.width = kind == BannerKind::Smart ? 800 : 320;
            e.height = 28;
        }
        emit(e);
    });
}

void FakeAdNetwork::destroyBanner() {
    calls.push_back("destroy");
    // Makes a banner request still in the queue stale, so it cannot put up a banner after the
    // destroy.
    ++bannerRequest_;
    banner = "none";
}

bool FakeAdNetwork::loadFullScreen(const std::string& unit, bool showWhenLoaded) {
    if (loading_ || showing_) {
        calls.push_back("load refused");
        return false;
    }
    calls.push_back("load " + unit + (showWhenLoaded ? " show" : " keep"));
    loading_ = true;
    later([this, showWhenLoaded] {
        // Cleared before the event goes out, so that a handler can ask for the next advert from
        // inside it.
        loading_ = false;
        Event e;
        e.fullScreen = true;
        if (fails) {
            e.kind = Event::Kind::FailedToReceive;
            e.reason = "no advert to give";
            emit(e);
            return;
        }
        ready_ = true;
        e.kind = Event::Kind::Received;
        e.width = 800;
        e.height = 480;
        emit(e);
        // A handler may have shown the advert during emit(), which uses up ready_; the test keeps
        // it from being shown and counted twice. ScreenPresented is queued in turn, so a slow
        // network needs a second release() to deliver it.
        if (showWhenLoaded && ready_) showFullScreen();
    });
    return true;
}

void FakeAdNetwork::showFullScreen() {
    calls.push_back("show");
    if (!ready_) return;
    // One load pays for one show. showing_ is set at once, ahead of the queued ScreenPresented, so
    // loads are refused from here until close().
    ready_ = false;
    showing_ = true;
    ++fullScreenShows;
    later([this] { emit(event(Event::Kind::ScreenPresented)); });
}

void FakeAdNetwork::close() {
    if (!showing_) return;
    // State first, event second: a handler of ScreenDismissed can load the next advert, which
    // loadFullScreen() refuses while showing_ is set.
    showing_ = false;
    emit(event(Event::Kind::ScreenDismissed));
}

void FakeAdNetwork::follow() {
    // A full-screen advert or a banner can be followed, and following takes neither of them down.
    if (!showing_ && banner == "none") return;
    emit(event(Event::Kind::LeftApp));
}

// ---------------------------------------------------------------- video ads

void FakeVideoAds::emit(Event e) {
    auto hs = handlers_;
    for (auto& h : hs) h(e);
}

void FakeVideoAds::configure(const std::string& appId, const std::string& zoneId) {
    calls.push_back("configure " + appId + " " + zoneId);
}

void FakeVideoAds::request(const std::string& zoneId) {
    calls.push_back("request " + zoneId);
    // The id takes the number of the request, not of the fill: if request 1 is not filled and
    // request 2 is, the advert is "video2".
    int n = ++requests;
    later([this, zoneId, n] {
        Event e;
        if (fills) {
            e.kind = Event::Kind::RequestFilled;
            e.advert = Advert{"video" + std::to_string(n), zoneId};
        } else {
            e.kind = Event::Kind::RequestNotFilled;
            e.zone = zoneId;
        }
        emit(e);
    });
}

void FakeVideoAds::show(const Advert& advert) {
    calls.push_back("show " + advert.id);
    // A second show while a video is up leaves its mark in `calls` but changes nothing else and
    // brings no event.
    if (shown_) return;
    shown_ = advert;
    later([this, advert] { emit({Event::Kind::Opened, advert, {}}); });
}

void FakeVideoAds::close() {
    if (!shown_) return;
    // Copied before the reset because the event still carries the advert; with shown_ already
    // empty, a handler can show the next video.
    Advert a = *shown_;
    shown_.reset();
    emit({Event::Kind::Closed, a, {}});
}

// ---------------------------------------------------------------- scripts

namespace {
// A command of one word from a table.
std::function<std::string(const std::vector<std::string>&)> wordCommand(
    std::string usage, std::map<std::string, std::function<void()>> words) {
    return [usage, words](const std::vector<std::string>& a) -> std::string {
        // The count is tested first, so a[0] exists when it is read. An empty answer means
        // success, as in ScriptRunner::runLine(); the usage text is reported as the problem.
        if (a.size() != 1 || !words.count(a[0])) return usage;
        words.at(a[0])();
        return {};
    };
}
}  // namespace

void scriptAdvertFakes(FieldRegistry& fields, FakeAdNetwork& ads, FakeVideoAds& video,
                       FakeRating& rating, FakeBrowser& browser) {
    // `prompt` lets the next deliver() through but delivers nothing itself; `release` empties the
    // queue at once and leaves the network slow.
    fields.addCommand("adverts",
                      wordCommand("usage: adverts fill|fail|slow|prompt|release|close|follow",
                                  {{"fill", [&ads] { ads.fails = false; }},
                                   {"fail", [&ads] { ads.fails = true; }},
                                   {"slow", [&ads] { ads.slow = true; }},
                                   {"prompt", [&ads] { ads.slow = false; }},
                                   {"release", [&ads] { ads.release(); }},
                                   {"close", [&ads] { ads.close(); }},
                                   {"follow", [&ads] { ads.follow(); }}}));
    fields.addCommand("video", wordCommand("usage: video fill|nofill|slow|prompt|release|close",
                                           {{"fill", [&video] { video.fills = true; }},
                                            {"nofill", [&video] { video.fills = false; }},
                                            {"slow", [&video] { video.slow = true; }},
                                            {"prompt", [&video] { video.slow = false; }},
                                            {"release", [&video] { video.release(); }},
                                            {"close", [&video] { video.close(); }}}));
    fields.add("Adverts.banner", [&ads] { return Value(ads.banner); });
    fields.add("Adverts.fullScreenShows", [&ads] { return Value(ads.fullScreenShows); });
    fields.add("Adverts.showing", [&ads] { return Value(ads.showing()); });
    fields.add("Video.requests", [&video] { return Value(video.requests); });
    fields.add("Video.showing", [&video] { return Value(video.showing()); });
    fields.add("Rating.pageOpens", [&rating] { return Value(rating.pageOpens); });
    fields.add("Rating.launches", [&rating] { return Value(rating.launches); });
    fields.add("Browser.count",
               [&browser] { return Value(static_cast<int>(browser.opened.size())); });
    fields.add("Browser.last", [&browser] {
        // back() needs an element, so until a page has been opened the field reads as an empty
        // text.
        return browser.opened.empty() ? Value("") : Value(browser.opened.back());
    });
}

}  // namespace engine
