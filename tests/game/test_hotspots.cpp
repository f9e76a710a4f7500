// The hot-spot reveal on the real art: what it marks is what a tap would reach now, the ways
// out are told apart, drop areas show only for items held, and nothing shows while input is
// locked or when the player switched it off.
#include "game/context/context.hpp"
#include "game/input/hotspots.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using gametest::Game;
using Kind = game::HotspotMark::Kind;

namespace {

std::map<Kind, std::vector<std::string>> byKind(Game& g) {
    std::map<Kind, std::vector<std::string>> out;
    for (const auto& m : game::hotspotMarks(*g.stage)) out[m.kind].push_back(m.path);
    for (auto& [k, v] : out) std::sort(v.begin(), v.end());
    return out;
}

TEST(Hotspots, MarkWhatATapReachesAndTellTheWaysOut) {
    Game g;
    g.enter("main");
    auto marks = byKind(g);
    // Main: the spots that open now, the one arrow that leads somewhere; the niche (m5) is shut.
    EXPECT_EQ(marks[Kind::Tap],
              (std::vector<std::string>{"dor1.dor.m1", "dor1.dor.m2", "dor1.dor.m3", "dor1.dor.m4",
                                        "dor1.dor.m6"}));
    EXPECT_EQ(marks[Kind::WayOut], (std::vector<std::string>{"Right_btn"}));
    EXPECT_TRUE(marks[Kind::Drop].empty());

    g.root().gotoAndStop("f1");
    marks = byKind(g);
    EXPECT_EQ(marks[Kind::Tap].size(), 7u) << "six spots and the rope on the rug";
    EXPECT_NE(std::find(marks[Kind::Tap].begin(), marks[Kind::Tap].end(), "dor2.dor.nor"),
              marks[Kind::Tap].end());
    EXPECT_EQ(marks[Kind::WayOut], (std::vector<std::string>{"Left_btn", "Right_btn", "Up_btn"}));

    // A close-up: its back button is the way out; the blade held marks the chest's drop area.
    g.ads().bar().items = {20, 12};
    g.root().gotoAndStop("main");
    MyVar::openSpot = 3;
    g.root().gotoAndStop("f1");
    marks = byKind(g);
    EXPECT_EQ(marks[Kind::WayOut], (std::vector<std::string>{"dor2.Down_btn"}));
    EXPECT_EQ(marks[Kind::Drop], (std::vector<std::string>{"dor2.dor.m3.box.hit"}))
        << "the star tile has no use here";
}

TEST(Hotspots, HeldTheyShowOverTheGameWithoutTakingItsPresses) {
    Game g;
    g.enter("f1");
    g.stage->keyDown("Space");
    auto* layer = g.clip("hotspots");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->numChildren(), game::hotspotMarks(*g.stage).size());
    g.click("dor2.dor.m3");  // through the marker standing on it
    EXPECT_TRUE(game::context().inputLocked()) << "the spot took the click";
    g.stage->keyUp("Space");
    EXPECT_EQ(g.at("hotspots"), nullptr);

    // While the fade locks input nothing would react: nothing is marked.
    g.stage->keyDown("TwoFingers");
    EXPECT_EQ(g.at("hotspots"), nullptr);
    g.stage->keyUp("TwoFingers");
}

TEST(Hotspots, SwitchedOffInThePlayersSettings) {
    gametest::Device d;
    d.settings["hotspots"] = engine::Value(false);
    Game g(d);
    g.enter("f1");
    g.stage->keyDown("Space");
    EXPECT_EQ(g.at("hotspots"), nullptr);
}

}  // namespace
