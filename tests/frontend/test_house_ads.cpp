// Our own advert and rating clients, on the game's real art, a virtual clock and fake services.
#include "engine/fakes.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "frontend/house_ads.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using engine::AdNetwork;
using engine::RatingService;
using engine::VideoAdNetwork;

// A valid SVG of 320 by 28 units, so that the advert clients have a picture they can really draw.
const char* kPoster =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="320" height="28"><rect width="320" height="28"/></svg>)";

// The stage is built on the registry and the scheduler, so both are declared before it and are
// destroyed after it. Tests declare a House before the client under test, which keeps the stage
// and the fakes alive until the client is gone.
struct House {
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    engine::FakePictureLoader pictures;
    engine::FakeBrowser browser;
    engine::FakeNetwork network;
    std::unique_ptr<engine::Stage> stage;
    House() {
        // The art is loaded by the first House and kept for the rest of the run, while each House
        // builds its own stage from it.
        static auto art = engine::Library::loadDirectory(std::string(SIXROOMS_SOURCE_DIR) + "/art");
        stage = std::make_unique<engine::Stage>(art, registry, scheduler);
        stage->start();
        // This is the single address the fake loader knows at the start. An address not in the
        // table, such as "missing.svg", ends in a failed load.
        pictures.table["good.svg"] = {true, "", kPoster, {}};
    }
    // Tests switch the network and read the browser after the client has been built, so the
    // services must refer to these very objects.
    frontend::HouseServices services() { return {*stage, pictures, browser, network}; }
    // The main loop's turn: pictures arrive, then whatever is due runs.
    void turn() {
        // Pictures go first because their arrival may put events on the scheduler; the step that
        // follows then reports them within the same turn.
        pictures.deliver();
        scheduler.advanceBy(1);
    }
    // The result is null when no such clip stands on the stage, which is how tests check that
    // something is not shown or has been closed.
    engine::Clip* overlay(const char* name) { return stage->root().clip(name); }
    // The press and release go to the stage at the object's centre, not to the object itself, so
    // the object must really receive input at that point. A failed ASSERT here leaves only this
    // helper; the calling test carries on with the failure recorded.
    void click(engine::DisplayObject* o) {
        ASSERT_NE(o, nullptr);
        auto c = o->stageBounds().centre();
        stage->pointerDown(c.x, c.y);
        stage->pointerUp(c.x, c.y);
    }
};

// Reducing events to their kinds lets one comparison check their number and their order together.
std::vector<AdNetwork::Event::Kind> kinds(const std::vector<AdNetwork::Event>& es) {
    std::vector<AdNetwork::Event::Kind> out;
    for (const auto& e : es) out.push_back(e.kind);
    return out;
}

TEST(HouseAds, BannerStandsAtTheBottomCentreAndLeadsToItsGame) {
    using K = AdNetwork::Event::Kind;
    House h;
    // The first list holds the banners and the second the full-screen adverts; each entry pairs a
    // picture with the address that a click opens.
    frontend::HouseAdNetwork ads(h.services(), {{"good.svg", "https://store.test/a"}}, {});
    std::vector<AdNetwork::Event> events;
    ads.onEvent([&](const AdNetwork::Event& e) { events.push_back(e); });

    ads.showBanner(AdNetwork::BannerKind::Standard, AdNetwork::HAlign::Center,
                   AdNetwork::VAlign::Bottom);
    EXPECT_EQ(h.overlay("houseBanner"), nullptr) << "nothing before the picture has come";
    h.turn();
    auto* banner = h.overlay("houseBanner");
    ASSERT_NE(banner, nullptr);
    auto r = banner->stageBounds();
    // The banner's lower edge must touch 480 and its middle must lie within half a pixel of 400.
    // Its size is left open, so scaling does not break the test.
    EXPECT_DOUBLE_EQ(r.y + r.h, 480);
    EXPECT_NEAR(r.centre().x, 400, 0.5);
    ASSERT_EQ(kinds(events), std::vector<K>{K::Received});
    EXPECT_FALSE(events[0].fullScreen);

    h.click(banner);
    EXPECT_EQ(h.browser.opened, std::vector<std::string>{"https://store.test/a"});
    // No turn runs between the click and this check, so LeftApp has to be reported during the
    // click itself.
    EXPECT_EQ(kinds(events), (std::vector<K>{K::Received, K::LeftApp}));

    ads.showBanner(AdNetwork::BannerKind::Smart, AdNetwork::HAlign::Center,
                   AdNetwork::VAlign::Bottom);
    // The picture for the second banner is still on its way here. Destroying must cancel that
    // request and also remove the first banner, and the count stays at two because a cancelled
    // request reports neither arrival nor failure.
    ads.destroyBanner();
    h.turn();
    EXPECT_EQ(h.overlay("houseBanner"), nullptr) << "destroyed before it came: never shown";
    EXPECT_EQ(events.size(), 2u);
}

