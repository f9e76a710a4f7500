// Going to the background and back, quitting, and the no-connection freeze and popup, on the
// device fakes.
#include "game/state/save_record.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <string>

using gametest::Device;
using gametest::Game;

namespace {

// The result is dereferenced unchecked, so the main clip must already carry popUp while it is
// hidden; the tests ask for its visibility, not its existence.
bool popupShown(Game& g) {
    return g.at("popUp")->visible();
}

// Going to the background has effects with different conditions: sounds stop on ARM on all three
// screens, while the save and the held clock need ARM and a room. On x64 none of these happens and
// the game runs on.
TEST(Background, OnTheTitleInARoomAndOnTheEndScreenOnArmAndNot) {
    enum class Screen { Title, Room, End };
    struct Case {
        const char* what;
        Screen screen;
        const char* arch;
        bool saves, holdsClock;
    };
    const Case cases[] = {
        {"title, ARM", Screen::Title, "ARM", false, false},
        {"room, ARM", Screen::Room, "ARM", true, true},
        {"end screen, ARM", Screen::End, "ARM", false, false},
        {"title, x64", Screen::Title, "x64", false, false},
        {"room, x64", Screen::Room, "x64", false, false},
        {"end screen, x64", Screen::End, "x64", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Device d;
        d.arch = c.arch;
        Game g(d);
        const bool arm = std::string(c.arch) == "ARM";
        EXPECT_EQ(g.app.keptAwake(), arm) << "kept awake from the start, on ARM only";
        g.root().gotoAndStop("playpage");
        if (c.screen != Screen::Title) {
            g.press("play_btn");
            g.press("next_btns");
            g.wait(3000);
            // Gives the record a flag to bring back, so that the check after deactivation reads
            // this game's state and not just defaults.
            MyVar::sawBladeOnTrunk = true;
        }
        if (c.screen == Screen::End) g.root().gotoAndStop("finalpages");
        // Flushes and score are noted just before leaving, because the checks below are about the
        // change that the background makes.
        const int flushes = g.store.flushCount();
        const int score = g.ads().clock().score;
        g.app.deactivate();
        EXPECT_EQ(g.sound.stops, arm ? 1 : 0) << "sounds stop on the way out";
        EXPECT_EQ(g.store.flushCount() - flushes, c.saves ? 1 : 0);
        if (c.saves) {
            auto saved = game::readRecord(g.store);
            EXPECT_TRUE(saved.problems.empty());
            EXPECT_TRUE(saved.game.state[Flag::sawBladeOnTrunk]);
            EXPECT_EQ(saved.game.score, score);
            // The saved number is the main clip's frame: 4 is the first room, "main", and the
            // continued game further down starts from 5 and lands on "f1".
            EXPECT_EQ(saved.game.lastFrame, 4);
        }
        if (c.screen == Screen::End) {
            EXPECT_EQ(g.store.size(), 0u);
        }
        EXPECT_EQ(g.ads().clock().heldAway, c.holdsClock);
        g.wait(5000);
        const int counted = g.ads().clock().score - score;
        if (c.screen == Screen::Room) {
            // The score runs at 7 a second, so an unheld clock adds 5 x 7 = 35 in the 5000 ms away
            // and a held one adds 0.
            EXPECT_EQ(counted, c.holdsClock ? 0 : 35);
        }
        g.app.activate();
        EXPECT_FALSE(g.ads().clock().heldAway);
        EXPECT_FALSE(g.ads().clock().paused) << "the background is not the pause";
        g.wait(1000);
        if (c.screen == Screen::Room) {
            // Measured from what the background left: one second back gives 0 + 7 on ARM and 35 +
            // 7 = 42 on x64, so held time is not made up afterwards.
            EXPECT_EQ(g.ads().clock().score - score, counted + 7);
        }
    }
}

TEST(Quitting, ExitAndWindowCloseSaveThenQuitAndThePopupsQuitSavesNothing) {
    {
        SCOPED_TRACE("the window is closed in a room, on a desktop");
        Device d;
        d.arch = "x64";
        Game g(d);
        g.newGame();
        // On x64 deactivation writes nothing, so closing the window is what has to carry this flag
        // into the store.
        MyVar::numberLockOpen = true;
        g.app.exiting();
        EXPECT_TRUE(g.app.quitRequested());
        EXPECT_EQ(g.store.flushCount(), 1);
        EXPECT_TRUE(game::readRecord(g.store).game.state[Flag::numberLockOpen]);
    }
    {
        SCOPED_TRACE("the window is closed on the instructions");
        Game g;
        g.root().gotoAndStop("playpage");
        // This stops on the instructions, before next_btns enters a room: exiting still requests
        // the quit but has no room to save.
        g.press("play_btn");
        g.app.exiting();
        EXPECT_TRUE(g.app.quitRequested());
        EXPECT_EQ(g.store.flushCount(), 0);
    }
    {
        SCOPED_TRACE("the popup's quit");
        Device d;
        d.online = false;
        Game g(d);
        g.newGame();
        g.wait(2000);
        ASSERT_TRUE(popupShown(g));
        // Changed after the popup is up, so there is unsaved progress at the moment of the quit;
        // the flush count of 0 shows that it is dropped.
        MyVar::brassKeyOnExitDoor = true;
        g.click("popUp.okBtn");
        EXPECT_TRUE(g.app.quitRequested());
        EXPECT_EQ(g.store.flushCount(), 0);
    }
}

TEST(NoConnection, FreezesAtOnceAndCoversTheGameTwoSecondsLaterUntilItComesBack) {
    Device d;
    d.online = false;
    Game g(d);
    g.root().gotoAndStop("playpage");
    g.press("play_btn");
    g.wait(5000);
    EXPECT_FALSE(MyVar::networkLost || popupShown(g)) << "title and instructions work offline";
    // Entering the first room is what raises the freeze, with no wait in between. The waits of
    // 1999 and 1 ms then pin the popup to exactly 2000 ms.
    g.press("next_btns");
    EXPECT_TRUE(MyVar::networkLost);
    g.wait(1999);
    EXPECT_FALSE(popupShown(g));
    g.wait(1);
    EXPECT_TRUE(popupShown(g));
    // The stop belongs to the popup, not to the freeze: the short loss further down freezes
    // without a popup and leaves this count at 1.
    EXPECT_EQ(g.sound.stops, 1);
    EXPECT_EQ(g.ads().clock().playSeconds, 0) << "the clock stood still";
    // The popup is over the game: the room beneath takes no press.
    g.press("Right_btn");
    g.wait(300);
    EXPECT_EQ(g.root().currentLabel(), "main");

    g.network.setOnline(true);
    EXPECT_FALSE(popupShown(g) || MyVar::networkLost);
    g.wait(1000);
    EXPECT_EQ(g.ads().clock().playSeconds, 1) << "counting again";

    // Lost, and back within the two seconds: frozen meanwhile, no popup.
    g.network.setOnline(false);
    // 1500 ms frozen plus 1000 ms back passes the 2000 ms mark, so a popup delay left running
    // after the reconnection would show up here.
    g.wait(1500);
    g.network.setOnline(true);
    g.wait(1000);
    EXPECT_FALSE(popupShown(g));
    // 1 + 1 = 2. Had the frozen 1500 ms counted as well, 3500 ms would have passed in all and the
    // clock would read 3.
    EXPECT_EQ(g.ads().clock().playSeconds, 2);
    EXPECT_EQ(g.sound.stops, 1);

    // A notice that finds no interfaces at all keeps the last result.
    g.network.setInterfaces({});
    EXPECT_FALSE(MyVar::networkLost);
}

TEST(NoConnection, AContinuedGameRaisesNoneUntilTheNextNotice) {
    Device d;
    d.online = false;
    Game g(d);
    // Stands in for an earlier session: room frame 5 with 100 seconds played, flushed before
    // loadbtn reads it.
    g.store.set("lastFrame", 5);
    g.store.set("timerunss", 100);
    g.store.flush();
    g.root().gotoAndStop("playpage");
    g.click("loadbtn");
    g.wait(3000);
    EXPECT_EQ(g.root().currentLabel(), "f1");
    // The device has been offline from the start, yet loading into a room does not freeze the game
    // as entering through next_btns does; the clock even counts on from 100 to 102.
    EXPECT_FALSE(MyVar::networkLost || popupShown(g));
    EXPECT_EQ(g.ads().clock().playSeconds, 102);
    // The connection does not change here, it was already off; the notice itself sets the freeze,
    // and the popup follows after the same 2000 ms.
    g.network.setOnline(false);
    EXPECT_TRUE(MyVar::networkLost);
    g.wait(2000);
    EXPECT_TRUE(popupShown(g));
    EXPECT_EQ(g.ads().clock().playSeconds, 102);
}

// The ad break is a clip of its own art; a main clip that carries just it and the popup shows
// how the lifecycle holds and resumes its animation.
std::shared_ptr<engine::Library> adBreakArt() {
    // The ins clip exists only on frame 2 of AdBreak, under the label adv. AdBreak stops on both
    // its frames, so it stays put while the 122 frames of Break, which has no stops, run inside
    // it.
    return engine::Library::fromJson(R"({
      "root": "Ads",
      "clips": {
        "Ads": { "items": [
          { "name": "nMc", "clip": "AdBreak" },
          { "name": "popUp", "clip": "Popup", "visible": false } ]},
        "AdBreak": { "frames": 2, "labels": { "adv": 2 }, "stops": [1, 2],
                     "layers": [{ "keys": [ { "frame": 2, "items": [ { "name": "ins", "clip": "Break" } ] } ] }] },
        "Break": { "frames": 122 },
        "Popup": { "items": [ { "name": "okBtn", "clip": "Break" } ] }
      }})");
}

TEST(AdBreak, HeldInTheBackgroundOnFramesTwoTo88AndPlayedOnFromThereOnReturn) {
    struct Case {
        int frame;
        const char* arch;
        bool held;
    };
    // Both edges are tried from each side: 2 and 88 are held, 1 and 89 are not. Frame 40 on x64
    // shows that the frame alone does not decide it.
    for (auto c : {Case{40, "ARM", true}, Case{2, "ARM", true}, Case{88, "ARM", true},
                   Case{1, "ARM", false}, Case{89, "ARM", false}, Case{40, "x64", false}}) {
        SCOPED_TRACE(std::to_string(c.frame) + " " + c.arch);
        Device d;
        d.arch = c.arch;
        d.library = adBreakArt();
        Game g(d);
        // Has to come before the lookup of nMc.ins, which is not there on frame 1.
        g.clip("nMc")->gotoAndStop("adv");
        auto* ins = g.clip("nMc.ins");
        ASSERT_NE(ins, nullptr);
        ins->gotoAndStop(c.frame);
        ins->play();
        g.app.deactivate();
        EXPECT_EQ(g.ads().lifecycle().breakHeldAway, c.held);
        g.wait(1000);
        // Compares two truths: a held break must still be on its frame, and any other must have
        // moved. At roughly 30 frames in 1000 ms, the one from 89 gets to about 119, short of the
        // end at 122, so it cannot wrap round.
        EXPECT_EQ(ins->currentFrame() == c.frame, c.held);
        g.app.activate();
        EXPECT_FALSE(g.ads().lifecycle().breakHeldAway);
        EXPECT_TRUE(ins->isPlaying());
        if (c.held) {
            // Long enough for one frame and too short for two, so a break held on 40 must now be
            // on 41; a jump to catch up the lost second would fail.
            g.wait(34);
            EXPECT_EQ(ins->currentFrame(), c.frame + 1) << "on from the frame where it stood";
        }
    }
}

}  // namespace
