// Keyboard play: the whole game's route played with Tab, Shift+Tab, Return and Escape alone.
#include "harness.hpp"

#include "game/context/context.hpp"
#include "game/input/keyboard.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using gametest::Game;

namespace {

// Plays a script of pointer commands by keys: every `click` and `press` becomes Tabs to the
// object and Return, every `drag` Tabs to the item, Return, Tabs to the drop area and Return.
// Waits and expectations run as they stand.
struct KeyPlayer {
    Game& g;
    engine::ScriptRunner runner;
    int keys = 0;

    explicit KeyPlayer(Game& game, engine::ScriptHost host) : g(game), runner(std::move(host)) {}

    std::string key(const std::string& name) {
        ++keys;
        return runner.runLine("key " + name);
    }

    // The stop a tap on `path` goes to: the object itself, else the innermost stop holding it.
    static int stopFor(const std::vector<game::FocusStop>& stops, const std::string& path) {
        int best = -1;
        for (int i = 0; i < static_cast<int>(stops.size()); ++i) {
            const std::string& s = stops[static_cast<std::size_t>(i)].path;
            if (s == path) return i;
            if (path.size() > s.size() && path.compare(0, s.size(), s) == 0 &&
                path[s.size()] == '.' &&
                (best < 0 || s.size() > stops[static_cast<std::size_t>(best)].path.size()))
                best = i;
        }
        return best;
    }

    // Tab or Shift+Tab, whichever way is shorter, until the ring is on `path`.
    std::string ringOn(const std::string& path) {
        const auto stops = game::focusOrder(*g.stage);
        const int want = stopFor(stops, path);
        if (want < 0) {
            std::string seen;
            for (const auto& s : stops) seen += " " + s.path;
            return "no stop for " + path + " among:" + seen;
        }
        const std::string& target = stops[static_cast<std::size_t>(want)].path;
        const int n = static_cast<int>(stops.size());
        int at = -1;
        for (int i = 0; i < n; ++i)
            if (stops[static_cast<std::size_t>(i)].path == game::focusedPath()) at = i;
        const int forward = at < 0 ? want + 1 : ((want - at) % n + n) % n;
        const int backward = at < 0 ? n - want : n - forward;
        const char* way = forward <= backward ? "Tab" : "Shift+Tab";
        for (int k = 0; k <= n && game::focusedPath() != target; ++k)
            if (auto e = key(way); !e.empty()) return e;
        if (game::focusedPath() != target)
            return "the ring went to " + game::focusedPath() + ", not " + target;
        return {};
    }

    std::string line(const std::string& text) {
        std::istringstream words(text);
        std::string cmd, a, b;
        words >> cmd >> a >> b;
        if (cmd == "click" || cmd == "press") {
            if (auto e = ringOn(a); !e.empty()) return e;
            return key("Return");
        }
        if (cmd == "drag") {
            if (auto e = ringOn(a); !e.empty()) return e;
            if (auto e = key("Return"); !e.empty()) return e;
            if (!game::keysHoldItem()) return "Return on " + a + " held nothing";
            if (auto e = ringOn(b); !e.empty()) return e;
            return key("Return");
        }
        if (cmd == "down" || cmd == "move" || cmd == "up") return "a pointer command: " + text;
        return runner.runLine(text);
    }
};

}  // namespace

TEST(KeyboardPlay, TheWholeGameIsPlayedWithoutAPointer) {
    Game g;
    std::ostringstream out;
    KeyPlayer player(g, g.scriptHost(out));
    // Every pointer event that did not come from a key's press would be told here.
    int pointerEvents = 0;
    g.stage->setInputListener([&](auto, double, double) { ++pointerEvents; });
    std::ifstream in(std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts/game_whole.run");
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::string e = player.line(text);
        ASSERT_TRUE(e.empty()) << "game_whole.run:" << number << ": " << text << ": " << e;
    }
    EXPECT_EQ(g.root().currentLabel(), "finalpages");
    EXPECT_TRUE(g.ads().bar().items.empty()) << "every item was used up on the way";
    EXPECT_EQ(pointerEvents, 0);
    std::cout << "keys pressed: " << player.keys << "\n";
}

TEST(KeyboardPlay, AHeldItemHoversOverTheRingedDropAreaAndEscapePutsItBack) {
    Game g;
    std::ostringstream out;
    KeyPlayer player(g, g.scriptHost(out));
    for (const char* step :
         {"wait 5000", "waitfor root.label \"playpage\" 15000", "click play_btn", "click next_btns",
          "click Right_btn", "wait 300", "give 20", "wait 1400", "click dor2.dor.m3", "wait 300"})
        ASSERT_EQ(player.line(step), "") << step;
    ASSERT_EQ(g.clip("dor2.dor.m3")->currentFrame(), 2) << "the chest's close-up is open";

    ASSERT_EQ(player.ringOn("pannals.content.md20"), "");
    ASSERT_EQ(player.key("Return"), "");
    ASSERT_TRUE(game::keysHoldItem());
    const auto stops = game::focusOrder(*g.stage);
    ASSERT_FALSE(stops.empty());
    for (const auto& stop : stops) EXPECT_TRUE(stop.drop) << stop.path;
    ASSERT_EQ(player.ringOn("dor2.dor.m3.box.hit"), "");
    auto* copy = g.ads().bar().flyingCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(engine::hitTestObject(*copy, *g.at("dor2.dor.m3.box.hit")))
        << "the held item hovers over the ringed area";

    ASSERT_EQ(player.key("Escape"), "");
    EXPECT_FALSE(game::keysHoldItem());
    auto* dialog = g.ads().hud("morebg_7copy2_7");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->visible()) << "Escape went to the held item, not to the exit dialog";
    g.wait(600);
    EXPECT_FALSE(MyVar::sawBladeOnTrunk) << "put back, not used";
    EXPECT_EQ(g.ads().bar().items, std::vector<int>{20});
    EXPECT_TRUE(g.at("pannals.content.md20")->visible()) << "the item is back in the bar";
    EXPECT_FALSE(game::context().inputLocked());

    // A script's `key escape` is the same key.
    ASSERT_EQ(player.ringOn("pannals.content.md20"), "");
    ASSERT_EQ(player.key("Return"), "");
    ASSERT_TRUE(game::keysHoldItem());
    ASSERT_EQ(player.key("escape"), "");
    EXPECT_FALSE(game::keysHoldItem());
    EXPECT_FALSE(dialog->visible()) << "escape went to the held item, not to the exit dialog";
    g.wait(600);

    // Held again and let go on the ring: used, as a drag there would.
    ASSERT_EQ(player.line("drag pannals.content.md20 dor2.dor.m3.box.hit"), "");
    EXPECT_TRUE(MyVar::sawBladeOnTrunk);
    EXPECT_TRUE(g.ads().bar().items.empty());

    ASSERT_EQ(player.key("Escape"), "");
    EXPECT_TRUE(dialog->visible()) << "with nothing held, Escape asks to quit";
}
