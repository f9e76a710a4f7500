// What the game plays and the player's mute switch (the device is the silent fake: it records
// what was asked for).
#include "game/context/sound.hpp"
#include "game/shell/screen_shape.hpp"
#include "harness.hpp"

#include <algorithm>

namespace {

using gametest::Game;

// A cue whose name has no entry in the library's sounds fails here with its name and the moment it
// belongs to, instead of passing unnoticed as silence in play.
TEST(Sound, TheArtNamesAFileForEveryCue) {
    auto lib = gametest::art();
    for (const game::CueRow& row : game::cues())
        EXPECT_EQ(lib->sounds().count(row.name), 1u) << row.name << " (" << row.when << ")";
}

TEST(Sound, APickUpTapsAtTheClickAndChimesWhenTheItemLands) {
    Game g;
    g.enter("f1");
    g.wait(300);
    // The log keeps everything since the game started. Without this, the exact lists below would
    // also hold whatever entering the room had played.
    g.sound.played.clear();
    g.click("dor2.dor.nor");
    EXPECT_EQ(g.sound.played, (std::vector<std::string>{"Button"}));
    // The chime belongs to the landing, not the click: 1000 ms after the click the log still holds
    // the tap alone, and by 1200 ms the chime has joined it.
    g.wait(1000);
    EXPECT_EQ(g.sound.played, (std::vector<std::string>{"Button"})) << "still flying";
    g.wait(200);
    EXPECT_EQ(g.sound.played, (std::vector<std::string>{"Button", "PickUp"}));
}

// Presses item `id` in the bar and lets go over the centre of `target`.
void dropOn(Game& g, int id, const std::string& target) {
    // Both points are read in stage coordinates before the first event, so nothing the press moves
    // can shift the aim. The item must already be in the bar and the target on the stage, because
    // what `at` returns is used unchecked.
    auto from = g.at("pannals.content.md" + std::to_string(id))->stageBounds().centre();
    auto to = g.at(target)->stageBounds().centre();
    g.stage->pointerDown(from.x, from.y);
    g.stage->pointerMove(to.x, to.y);
    g.stage->pointerUp(to.x, to.y);
}

using Sounds = std::vector<std::string>;

TEST(Sound, AUseDingsItsTargetRevealsWhatItHeldAndARefusedDropBuzzes) {
    Game g;
    g.ads().bar().items = {41, 20};  // the rope fits nothing here; the blade opens the chest
    // Set before the room is entered, so that the room comes up with this close-up open and the
    // chest's drop area can be found.
    MyVar::openSpot = 3;
    g.enter("f1");
    g.sound.played.clear();
    dropOn(g, 41, "dor2.dor.m3.box.hit");
    // A refused item flies back with the input locked. 400 ms lets it land, so the second drop's
    // press is taken.
    g.wait(400);
    // A press on a bar item taps, whatever comes of it.
    EXPECT_EQ(g.sound.played, (Sounds{"Button", "Refused"}));
    g.sound.played.clear();
    dropOn(g, 20, "dor2.dor.m3.box.hit");
    ASSERT_TRUE(MyVar::sawBladeOnTrunk);
    EXPECT_EQ(g.sound.played, (Sounds{"Button", "Used", "Button"}));
    // The reveal waits for the chest to open: none by 3000 ms after the drop, and by 4000 ms it is
    // the last sound. Counting the one name leaves room for other sounds on the way.
    g.wait(3000);
    EXPECT_EQ(std::count(g.sound.played.begin(), g.sound.played.end(), "Reveal"), 0)
        << "still opening";
    g.wait(1000);
    EXPECT_EQ(g.sound.played.back(), "Reveal");
    // Made again at rest from the flags, the chest shows its reward without a sound.
    g.root().gotoAndStop("main");
    g.sound.played.clear();
    // The blade's flag is still set from the drop above, so on this second entry the chest is
    // built already open, at label "a3", and has no opening to play.
    MyVar::openSpot = 3;
    g.enter("f1");
    ASSERT_EQ(g.clip("dor2.dor.m3.box")->currentLabel(), "a3");
    // The wait gives a late sound its chance; an empty log straight after entering would prove
    // little.
    g.wait(400);
    EXPECT_EQ(g.sound.played, Sounds{});
}

TEST(Sound, ALocksWheelClicksEachStepAndTheLockSoundsAsItOpens) {
    Game g;
    MyVar::sledgehammerOnWall = true;  // the symbol lock's clue
    MyVar::openSpot = 6;
    g.enter("f1");
    g.wait(200);
    const std::string lock = "dor2.dor.m6.box";
    ASSERT_NE(g.clip(lock), nullptr);
    g.click(lock + ".cc");
    g.sound.played.clear();
    const std::vector<int> combination = {10, 9, 8, 3};
    int clicks = 0;
    // Each wheel starts at 1 and a click moves it one step, so a wheel that must show v takes v -
    // 1 clicks: 9 + 8 + 7 + 2 = 26 for 10, 9, 8, 3. The wheels' names count from 1, hence k + 1.
    for (std::size_t k = 0; k < combination.size(); ++k)
        for (int n = 1; n < combination[k]; ++n, ++clicks)
            g.click(lock + ".d" + std::to_string(k + 1));
    ASSERT_TRUE(MyVar::symbolLockOpen);
    // The last click sets the flag at once, but the lock's own sound comes later, within 250 ms.
    // Here the log is exactly 26 wheel clicks; after the wait it is 27 long, so the lock sounds
    // once.
    EXPECT_EQ(g.sound.played, Sounds(static_cast<std::size_t>(clicks), "LockWheel"));
    g.wait(250);
    EXPECT_EQ(g.sound.played.back(), "LockOpen");
    EXPECT_EQ(g.sound.played.size(), static_cast<std::size_t>(clicks) + 1);
}

TEST(Sound, TheKeyOpensTheDoorWithItsSoundAndTheEndScreenPlaysTheEnd) {
    Game g;
    g.ads().bar().items = {19};
    MyVar::openSpot = 2;
    g.enter("main");
    g.sound.played.clear();
    dropOn(g, 19, "dor1.dor.m2.box.hit");
    ASSERT_TRUE(MyVar::brassKeyOnExitDoor);
    // Stops at the first step that shows the end screen. If the door never leads there, the loop
    // gives up after 200 x 33 = 6600 ms and the assertion below reports it.
    for (int i = 0; i < 200 && g.root().currentLabel() != "finalpages"; ++i) g.wait(33);
    ASSERT_EQ(g.root().currentLabel(), "finalpages");
    EXPECT_EQ(g.sound.played, (Sounds{"Button", "Used", "Button", "Door", "End"}));
}

TEST(Sound, ThePauseScreensSwitchMutesAndIsKeptInTheSettingsNotTheSaveRecord) {
    Game g;
    g.enter("main");
    g.press("pause_btn");
    ASSERT_TRUE(g.at("pauseBg.mute_btn")->shown());
    EXPECT_EQ(g.clip("pauseBg.mute_btn")->currentFrame(), 1);
    g.click("pauseBg.mute_btn");
    EXPECT_TRUE(g.sound.muted());
    EXPECT_EQ(g.clip("pauseBg.mute_btn")->currentFrame(), 2);
    // Written at once, so that a game killed now still starts muted.
    ASSERT_EQ(g.settings.flushed().count(game::kMutedKey), 1u);
    EXPECT_EQ(g.settings.flushed().at(game::kMutedKey), engine::Value(true));
    // The save record is emptied by a replay, so a switch kept there would be forgotten with the
    // old game.
    EXPECT_FALSE(g.store.read(game::kMutedKey).has_value());
    g.click("pauseBg.mute_btn");
    EXPECT_FALSE(g.sound.muted());
    // Unmuting stores an explicit false; the key is not taken out.
    EXPECT_EQ(g.settings.flushed().at(game::kMutedKey), engine::Value(false));
}

TEST(Sound, AStartedGameTakesTheStoredSetting) {
    struct Case {
        const char* what;
        std::map<std::string, engine::Value> settings;
        bool muted;
    };
    std::vector<Case> cases = {
        {"nothing stored", {}, false},
        {"muted", {{game::kMutedKey, engine::Value(true)}}, true},
        {"unmuted", {{game::kMutedKey, engine::Value(false)}}, false},
        {"not a yes or no", {{game::kMutedKey, engine::Value("yes")}}, false},
    };
    for (const Case& c : cases) {
        gametest::Device d;
        // The settings must be on the device before the game is built from it: the mute is checked
        // before any room is entered.
        d.settings = c.settings;
        Game g(d);
        EXPECT_EQ(g.sound.muted(), c.muted) << c.what;
        g.enter("main");
        g.press("pause_btn");
        EXPECT_EQ(g.clip("pauseBg.mute_btn")->currentFrame(), c.muted ? 2 : 1) << c.what;
    }
}

// The shape's switch beside the sound's: the stage kept between bars or stretched, written to
// the settings at once and taken by the next start.
TEST(ScreenShape, ThePauseScreensSwitchKeepsTheShapeAndIsKeptInTheSettings) {
    using Mode = engine::Stage::ScaleMode;
    Game g;
    EXPECT_EQ(g.stage->scaleMode(), Mode::Stretch);
    g.enter("main");
    g.press("pause_btn");
    ASSERT_TRUE(g.at("pauseBg.shape_btn")->shown());
    EXPECT_EQ(g.clip("pauseBg.shape_btn")->currentFrame(), 1);
    g.click("pauseBg.shape_btn");
    EXPECT_EQ(g.stage->scaleMode(), Mode::KeepShape);
    EXPECT_EQ(g.clip("pauseBg.shape_btn")->currentFrame(), 2);
    EXPECT_EQ(g.settings.flushed().at(game::kKeepShapeKey), engine::Value(true));
    EXPECT_FALSE(g.store.read(game::kKeepShapeKey).has_value());
    EXPECT_FALSE(g.sound.muted()) << "the sound's switch is another";
    g.click("pauseBg.shape_btn");
    EXPECT_EQ(g.stage->scaleMode(), Mode::Stretch);
    // As with the mute, switching back writes false and keeps the key.
    EXPECT_EQ(g.settings.flushed().at(game::kKeepShapeKey), engine::Value(false));

    struct Case {
        const char* what;
        std::map<std::string, engine::Value> settings;
        Mode mode;
    };
    std::vector<Case> cases = {
        {"nothing stored", {}, Mode::Stretch},
        {"kept", {{game::kKeepShapeKey, engine::Value(true)}}, Mode::KeepShape},
        {"not a yes or no", {{game::kKeepShapeKey, engine::Value(1.0)}}, Mode::Stretch},
    };
    for (const Case& c : cases) {
        gametest::Device d;
        d.settings = c.settings;
        // A new game on a device of its own, so the shape can come only from the stored settings
        // and not from the clicks above. The number 1.0 is not taken for true.
        Game started(d);
        EXPECT_EQ(started.stage->scaleMode(), c.mode) << c.what;
        started.enter("main");
        started.press("pause_btn");
        EXPECT_EQ(started.clip("pauseBg.shape_btn")->currentFrame(),
                  c.mode == Mode::KeepShape ? 2 : 1)
            << c.what;
    }
}

}  // namespace