TEST(HouseAds, APictureThatDoesNotLoadIsAFailureWithItsReason) {
    House h;
    // This load succeeds but its bytes cannot be drawn, which is a different failure from the
    // address that is absent from the table.
    h.pictures.table["junk.svg"] = {true, "", "not a picture", {}};
    frontend::HouseAdNetwork ads(h.services(), {{"missing.svg", "x"}, {"junk.svg", "x"}},
                                 {{"missing.svg", "x"}});
    std::vector<AdNetwork::Event> events;
    ads.onEvent([&](const AdNetwork::Event& e) { events.push_back(e); });
    // Successive banners take successive entries of the list: the first call meets "missing.svg"
    // and the second "junk.svg", as the reasons checked below show.
    for (int i = 0; i < 2; ++i) {
        ads.showBanner(AdNetwork::BannerKind::Smart, AdNetwork::HAlign::Center,
                       AdNetwork::VAlign::Bottom);
        h.turn();
    }
    // The return value says only that the request was accepted; the failure to load arrives later
    // as an event.
    EXPECT_TRUE(ads.loadFullScreen("unit", true));
    h.turn();
    EXPECT_TRUE(events.empty()) << "a failure is told after a pause, not in a busy loop";
    // Three turns have moved the clock by 3 so far. Another 5000 is enough for the three delayed
    // failures, which arrive in the order of the requests, the full-screen one last.
    h.scheduler.advanceBy(5000);
    ASSERT_EQ(events.size(), 3u);
    for (const auto& e : events) EXPECT_EQ(e.kind, AdNetwork::Event::Kind::FailedToReceive);
    EXPECT_NE(events[0].reason.find("missing.svg"), std::string::npos) << events[0].reason;
    EXPECT_NE(events[1].reason.find("not a picture the game can show"), std::string::npos);
    EXPECT_TRUE(events[2].fullScreen);
    EXPECT_EQ(h.overlay("houseAdvert"), nullptr);
}

TEST(HouseAds, FullScreenAdvertWaitsThenShowsAndCloses) {
    using K = AdNetwork::Event::Kind;
    House h;
    frontend::HouseAdNetwork ads(h.services(), {}, {{"good.svg", "https://store.test/b"}});
    std::vector<AdNetwork::Event> events;
    ads.onEvent([&](const AdNetwork::Event& e) { events.push_back(e); });
    EXPECT_TRUE(ads.loadFullScreen("unit", false));
    // The first load is still pending, since no turn has run, and that alone makes a second load
    // refused.
    EXPECT_FALSE(ads.loadFullScreen("unit", true)) << "one at a time";
    EXPECT_FALSE(ads.fullScreenReady());
    h.turn();
    EXPECT_TRUE(ads.fullScreenReady());
    EXPECT_EQ(h.overlay("houseAdvert"), nullptr) << "loaded, not shown";
    // The clip is on the stage as soon as this returns, but ScreenPresented waits for the next
    // turn, so a caller is not called back from inside its own call.
    ads.showFullScreen();
    ASSERT_NE(h.overlay("houseAdvert"), nullptr);
    EXPECT_FALSE(ads.loadFullScreen("unit", false)) << "refused while one shows";
    EXPECT_EQ(kinds(events), std::vector<K>{K::Received}) << "presented comes after the call";
    h.turn();
    EXPECT_EQ(kinds(events), (std::vector<K>{K::Received, K::ScreenPresented}));
    // A click on the picture opens the page and leaves the advert standing, which is why its close
    // button can still be found afterwards.
    h.click(h.overlay("houseAdvert")->child("advert"));
    EXPECT_EQ(h.browser.opened.size(), 1u);
    h.click(h.overlay("houseAdvert")->child("closeBtn"));
    EXPECT_EQ(h.overlay("houseAdvert"), nullptr);
    EXPECT_EQ(kinds(events),
              (std::vector<K>{K::Received, K::ScreenPresented, K::LeftApp, K::ScreenDismissed}));
}

