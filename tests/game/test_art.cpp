#include "harness.hpp"

#include "game/check/art_check.hpp"
#include "game/objects/spot_clips.hpp"
#include "game/rooms/room_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using gametest::Game;

namespace {

// Every child, frame and label that the code reaches by name is in the art where it looks.
TEST(ArtContract, MainClipScreensAndHud) {
    auto lib = gametest::art();
    const auto* ads = lib->find("Ads");
    ASSERT_NE(ads, nullptr);
    // Labels cover frames 2 to 10; frame 1 is where a new game stands and is looked at below
    // before any jump.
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
    // Uses EXPECT rather than ASSERT, so one run lists all the paths that fail. The frame number
    // is in the message because the same path, such as popUp, is asked for on several frames.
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
    // The root still stands on the last room of the loop, so the lookups from here on read the HUD
    // as that frame holds it.
    EXPECT_EQ(g.clip("BlackTween")->totalFrames(), 12);
    EXPECT_EQ(g.clip("pause_btn")->totalFrames(), 2);
    EXPECT_NE(g.root().text("timer_txt"), nullptr);
    // Item icons count from 1, bar slots from 0: md1 to md51, nn0 to nn19.
    for (int id = 1; id <= 51; ++id) need("pannals.content.md" + std::to_string(id));
    for (int k = 0; k < 20; ++k) need("pannals.content.nn" + std::to_string(k));
    EXPECT_NE(g.clip("pannals.content.md9")->text("gtxt"), nullptr);
    for (auto d : {"d1", "d2", "d3"}) need(std::string("pannals.content.md47.") + d);
    auto* called = g.clip("called");
    // One frame for each item id, since a pick-up shows the item by going to the frame of its
    // number. Item 47 has three parts, so they are looked up only after the jump to frame 47.
    EXPECT_EQ(called->totalFrames(), 51);
    called->gotoAndStop(47);
    for (auto d : {"d1", "d2", "d3"}) need(std::string("called.") + d);
}

// Ties three sources together: the room graph gives the label and wrapper, the art gives the
// controller clip, and that clip's class name gives the room's rules.
TEST(ArtContract, RoomsSpotsAndLooseItems) {
    Game g;
    for (const auto& room : game::roomGraph()) {
        g.root().gotoAndStop(room.label);
        auto* dor = g.clip(std::string(room.wrapper) + ".dor");
        ASSERT_NE(dor, nullptr) << room.label;
        const auto* spec = game::roomSpec(dor->className());
        ASSERT_NE(spec, nullptr) << room.label << " controller " << dor->className();
        // The rules were found by class name alone, so a controller placed in the wrong room would
        // still get this far; comparing the labels catches it.
        EXPECT_EQ(spec->label, std::string(room.label));
        // Spots are numbered from 1 without gaps. With three rules, m1 to m3 must be there and, by
        // the check after the loop, m4 must not, so neither side can grow alone.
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
    // Read from the library's classes, not from a running game: an mm on any key of any layer
    // counts, even if it is absent from the first frame. One class is excused by name.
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

// A copy of the game's art with one text of one file replaced.
std::shared_ptr<engine::Library> artWith(const std::string& file, const std::string& from,
                                         const std::string& to) {
    namespace fs = std::filesystem;
    // The same directory serves each call. It is emptied first because a plain recursive copy
    // fails on files that already exist, and because one case's change must not stay for the next.
    fs::path dir = fs::path(::testing::TempDir()) / "sixrooms-art-check";
    fs::remove_all(dir);
    fs::copy(fs::path(SIXROOMS_SOURCE_DIR) / "art", dir, fs::copy_options::recursive);
    std::ifstream in(dir / file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // Only the first occurrence is replaced. If the text is not there the test fails here and the
    // art is loaded unchanged, which tells an outdated case apart from a checker that overlooked
    // something.
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from << " is not in " << file;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    in.close();
    // The stream is a temporary, so it is closed and its text written out at the end of this
    // statement, before the directory is loaded.
    std::ofstream(dir / file) << s;
    return engine::Library::loadDirectory(dir);
}

// The path must match exactly, the words may be any part of the text, and a finding marked as
// known does not count.
bool reported(const std::vector<game::ArtFinding>& found, const std::string& path,
              const std::string& words) {
    for (const auto& f : found)
        if (f.path == path && f.what.find(words) != std::string::npos && !f.known) return true;
    return false;
}

TEST(ArtCheck, CatchesArtThatTheCodeCannotReach) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* path;
        const char* words;
    };
    std::vector<Case> cases = {
        // The clock text the HUD set-up writes to is gone.
        {"clips/shell.json", R"("name": "timer_txt")", R"("name": "clock_txt")", "timer_txt",
         "is looked up by the code here and is not on frame 4"},
        // A control the code never arms.
        {"clips/shell.json", R"("name": "again_btn")", R"("name": "replay_btn")", "replay_btn",
         "nothing is armed on it"},
        // The walkthrough control slid under the clock's plaque, which takes its presses.
        {"clips/shell.json",
         R"("name": "walk_btn",
                  "clip": "WalkBtn",
                  "x": 524)",
         R"("name": "walk_btn",
                  "clip": "WalkBtn",
                  "x": 680)",
         "walk_btn", "a press on it goes to root"},
        // The panel's close button renamed: the panel's views look for it in vain, and the
        // renamed one does nothing.
        {"clips/panel.json", R"("name": "btn")", R"("name": "close_btn")", "panel.btn",
         "is looked up by the code here and is not on frame"},
        {"clips/panel.json", R"("name": "btn")", R"("name": "close_btn")", "panel.close_btn",
         "nothing is armed on it"},
        // The lower arrow moved up over the last slot.
        {"clips/hud.json", R"("y": 408.3)", R"("y": 398)", "pannals", "must match"},
        // The stone lying at the foot of the workshop again, half under the banner.
        {"clips/room_f2.json",
         R"("name": "stone",
                  "clip": "Item14",
                  "x": 318,
                  "y": 412)",
         R"("name": "stone",
                  "clip": "Item14",
                  "x": 318,
                  "y": 440)",
         "dor3.dor.stone", "under the banner strip"},
        // The hall's close-up back button sunk to where the banner covers a third of it.
        {"clips/room_main.json",
         R"("name": "Down_btn",
                  "clip": "BackBtn",
                  "x": 440,
                  "y": 418)",
         R"("name": "Down_btn",
                  "clip": "BackBtn",
                  "x": 440,
                  "y": 440)",
         "dor1.Down_btn", "under the banner strip"},
        // The matches that the fireplace offers once the torch is lit, sunk under the banner:
        // found with the fireplace shown at rest after its use.
        {"clips/room_f4.json",
         R"("name": "fire",
                  "clip": "Item27",
                  "x": 622,
                  "y": 408)",
         R"("name": "fire",
                  "clip": "Item27",
                  "x": 622,
                  "y": 440)",
         "dor5.dor.m1.box.fire", "under the banner strip"},
        // A taller banner drawn in the art (its badge standing above the strip) covers the
        // back button where it now stands: the strip is measured from the art.
        {"clips/services.json",
         R"("name": "badge",
     "x": 6,
     "y": 6)",
         R"("name": "badge",
     "x": 6,
     "y": -40)",
         "dor1.Down_btn", "under the banner strip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        auto found = game::checkGameArt(artWith(c.file, c.from, c.to));
        EXPECT_TRUE(reported(found, c.path, c.words))
            << "not reported: " << c.path << " " << c.words;
    }
    // The game's own art, as it stands, has nothing but what is known.
    for (const auto& f : game::checkGameArt(gametest::art()))
        EXPECT_TRUE(f.known) << game::describe(f);
}

