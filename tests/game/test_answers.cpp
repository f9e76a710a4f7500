// Every tap answers: a tap on a spot, a control or a bar item changes the game or shows a
// caption; a drop that fits nowhere says so.
#include "game/context/caption.hpp"
#include "game/context/context.hpp"
#include "game/context/wobble.hpp"
#include "game/inventory/bar.hpp"
#include "game/inventory/catalogue.hpp"
#include "game/lifecycle/lifecycle.hpp"
#include "game/rooms/room_table.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace {

// What a tap may change that the player sees: the screen, the progress, the open close-ups and
// views, the bar, the dialogs and pages opened.
std::string seen(gametest::Game& g) {
    std::ostringstream o;
    o << g.root().currentLabel() << ' ' << MyVar::state.hash() << ' '
      << game::context().inputLocked() << ' ' << g.ads().clock().paused << ' ' << g.rating.pageOpens
      << ' ' << g.video.requests;
    for (const game::RoomRow& r : game::roomGraph())
        for (int m = 1; m <= 10; ++m)
            if (auto* s = g.clip(std::string(r.wrapper) + ".dor.m" + std::to_string(m)))
                o << ' ' << s->currentFrame();
    for (const char* c : {"panel", "watch_vid", "pauseBg", game::kExitDialog})
        if (auto* d = g.at(c)) o << ' ' << d->visible() << d->x() << d->y();
    if (auto* p = g.clip("panel")) o << " p" << p->currentFrame();
    for (int id : g.ads().bar().items) o << " i" << id;
    return o.str();
}

// A fresh game standing in `room` (with the close-up of spot `spot` open, when not 0), past the
// caption naming the room.
void standIn(gametest::Game& g, const std::string& room, int spot = 0) {
    g.newGame();
    g.wait(2000);
    if (room != "main") g.enter(room), g.wait(2000);
    if (spot) {
        g.click(std::string(game::roomByLabel(room)->wrapper) + ".dor.m" + std::to_string(spot));
        g.wait(500);
    }
}

// Taps `path` in a fresh game standing in `room` holding `items`, with the close-up of `spot`
// open when not 0: what answered.
std::string tap(const std::string& room, const std::string& path, const std::vector<int>& items,
                const gametest::Device& d = {}, int spot = 0) {
    gametest::Game g(d);
    standIn(g, room, spot);
    for (int id : items) g.ads().bar().takeIntoBar(id), g.wait(1500);
    // Not drawn yet (a spot that a use reveals) or not shown: nothing to tap.
    if (auto* o = g.at(path); !o || !o->shown() || o->stageBounds().empty()) return "hidden";
    const std::string before = seen(g);
    g.click(path);
    g.wait(100);
    const std::string caption = game::shownCaption();
    if (!caption.empty()) return caption;
    g.wait(1000);
    return seen(g) != before ? "changed" : "";
}

TEST(Answers, EverySpotControlAndBarItemAnswersATap) {
    for (const game::RoomRow& r : game::roomGraph()) {
        const game::RoomSpec* spec = nullptr;
        for (const auto& s : game::roomSpecs())
            if (std::string(s.label) == r.label) spec = &s;
        ASSERT_NE(spec, nullptr) << r.label;
        for (std::size_t m = 1; m <= spec->spots.size(); ++m) {
            const std::string path = std::string(r.wrapper) + ".dor.m" + std::to_string(m);
            EXPECT_NE(tap(r.label, path, {}), "") << path;
        }
        for (const char* c :
             {"Right_btn", "Left_btn", "Up_btn", "pause_btn", "walk_btn", "rateBtn"})
            EXPECT_NE(tap(r.label, c, {}), "") << r.label << " " << c;
    }
    for (const auto& item : game::catalogue()) {
        if (item.name[0] == '\0') continue;
        const std::string path = "pannals.content.md" + std::to_string(item.id);
        const std::string answer = tap("main", path, {item.id});
        EXPECT_NE(answer, "") << path;
        EXPECT_NE(answer, "hidden") << path;
    }
}

// The fixed parts a player would try: each says it won't move and shakes, coming to rest exactly
// where it began.
TEST(Answers, FixedPartsSayTheyWontMoveAndShakeBackToRest) {
    struct Part {
        const char* room;
        int spot;  // the close-up it is in; 0: the room view
        const char* path;
    };
    for (const Part& p :
         {Part{"main", 2, "dor1.dor.m2.box.knob"}, Part{"f1", 6, "dor2.dor.m6.box.wheel"},
          Part{"f3", 0, "dor4.dor.ss.coil"}}) {
        EXPECT_EQ(tap(p.room, p.path, {}, {}, p.spot), "It won't move.") << p.path;
        gametest::Game g;
        standIn(g, p.room, p.spot);
        auto* part = g.at(p.path);
        ASSERT_NE(part, nullptr) << p.path;
        const double home = part->x();
        const std::string before = seen(g);
        g.click(p.path);
        g.wait(120);
        EXPECT_NE(part->x(), home) << p.path << " shakes";
        EXPECT_LE(std::abs(part->x() - home), game::kWobbleReach) << p.path;
        g.click(p.path);  // a second tap mid-shake does not move its rest
        g.wait(game::kWobbleTime + 100);
        EXPECT_EQ(part->x(), home) << p.path << " at rest where it began";
        EXPECT_EQ(seen(g), before) << p.path << " changed nothing";
    }
}

