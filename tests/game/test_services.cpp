/*
 * Drives the game's dealings with the outside world against fake clients and checks what reaches
 * them. A Game from the harness carries the fakes; a test sets state, calls the service, moves
 * time on with wait() and then reads the fake's recorded calls, pages or flags. The order matters,
 * since answers from the advert clients arrive as time passes and the start-up makes calls of its
 * own, which tests clear before comparing. Addresses, settings parsing and the page pacing are
 * tested more directly, with plain calls or a scheduler of their own.
 */
#include "engine/fakes.hpp"
#include "game/context/caption.hpp"
#include "game/services/exit_dialog.hpp"
#include "game/services/links.hpp"
#include "game/services/rating.hpp"
#include "game/services/settings.hpp"
#include "game/state/numbers.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

using gametest::Game;

namespace {

using Calls = std::vector<std::string>;

// The banner bookkeeping, as the calls that reach the ad network for a sequence of requests.
TEST(Banner, RequestsThatReachTheNetwork) {
    // run makes the requests and calls is the exact list expected at the network, in order. fails
    // makes the fake answer loads with a failure.
    struct Case {
        const char* what;
        bool fails;
        std::function<void(game::Ads&, Game&)> run;
        Calls calls;
    };
    const std::string smart = "banner smart center bottom",
                      standard = "banner standard center bottom";
    std::vector<Case> cases = {
        {"smart after standard is refused while the standard stands",
         false,
         [](game::Ads& a, Game&) {
             // The smart request leaves no trace here, not even a destroy: it is turned down
             // before it touches the network.
             a.adverts().showAdBottomCenter();
             a.adverts().showSmartBanner();
         },
         {standard}},
        {"smart after standard once it is destroyed",
         false,
         [](game::Ads& a, Game&) {
             // Two destroys are expected: one from removeBanner and one that the smart request
             // makes before it loads.
             a.adverts().showAdBottomCenter();
             a.adverts().removeBanner();
             a.adverts().showSmartBanner();
         },
         {standard, "destroy", "destroy", smart}},
        {"standard after smart is refused for the rest of the run",
         false,
         [](game::Ads& a, Game&) {
             // Taking the smart banner down does not lift the refusal. It hangs on having asked
             // for a smart banner, not on one being up.
             a.adverts().showSmartBanner();
             a.adverts().removeBanner();
             a.adverts().showAdBottomCenter();
         },
         {"destroy", smart, "destroy"}},
        {"each smart request first destroys the banner",
         false,
         [](game::Ads& a, Game&) {
             a.adverts().showSmartBanner();
             a.adverts().showSmartBanner();
         },
         {"destroy", smart, "destroy", smart}},
        {"a failed banner in play falls back to the standard one",
         true,
         [](game::Ads& a, Game& g) {
             // Play is switched on by hand because no room has been entered; without it the
             // failure would bring no second request, as a later case shows.
             a.clock().inPlay = true;
             a.adverts().showAdBottomCenter();
             g.wait(1);
         },
         {standard, standard}},
        {"the fallback is refused once a smart banner was asked for",
         true,
         [](game::Ads& a, Game& g) {
             a.clock().inPlay = true;
             a.adverts().showSmartBanner();
             g.wait(1);
         },
         {"destroy", smart}},
        {"no fallback outside play",
         true,
         [](game::Ads& a, Game& g) {
             a.adverts().showAdBottomCenter();
             g.wait(1);
         },
         {standard}},
        {"a failed full-screen advert is preloaded again at once",
         true,
         [](game::Ads& a, Game& g) {
             // The failure arrives within the 1 ms wait and triggers the second load. That load's
             // own answer falls after the wait, so the list stops at two.
             a.adverts().preloadFullScreenAd();
             g.wait(1);
         },
         {"load hsa-pub-4827165039284716/9182736450 keep",
          "load hsa-pub-4827165039284716/9182736450 keep"}},
        {"a load while one is under way is dropped",
         false,
         [](game::Ads& a, Game&) {
             // No time passes between the two calls, so the first load is still open when the
             // second asks; the fake records the request as refused.
             a.adverts().preloadFullScreenAd();
             a.adverts().showFullScreenAd();
         },
         {"load hsa-pub-4827165039284716/9182736450 keep", "load refused"}},
        {"banner_new asks only under the banner condition",
         false,
         [](game::Ads& a, Game&) {
             // Four requests, one banner: the first is outside play, the second paused, the third
             // under the walkthrough offer. The last has none of these in its way and yields the
             // destroy and the smart banner.
             a.adverts().showBannerIfAllowed();
             a.clock().inPlay = true;
             a.clock().paused = true;
             a.adverts().showBannerIfAllowed();
             a.clock().paused = false;
             MyVar::walkthroughOfferUp = true;
             a.adverts().showBannerIfAllowed();
             MyVar::walkthroughOfferUp = false;
             a.adverts().showBannerIfAllowed();
         },
         {"destroy", smart}},
    };
    for (const auto& c : cases) {
        Game g;
        g.wait(0);  // the start-up's preload arrives
        // Set after the start-up's preload has come in, so that the failure touches the case's own
        // requests and the list starts empty.
        g.adNet.fails = c.fails;
        g.adNet.calls.clear();
        c.run(g.ads(), g);
        EXPECT_EQ(g.adNet.calls, c.calls) << c.what;
    }
}

// The state is set by hand and the answer delivered directly, without a request: with a smart
// banner asked for, an arriving advert has to clear the mark of the standard one.
TEST(Banner, ReceivingAnAdvertAfterASmartRequestFreesTheSmartOne) {
    Game g;
    g.ads().adverts().smartBannerAsked = true;
    g.ads().adverts().standardBannerUp = true;
    g.ads().adverts().onReceiveAd(false, 320, 28);
    EXPECT_FALSE(g.ads().adverts().standardBannerUp);
}

TEST(Services, SetUpHandsTheClientsTheirSettingsInOrder) {
    Game g;
    // front() on an empty vector is undefined, so the list must be known to hold something first.
    ASSERT_FALSE(g.adNet.calls.empty());
    EXPECT_EQ(g.adNet.calls.front(), "init hsa-pub-4827165039284716/3829104756");
    // The whole list is compared here, so a second configure call would fail; for the ad network
    // only the first call is pinned, as the preload follows it.
    EXPECT_EQ(g.video.calls, Calls{"configure hvn3f9a0c2e7b1d4a5c6e vz8b2d4f6a1c3e5b7d9f"});
    ASSERT_TRUE(g.rating.prompt);
    const auto& p = *g.rating.prompt;
    EXPECT_EQ(p.storeId, "123456");
    EXPECT_EQ(p.title, "Rate This App");
    EXPECT_EQ(p.message, "If you like this app, please rate it!");
    EXPECT_EQ(p.rateButton, "Rate Now");
    EXPECT_EQ(p.laterButton, "Ask Me Later");
    EXPECT_EQ(p.neverButton, "Don't ask again");
    // The three numbers arrive in the order of the settings file, whose rating entry is [0, 3, 0].
    EXPECT_EQ(std::vector<int>({p.first, p.second, p.third}), std::vector<int>({0, 3, 0}));
    g.app.invoke();
    g.app.invoke();
    EXPECT_EQ(g.rating.launches, 2) << "every invoke is a launch notice";
}

// Without the clients nothing is asked of them; the break still comes and ends and the clock
// counts after it.
TEST(Services, UnsupportedClientsAreNeverCalledAndPlayGoesOn) {
    gametest::Device noAdverts;
    noAdverts.adverts = false;
    Game g(noAdverts);
    g.enter("main");
    auto& a = g.ads();
    a.adverts().startBreakCountdown();
    using game::Adverts;
    // The operations share one signature, so they can be run through a member pointer. A new
    // Adverts request with the same shape belongs in this list.
    for (auto op :
         {&Adverts::showSmartBanner, &Adverts::showAdBottomCenter, &Adverts::removeBanner,
          &Adverts::showBannerIfAllowed, &Adverts::preloadFullScreenAd, &Adverts::showFullScreenAd,
          &Adverts::showPendingFullScreenAd, &Adverts::requestVideoAd})
        (a.adverts().*op)();
    a.rating().openRatingPage();
    a.walkthrough().offer();
    // answer() reads the pressed button from this flag, so it has to be set first.
    MyVar::walkthroughYesPressed = true;
    a.walkthrough().answer();
    EXPECT_TRUE(g.adNet.calls.empty());
    EXPECT_TRUE(g.video.calls.empty());
    EXPECT_FALSE(g.rating.prompt);
    EXPECT_EQ(g.rating.pageOpens, 0);
    EXPECT_TRUE(g.clip("watch_vid")->visible()) << "watch does nothing; the offer stays";
    // The unanswered offer would stay up, so it is put away by hand before the break is tested.
    MyVar::walkthroughOfferUp = false;
    g.clip("watch_vid")->setVisible(false);

    // One second left makes the next counted tick start the break: adv after 1 s, ends 5 s later.
    // The last 3 s give the clock time to count again.
    a.adverts().breakCountdown = 1;
    int before = a.clock().playSeconds;
    g.wait(1000);
    EXPECT_EQ(g.clip("nMc")->currentLabel(), "adv");
    g.wait(5000);
    EXPECT_EQ(g.clip("nMc")->currentLabel(), "ends");
    g.wait(3000);
    EXPECT_GE(a.clock().playSeconds, before + 3) << "the clock counts again after the break";
}

// The count is lowered and then tested, so a saved 0 or -4 must neither hang nor run on below
// zero. The break starts on the first tick and the count is back at 600.
TEST(Countdown, ASavedCountOfZeroOrLessBreaksOnTheFirstCountedTick) {
    for (double saved : {0.0, -4.0}) {
        Game g;
        g.enter("main");
        g.ads().adverts().breakCountdown = saved;
        g.ads().adverts().startCountdown();
        g.wait(1000);
        EXPECT_EQ(g.clip("nMc")->currentLabel(), "adv") << saved;
        EXPECT_EQ(g.ads().adverts().breakCountdown, 600) << saved;
    }
}

TEST(Countdown, EndOfPlayStopsIt) {
    Game g;
    g.enter("main");
    g.ads().adverts().startBreakCountdown();
    g.wait(3000);
    g.ads().clock().gameOver = true;
    // Called with the game over, this stops the countdown instead of starting one.
    g.ads().adverts().startBreakCountdown();
    // Play is marked as on again before the wait, which proves that the timer is really gone and
    // not just skipping ticks. 600 less the first 3 seconds leaves 597.
    g.ads().clock().gameOver = false;
    g.wait(5000);
    EXPECT_EQ(g.ads().adverts().breakCountdown, 597);
}

// The video advert of an ad break, outside the offer: closed or not filled, it asks for the
// banner only under the banner condition (its answer may come after a pause has begun).
TEST(VideoBreak, BannerAfterTheBreaksVideoAdvert) {
    const std::string smart = "banner smart center bottom";
    // Four combinations of filled and paused; the banner is expected in the two that are not
    // paused, whether or not there was a video.
    for (bool filled : {true, false}) {
        for (bool paused : {false, true}) {
            Game g;
            g.enter("main");
            g.ads().clock().paused = paused;
            g.video.fills = filled;
            g.adNet.calls.clear();
            g.ads().adverts().requestVideoAd();
            // The client's answer needs a moment to arrive. After it the video is showing if it
            // was filled; otherwise there is nothing for the close() below to end.
            g.wait(1);
            EXPECT_EQ(g.video.showing(), filled);
            g.wait(1);
            g.video.close();
            // The request may stand behind a destroy, so it is looked for anywhere in the list.
            bool asked =
                std::find(g.adNet.calls.begin(), g.adNet.calls.end(), smart) != g.adNet.calls.end();
            // Filled and closed, or not filled at all: the banner comes back, never into a pause.
            EXPECT_EQ(asked, !paused) << "filled " << filled << " paused " << paused;
        }
    }
}

TEST(VideoBreak, NoRequestWithoutAConnection) {
    Game g;
    MyVar::networkLost = true;
    g.ads().adverts().requestVideoAd();
    EXPECT_EQ(g.video.requests, 0);
}

TEST(Links, AddressesEncodeEveryQueryValue) {
    auto s = game::loadSettings(std::string(SIXROOMS_SOURCE_DIR) + "/art/settings.json");
    // The three values are replaced after loading, so the hosts still come from the file while the
    // query values hold characters that would break an address, such as & and ?.
    s.developer = "A & B/C?d=e f";
    s.packagePrefix = "org.x y.";
    s.walkthroughVideo = "a-b_c";
    EXPECT_EQ(
        game::developerPage(s),
        "https://store.example.net/store/apps/developer?id=A%20%26%20B%2FC%3Fd%3De%20f&hl=en");
    // The prefix and the name are joined first and encoded as one value: the dots stay, the space
    // becomes %20 and the ampersand %26.
    EXPECT_EQ(game::detailsPage(s, "g&h"),
              "https://store.example.net/store/apps/details?id=org.x%20y.g%26h");
    EXPECT_EQ(game::walkthroughPage(s), "https://video.example.net/watch?v=a-b_c");
    // Encoding works on bytes, so the two UTF-8 bytes of one letter give two escapes in upper-case
    // hex, while the tilde passes unchanged.
    EXPECT_EQ(game::urlEncode("\xc3\xa9~"), "%C3%A9~");
}

// The window's browser, shared by the game and the advert clients: within a second of a page,
// another is dropped, whoever asks.
TEST(Links, ThePacedBrowserOpensAPageASecondAtMost) {
    engine::FakeBrowser pages;
    engine::Scheduler clock{30};
    game::PacedBrowser browser(pages, clock);
    // Each wait counts from the step before. With a gap of 1000 ms the calls fall at 0, 0, 999,
    // 1000, 1500 and 2500. The page at 1000 opens although one was dropped at 999, so a dropped
    // page does not restart the gap.
    const std::vector<std::pair<engine::TimeMs, bool>> steps = {
        {0, true}, {0, false},   {game::kOutsideOpenGap - 1, false},
        {1, true}, {500, false}, {game::kOutsideOpenGap, true}};
    std::size_t opened = 0;
    for (const auto& [wait, opens] : steps) {
        clock.advanceBy(wait);
        // The time is part of the address, so the last check can tell that the page opened is the
        // one asked for at that moment.
        browser.open("https://example.net/" + std::to_string(clock.now()));
        if (opens) ++opened;
        ASSERT_EQ(pages.opened.size(), opened) << "at " << clock.now() << " ms";
    }
    EXPECT_EQ(pages.opened.back(), "https://example.net/" + std::to_string(clock.now()));
}

// A house advert in the window leads out by the game's one way: the caption first, the page a
// moment later, paced with every other page; with no game on, straight through.
TEST(Links, AHouseAdvertsPageIsToldFirstAndOpensAMomentLater) {
    engine::FakeBrowser straight;
    // Built before a Game exists, so there is no caption to show and the page goes to the browser
    // given here.
    game::AnnouncedBrowser none(straight);
    none.open("https://example.net/before");
    EXPECT_EQ(straight.opened.size(), 1u) << "no game: opened at once";
    gametest::Game g;
    g.root().gotoAndStop("playpage");
    g.wait(100);
    // It has the same fallback as before, but a game is running now, so straight must receive
    // nothing more.
    game::AnnouncedBrowser house(straight);
    const std::string page = "https://store.example.net/store/apps/details?id=other";
    house.open(page);
    house.open(page);  // a burst of taps on the advert
    EXPECT_EQ(game::shownCaption(), "Opening the store page outside the game.");
    EXPECT_TRUE(g.browser.opened.empty()) << "not yet";
    // Both calls of the burst lie behind this wait; one page in the list shows that the second tap
    // was dropped and not merely delayed.
    g.wait(game::kOutsidePageDelay);
    EXPECT_EQ(g.browser.opened, std::vector<std::string>{page});
    EXPECT_EQ(game::shownCaption(), "Opening the store page outside the game.") << "still up";
    EXPECT_EQ(straight.opened.size(), 1u) << "the game's browser, not the fallback";
}

TEST(Settings, BrokenFilesAreReportedByKey) {
    std::ifstream in(std::string(SIXROOMS_SOURCE_DIR) + "/art/settings.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string good = ss.str();
    // One piece of the good file is swapped for a broken one, and the error must hold message.
    // Most messages begin with the path of the key at fault.
    struct Case {
        std::string from, to, message;
    };
    std::vector<Case> cases = {
        {"\"hsa-pub-4827165039284716/3829104756\"", "\"hsa-pub-48271650392847/3829104756\"",
         "adNetwork.bannerUnit: must be a unit of the form"},
        {"\"vz8b2d4f6a1c3e5b7d9f\"", "\"vz8B2d4f6a1c3e5b7d9f\"", "videoAdNetwork.zoneId"},
        {"\"store.example.net\"", "\"store.example.net/evil?x=\"", "hosts.store: must be a host"},
        // A port that is none leaves the address without a host or with another one.
        {"\"store.example.net\"", "\"store.example.net:\"", "hosts.store: must be a host"},
        {"\"www.example.net\"", "\":443\"", "hosts.site: must be a host"},
        {"\"www.example.net\"", "\"www.example.net:99999\"", "hosts.site: must be a host"},
        {"\"video.example.net\"", "\"video.example.net:80:80\"", "hosts.video: must be a host"},
        {"\"net.example.lanternkey.\"", "\"net.example.lanternkey\"", "packagePrefix"},
        {"\"Xy3_kP9-qLm\"", "\"Xy3 kP9-qLm\"", "walkthroughVideo"},
        {"[0, 3, 0]", "[0, 3]", "rating.numbers"},
        {"[0, 3, 0]", "[0, 3, 1e400]", "cannot be read ("},
        {"\"sibling\": 3", "\"sibling\": 5", "houseAdverts.fullScreen[0].sibling"},
        {"\"developer\"", "\"maker\"", "developer: missing"},
        {"\"game\": \"sixrooms\",", "\"game\": \"sixrooms\"", "not valid JSON"},
        {"\"Rate Now\"", "\"Rate\\nNow\"", "rating.rateButton: must not hold control"},
        {"\"clocktower\"", "\"clock\\ttower\"", "siblings[1]: must not hold control"},
    };
    // The unchanged text has to parse, or the errors below could not be put down to the swapped
    // piece.
    EXPECT_NO_THROW(game::parseSettings(good, "settings.json", "/art"));
    for (const auto& c : cases) {
        std::string text = good;
        auto at = text.find(c.from);
        // Guards against a case whose text is no longer in the settings file: replacing at npos
        // would throw an unrelated exception.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        try {
            game::parseSettings(text, "settings.json", "/art");
            ADD_FAILURE() << "accepted: " << c.to;
        } catch (const game::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // rfind with position 0 matches at the start or not at all, so this asks that the
            // message begin with the file's name.
            EXPECT_EQ(std::string(e.what()).rfind("settings.json: ", 0), 0u) << e.what();
        }
    }
    std::string withPort = good;
    // 17 is the length of "store.example.net". A proper port is kept as part of the host, in
    // contrast to the bad ports above.
    withPort.replace(withPort.find("store.example.net"), 17, "store.example.net:8443");
    EXPECT_EQ(game::parseSettings(withPort, "settings.json", "/art").storeHost,
              "store.example.net:8443");
    // A list is valid JSON, yet the top level has to be an object.
    EXPECT_THROW(game::parseSettings("[1]", "settings.json", "/art"), game::SettingsError);
    auto s = game::parseSettings(good, "settings.json", "/art");
    // The picture's path in the file is relative and is resolved against the folder given as the
    // third argument.
    EXPECT_EQ(s.banners.at(0).picture, "/art/adverts/banner_lighthouse.svg");
}

TEST(ExitDialog, QuitSavesFirstThenQuits) {
    Game g;
    game::exitKey();
    // The click below needs the button on screen, so the test stops here if the exit key has not
    // brought up the dialog.
    ASSERT_TRUE(g.at("Symbol224_207.dm")->shown());
    g.click("Symbol224_207.dm");
    EXPECT_TRUE(g.app.quitRequested());
    // The yes button itself quits nothing.
    Game h;
    game::exitKey();
    auto* yes = h.clip("morebg_7copy2_7")->child("yes");
    // A press on its own shrinks the button to 0.7 as feedback; quitting hangs on the dm clip
    // clicked above.
    yes->dispatch(engine::PointerEvent::Press, {});
    EXPECT_FALSE(h.app.quitRequested());
    EXPECT_DOUBLE_EQ(yes->scaleX(), 0.7);
}

}  // namespace