TEST(ArtCheck, AnIconThatPaintsPastItsSlotFrameIsReported) {
    // Pretend every picture paints its whole canvas: a 64 px icon is then wider than its
    // 62 px slot.
    auto whole = [](const engine::PictureAsset& p) {
        // The mask is a flat array, row after row, so pixel x, y is at y * width + x; a 64 by 64
        // picture gives 4096 entries, all inked.
        engine::InkMask m;
        m.width = static_cast<int>(p.width);
        m.height = static_cast<int>(p.height);
        m.ink.assign(static_cast<std::size_t>(m.width * m.height), true);
        return m;
    };
    auto found = game::checkGameArt(gametest::art(), whole);
    EXPECT_TRUE(reported(found, "pannals.content.md41", "paints outside its slot's frame"));
    // An icon drawn at half size inside the same canvas fits.
    auto half = [&](const engine::PictureAsset& p) {
        engine::InkMask m = whole(p);
        // Starting from the full mask keeps the size right. Pictures whose name does not begin
        // with items/ stay fully inked; only the icons shrink.
        if (p.name.rfind("items/", 0) != 0) return m;
        // Columns and rows 16 to 47 are inked: a 32 px square in the middle of a 64 px canvas,
        // well inside the 62 px slot.
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                m.ink[static_cast<std::size_t>(y * m.width + x)] =
                    x >= 16 && x < 48 && y >= 16 && y < 48;
        return m;
    };
    for (const auto& f : game::checkGameArt(gametest::art(), half))
        EXPECT_TRUE(f.known) << game::describe(f);
}

}  // namespace