// A shake cut short by the view closing, the room left or the app going away ends at rest.
TEST(Answers, AShakeCutShortEndsWhereItBegan) {
    struct Cut {
        const char* room;
        int spot;
        const char* path;
        std::function<void(gametest::Game&)> leave;
    };
    const std::vector<Cut> cuts = {
        {"f3", 0, "dor4.dor.ss.coil", [](gametest::Game& g) { g.click("Left_btn"); }},
        {"f3", 0, "dor4.dor.ss.coil", [](gametest::Game& g) { g.app.deactivate(); }},
        // The close-up closes behind the fade, still within the shake.
        {"f1", 6, "dor2.dor.m6.box.wheel",
         [](gametest::Game& g) {
             g.click("dor2.Down_btn");
             g.wait(game::kFadeDelay);
         }},
    };
    for (const Cut& c : cuts) {
        gametest::Game g;
        standIn(g, c.room, c.spot);
        std::shared_ptr<engine::DisplayObject> part = g.at(c.path)->shared_from_this();
        const double home = part->x();
        g.click(c.path);
        g.wait(60);
        ASSERT_TRUE(game::wobbling(*part)) << c.path;
        c.leave(g);
        EXPECT_EQ(part->x(), home) << c.path;
        EXPECT_FALSE(game::wobbling(*part)) << c.path;
        g.wait(1000);
        EXPECT_EQ(part->x(), home) << c.path;
    }
}

}  // namespace

TEST(Answers, ADropThatFitsNowhereSaysSoAndATapOnAnItemNamesIt) {
    gametest::Game g;
    g.newGame();
    EXPECT_EQ(game::shownCaption(), "The room with the exit door") << "named on entry";
    g.wait(2000);
    EXPECT_EQ(game::shownCaption(), "");
    g.ads().bar().takeIntoBar(33);
    g.wait(1500);
    g.drop(33, "dor1.dor.m6");
    g.wait(100);
    EXPECT_EQ(game::shownCaption(), "That doesn't go there.");
    EXPECT_EQ(g.ads().bar().items, std::vector<int>{33}) << "the spoon flew back";
    g.wait(3000);
    EXPECT_EQ(game::shownCaption(), "") << "the caption goes";
    g.click("pannals.content.md33");
    g.wait(100);
    EXPECT_EQ(game::shownCaption(), "The spoon");
    // The rating control on a device without a rating page says so, and opens nothing.
    gametest::Device bare;
    bare.adverts = false;
    EXPECT_EQ(tap("main", "rateBtn", {}, bare), "Nothing opens from here.");
}

// A continued game does not name again the rooms it named before it was left: they are kept in
// the player's settings beside the sound switch. What a hand-edited file holds there instead
// costs at most a name shown again.
TEST(Answers, AContinuedGameNamesOnlyTheRoomsItHasNotNamed) {
    engine::MemoryStore record;
    std::map<std::string, engine::Value> settings;
    {
        gametest::Game g;
        g.newGame();
        g.wait(2000);
        g.click("Right_btn");
        g.wait(500);
        EXPECT_EQ(game::shownCaption(), "The room with the tall clock");
        g.wait(2000);
        game::context().lifecycle->saveGame();
        for (const auto& [k, v] : g.store.flushed()) record.set(k, v);
        record.flush();
        settings = g.settings.flushed();
    }
    struct Case {
        const char* what;
        std::optional<engine::Value> roomsNamed;  // none: as the game wrote it
        std::string onContinue;                   // the caption in the room continued
    };
    for (const Case& c : {Case{"as written", std::nullopt, ""},
                          Case{"not a text", engine::Value(5.0), "The room with the tall clock"},
                          Case{"an unknown room", engine::Value("nowhere f1"), ""}}) {
        engine::MemoryStore disk;  // each case continues the same record
        for (const auto& [k, v] : record.flushed()) disk.set(k, v);
        disk.flush();
        gametest::Device d;
        d.store = &disk;
        d.settings = settings;
        if (c.roomsNamed) d.settings["roomsNamed"] = *c.roomsNamed;
        gametest::Game g(d);
        g.root().gotoAndStop("playpage");
        ASSERT_TRUE(g.at("loadbtn")->visible()) << c.what;
        g.click("loadbtn");
        g.wait(250);
        EXPECT_EQ(g.root().currentLabel(), "f1") << c.what;
        EXPECT_EQ(game::shownCaption(), c.onContinue) << c.what;
        g.wait(2000);
        g.click("Right_btn");
        g.wait(500);
        EXPECT_EQ(game::shownCaption(), "The room with the workbench") << c.what << ": a new room";
        g.wait(2000);
        g.click("Left_btn");
        g.wait(300);
        g.click("Left_btn");
        g.wait(500);
        EXPECT_EQ(game::shownCaption(), c.roomsNamed ? "The room with the exit door" : "")
            << c.what << ": the first room";
    }
}