TEST(HouseVideo, FilledShownAndClosedOnlyInItsZoneAndOnline) {
    using K = VideoAdNetwork::Event::Kind;
    House h;
    frontend::HouseVideoAds video(h.services(), {{"good.svg", ""}});
    std::vector<VideoAdNetwork::Event> events;
    video.onEvent([&](const VideoAdNetwork::Event& e) { events.push_back(e); });
    video.configure("app", "zone");

    video.request("other");
    // The network is back before the turn that delivers the events, yet the request is still
    // refused: the state at the moment of the request decides.
    h.network.setOnline(false, false);
    video.request("zone");
    h.network.setOnline(true, false);
    h.turn();
    ASSERT_EQ(events.size(), 2u);
    for (const auto& e : events) {
        EXPECT_EQ(e.kind, K::RequestNotFilled);
        EXPECT_FALSE(e.advert);
    }
    EXPECT_EQ(events[0].zone, "other");

    events.clear();
    video.request("zone");
    h.turn();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].kind, K::RequestFilled);
    ASSERT_TRUE(events[0].advert);
    EXPECT_EQ(events[0].advert->zone, "zone");
    // The advert handed out with RequestFilled is the one to pass to show(); filling a request
    // alone puts nothing on the stage.
    video.show(*events[0].advert);
    auto* shown = h.overlay("houseVideo");
    ASSERT_NE(shown, nullptr);
    h.turn();
    EXPECT_EQ(events.back().kind, K::Opened);
    EXPECT_EQ(shown->child("closeBtn"), nullptr) << "the close button comes at the end";
    h.scheduler.advanceBy(5000);
    ASSERT_NE(shown->child("closeBtn"), nullptr);
    // The click removes the clip, so the pointer is not used after it and the overlay is looked up
    // by name again.
    h.click(shown->child("closeBtn"));
    EXPECT_EQ(h.overlay("houseVideo"), nullptr);
    EXPECT_EQ(events.back().kind, K::Closed);
    // Closed carries the id of the filled advert, so a listener can match the two events.
    EXPECT_EQ(events.back().advert->id, events[0].advert->id);
}

