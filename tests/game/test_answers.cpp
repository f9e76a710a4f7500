// Every tap answers: a tap on a spot, a control or a bar item changes the game or shows a
// caption; a drop that fits nowhere says so.
#include "game/context/caption.hpp"
#include "game/context/context.hpp"
#include "game/inventory/bar.hpp"
#include "game/inventory/catalogue.hpp"
#include "game/rooms/room_table.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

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

// Taps `path` in a fresh game standing in `room` holding `items`: what answered.
std::string tap(const std::string& room, const std::string& path, const std::vector<int>& items,
                const gametest::Device& d = {}) {
    gametest::Game g(d);
    g.newGame();
    g.wait(2000);  // past the caption naming the first room
    if (room != "main") g.enter(room), g.wait(2000);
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
            // The covered niche's middle lies under the rope, which a tap does not move.
            if (path == "dor4.dor.m3") continue;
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
