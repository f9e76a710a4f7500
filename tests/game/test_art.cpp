#include "harness.hpp"

#include "game/objects/spot_clips.hpp"
#include "game/rooms/room_table.hpp"

#include <gtest/gtest.h>

using gametest::Game;

namespace {

// Every child, frame and label that the code reaches by name is in the art where it looks.
TEST(ArtContract, MainClipScreensAndHud) {
    auto lib = gametest::art();
    const auto* ads = lib->find("Ads");
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->frames, 10);
    for (auto [label, frame] : std::vector<std::pair<const char*, int>>{{"playpage", 2},
                                                                        {"instrcutionpage", 3},
                                                                        {"main", 4},
                                                                        {"f1", 5},
                                                                        {"f2", 6},
                                                                        {"f3", 7},
                                                                        {"f4", 8},
                                                                        {"f5", 9},
                                                                        {"finalpages", 10}})
        EXPECT_EQ(ads->frameOfLabel(label), frame) << label;

    Game g;
    auto need = [&](const std::string& path) {
        EXPECT_NE(g.at(path), nullptr) << "frame " << g.root().currentFrame() << ": " << path;
    };
    need("popUp");
    need("intro");
    EXPECT_EQ(g.clip("intro")->totalFrames(), 274);
    g.root().gotoAndStop("playpage");
    for (auto p : {"play_btn", "loadbtn", "rateBtn", "popUp"}) need(p);
    g.root().gotoAndStop("instrcutionpage");
    for (auto p : {"next_btns", "rateBtn"}) need(p);
    g.root().gotoAndStop("finalpages");
    for (auto p : {"again_btn", "rateBtn", "total_txt"}) need(p);
    EXPECT_NE(g.root().text("total_txt"), nullptr);
    for (const auto& room : game::roomGraph()) {
        g.root().gotoAndStop(room.label);
        for (auto p : {"Right_btn", "Left_btn", "Up_btn", "Down_btn", "BlackTween", "pauseBg",
                       "pauseBg.pause_btn", "pause_btn", "timer_txt", "pannals", "pannals.content",
                       "pannals.Up_Arr", "pannals.Down_Arr", "called", "panel", "watch_vid",
                       "walk_btn", "rateBtn", "popUp"})
            need(p);
        need(std::string(room.wrapper) + ".dor");
        need(std::string(room.wrapper) + ".Down_btn");
    }
    EXPECT_EQ(g.clip("BlackTween")->totalFrames(), 12);
    EXPECT_EQ(g.clip("pause_btn")->totalFrames(), 2);
    EXPECT_NE(g.root().text("timer_txt"), nullptr);
    for (int id = 1; id <= 51; ++id) need("pannals.content.md" + std::to_string(id));
    for (int k = 0; k < 20; ++k) need("pannals.content.nn" + std::to_string(k));
    EXPECT_NE(g.clip("pannals.content.md9")->text("gtxt"), nullptr);
    for (auto d : {"d1", "d2", "d3"}) need(std::string("pannals.content.md47.") + d);
    auto* called = g.clip("called");
    EXPECT_EQ(called->totalFrames(), 51);
    called->gotoAndStop(47);
    for (auto d : {"d1", "d2", "d3"}) need(std::string("called.") + d);
}

TEST(ArtContract, RoomsSpotsAndLooseItems) {
    Game g;
    for (const auto& room : game::roomGraph()) {
        g.root().gotoAndStop(room.label);
        auto* dor = g.clip(std::string(room.wrapper) + ".dor");
        ASSERT_NE(dor, nullptr) << room.label;
        const auto* spec = game::roomSpec(dor->className());
        ASSERT_NE(spec, nullptr) << room.label << " controller " << dor->className();
        EXPECT_EQ(spec->label, std::string(room.label));
        for (int n = 1; n <= static_cast<int>(spec->spots.size()); ++n) {
            auto* spot = dor->clip("m" + std::to_string(n));
            ASSERT_NE(spot, nullptr) << room.label << " m" << n;
            EXPECT_GE(spot->totalFrames(), 2) << room.label << " m" << n << " needs its close-up";
        }
        EXPECT_EQ(dor->clip("m" + std::to_string(spec->spots.size() + 1)), nullptr)
            << room.label << ": more spots than rules";
        for (const auto& item : spec->loose)
            EXPECT_NE(dor->child(item.child), nullptr) << room.label << " " << item.child;
        if (spec->ropeRoom) {
            EXPECT_NE(dor->clip("ss"), nullptr);
            EXPECT_NE(dor->clip("ss1"), nullptr);
        }
    }
    for (const auto& look : game::spotLooks()) {
        const auto* cls = gametest::art()->find(look.spotClass);
        ASSERT_NE(cls, nullptr) << look.spotClass;
        bool hasMm = false;
        for (const auto& layer : cls->layers)
            for (const auto& key : layer.keys)
                for (const auto& p : key.items) hasMm = hasMm || p.name == "mm";
        EXPECT_TRUE(hasMm || std::string(look.spotClass) == "Symbol32_260")
            << look.spotClass << " has no mm";
    }
}

}  // namespace