// Gives each test its own folder for the saved account, named after the test. It must be created
// inside a running test, because current_test_info() is null elsewhere. The folder is only named
// here, not made.
struct RatingFile {
    std::filesystem::path dir;
    RatingFile() {
        dir = std::filesystem::temp_directory_path() /
              ("sixrooms-rating-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by a run that broke off would otherwise be read as an earlier account and
        // change the launch counts.
        std::filesystem::remove_all(dir);
    }
    ~RatingFile() { std::filesystem::remove_all(dir); }
    std::filesystem::path file() const { return dir / "rating.json"; }
};

// The three numbers are the days to wait after the first launch, the launches needed, and the days
// to wait after "later". For example, (2, 1, 3) asks two days after the first launch at the
// earliest, and three days after a "later".
RatingService::Prompt prompt(int first, int second, int third) {
    return {"123456",   "Rate This App", "If you like this app, please rate it!",
            "Rate Now", "Ask Me Later",  "Don't ask again",
            first,      second,          third};
}

TEST(HouseRating, AsksOnTheThirdLaunchWithItsTextsAndNeverAgainAfterNever) {
    using E = RatingService::Event;
    RatingFile f;
    House h;
    long day = 100;
    std::vector<E> events;
    {
        // The inner block ends this client's life before the next one opens the same file, as
        // between two runs of the game. The day is read through the lambda, so tests move time by
        // assigning the variable.
        frontend::HouseRating r(h.services(), f.file(), "https://store.test/rate",
                                [&] { return day; });
        r.onEvent([&](E e) { events.push_back(e); });
        r.create(prompt(0, 3, 0));
        r.launched();
        r.launched();
        EXPECT_EQ(h.overlay("ratePrompt"), nullptr);
        r.launched();
        auto* p = h.overlay("ratePrompt");
        ASSERT_NE(p, nullptr);
        // The cast is unchecked, so "title" must name a text field. A dotted name such as
        // "never.label" reaches a child within a child.
        EXPECT_EQ(static_cast<engine::TextField*>(p->find("title"))->text(), "Rate This App");
        EXPECT_EQ(static_cast<engine::TextField*>(p->find("never.label"))->text(),
                  "Don't ask again");
        EXPECT_EQ(events, std::vector<E>{E::Shown});
        h.click(p->child("never"));
        EXPECT_EQ(h.overlay("ratePrompt"), nullptr);
        EXPECT_EQ(events, (std::vector<E>{E::Shown, E::Never}));
    }
    // A new run reads the account from the file: it never asks again, and the rating page is
    // still reached on demand.
    frontend::HouseRating again(h.services(), f.file(), "https://store.test/rate",
                                [&] { return day; });
    again.create(prompt(0, 3, 0));
    for (int i = 0; i < 10; ++i) again.launched();
    EXPECT_EQ(h.overlay("ratePrompt"), nullptr);
    // The stored "never" silences the prompt but does not block this direct call.
    again.openRatingPage();
    EXPECT_EQ(h.browser.opened, std::vector<std::string>{"https://store.test/rate"});
}

TEST(HouseRating, LaterWaitsItsDaysAndLaunchesOfflineItDoesNotShow) {
    using E = RatingService::Event;
    RatingFile f;
    House h;
    long day = 10;
    std::vector<E> events;
    frontend::HouseRating r(h.services(), f.file(), "https://store.test/rate", [&] { return day; });
    r.onEvent([&](E e) { events.push_back(e); });
    // Traced through: the first launch is on day 10, so day 12 (12 - 10 = 2) shows the prompt.
    // "Later" on day 12 keeps day 14 silent (2 of 3 days), and day 15 is due.
    r.create(prompt(2, 1, 3));
    r.launched();
    EXPECT_TRUE(events.empty()) << "two days must pass after the first launch";
    day = 12;
    r.launched();
    ASSERT_NE(h.overlay("ratePrompt"), nullptr);
    h.click(h.overlay("ratePrompt")->child("later"));
    day = 14;
    r.launched();
    EXPECT_EQ(h.overlay("ratePrompt"), nullptr) << "three days after later";
    day = 15;
    h.network.setOnline(false, false);
    r.launched();
    EXPECT_EQ(events.back(), E::NotShownOffline);
    h.network.setOnline(true, false);
    // Still day 15: the offline attempt did not restart the wait, so the prompt appears as soon as
    // the network is back.
    r.launched();
    ASSERT_NE(h.overlay("ratePrompt"), nullptr);
    h.click(h.overlay("ratePrompt")->child("rate"));
    EXPECT_EQ(h.browser.opened, std::vector<std::string>{"https://store.test/rate"});
    EXPECT_EQ(events, (std::vector<E>{E::Shown, E::Later, E::NotShownOffline, E::Shown, E::Rated}));
}

TEST(HouseRating, ASpoiltAccountStartsAfresh) {
    RatingFile f;
    std::filesystem::create_directories(f.dir);
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before the client reads it.
    std::ofstream(f.file()) << "{ not json";
    House h;
    frontend::HouseRating r(h.services(), f.file(), "https://store.test/rate", [] { return 1L; });
    r.create(prompt(0, 1, 0));
    r.launched();
    EXPECT_NE(h.overlay("ratePrompt"), nullptr);
    // The client is still alive, so the account must be written during launched() and not at
    // destruction. A count of 1 shows that nothing was carried over from the broken file.
    std::ifstream in(f.file());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"launches\":1"), std::string::npos) << text;
}

}  // namespace