namespace {

// A game saved with 37 seconds left before the break, continued in a new run: the break comes
// 37 counted seconds later, and a standard banner is asked for on continuing.
TEST(Countdown, AContinuedGameBreaksWhenItsSavedCountRunsOut) {
    engine::MemoryStore disk;
    {
        gametest::Device d;
        d.store = &disk;
        Game g(d);
        g.enter("f2");
        // Set by hand together with the count, so that the save below describes a game well under
        // way.
        g.ads().lifecycle().hudArmed = true;
        g.ads().adverts().breakCountdown = 37;
        g.ads().lifecycle().saveGame();
    }
    gametest::Device d;
    d.store = &disk;
    Game g(d);
    g.root().gotoAndStop("playpage");
    // Drops what the start-up and the title asked for, so that front() is the first call made by
    // continuing.
    g.adNet.calls.clear();
    g.click("loadbtn");
    g.wait(200);
    ASSERT_EQ(g.root().currentLabel(), "f2");
    EXPECT_EQ(g.adNet.calls.front(), "banner standard center bottom");
    EXPECT_EQ(std::count(g.adNet.calls.begin(), g.adNet.calls.end(), "banner smart center bottom"),
              0)
        << "the room's smart banner is refused while the standard one stands";
    // Together with the 200 ms already waited this makes 36 seconds since the click, and 37 less
    // 36 leaves 1. The countdown therefore runs from the click, not from the arrival in the room.
    g.wait(35800);
    EXPECT_EQ(g.text("txt1"), "1");
    EXPECT_EQ(g.clip("nMc")->currentFrame(), 1);
    // The 37th second takes the count to 0 and starts the break on that same tick.
    g.wait(1000);
    EXPECT_EQ(g.clip("nMc")->currentLabel(), "adv");
    EXPECT_EQ(g.text("txt1"), "0");
}

}  // namespace
