// What the game plays and the player's mute switch (the device is the silent fake: it records
// what was asked for).
#include "game/shell/sound.hpp"
#include "harness.hpp"

#include <algorithm>

namespace {

using gametest::Game;

TEST(Sound, TheArtNamesAFileForEveryCue) {
    auto lib = gametest::art();
    for (const game::CueRow& row : game::cues())
        EXPECT_EQ(lib->sounds().count(row.name), 1u) << row.name << " (" << row.when << ")";
}

TEST(Sound, APickUpTapsAtTheClickAndChimesWhenTheItemLands) {
    Game g;
    g.enter("f1");
    g.wait(300);
    g.sound.played.clear();
    g.click("dor2.dor.nor");
    EXPECT_EQ(g.sound.played, (std::vector<std::string>{"Button"}));
    g.wait(1000);
    EXPECT_EQ(g.sound.played, (std::vector<std::string>{"Button"})) << "still flying";
    g.wait(200);
    EXPECT_EQ(g.sound.played, (std::vector<std::string>{"Button", "PickUp"}));
}

TEST(Sound, TheEndScreenPlaysTheEnd) {
    Game g;
    g.enter("main");
    g.sound.played.clear();
    g.root().gotoAndStop(10);
    EXPECT_EQ(g.sound.played, (std::vector<std::string>{"End"}));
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
    EXPECT_FALSE(g.store.read(game::kMutedKey).has_value());
    g.click("pauseBg.mute_btn");
    EXPECT_FALSE(g.sound.muted());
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
        d.settings = c.settings;
        Game g(d);
        EXPECT_EQ(g.sound.muted(), c.muted) << c.what;
        g.enter("main");
        g.press("pause_btn");
        EXPECT_EQ(g.clip("pauseBg.mute_btn")->currentFrame(), c.muted ? 2 : 1) << c.what;
    }
}

}  // namespace
