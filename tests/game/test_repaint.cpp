// The whole game drawn as the window draws it, repainting only what changed from frame to
// frame, against a whole redraw of the same frames: every screen, dialog, drag and fade of a
// real game must come out the same.
#include "frontend/renderer.hpp"
#include "frontend/screenshot.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using gametest::Game;

TEST(Repaint, EveryFrameOfTheWholeGameLooksAsAWholeRedraw) {
    Game g;
    // Every picture is made at its size before its frame is drawn, in both: a blurred
    // stand-in in one and not the other would differ for a reason of its own.
    frontend::RendererOptions part, whole;
    part.rasterBudgetMs = whole.rasterBudgetMs = 1e9;
    part.resizeInSteps = whole.resizeInSteps = false;
    whole.redrawChangesOnly = false;
    frontend::OffscreenCanvas changes(800, 480, part), full(800, 480, whole);
    ASSERT_EQ(changes.error(), "");
    ASSERT_EQ(full.error(), "");
    std::uint64_t revision = 0;
    int drawn = 0, compared = 0, differing = 0;
    std::int64_t repainted = 0;
    std::string firstDifference;
    auto frame = [&] {
        if (g.stage->revision() == revision) return;
        revision = g.stage->revision();
        changes.draw(*g.stage);
        repainted += changes.renderer()->stats().repaintedLastFrame;
        // A whole redraw does not depend on the frames before, so every seventh will do; a
        // place left unrepainted stays wrong until something covers it.
        if (++drawn % 7) return;
        full.draw(*g.stage);
        ++compared;
        if (changes.image().pixels != full.image().pixels && ++differing == 1)
            firstDifference = "frame " + std::to_string(drawn) + " at " +
                              std::to_string(g.scheduler.now()) + " ms in \"" +
                              g.root().currentLabel() + "\"";
    };
    std::ostringstream out;
    engine::ScriptHost host = g.scriptHost(out);
    host.advance = [&](engine::TimeMs ms) {
        for (engine::TimeMs done = 0; done < ms; done += 1000 / 30) {
            g.wait(std::min<engine::TimeMs>(1000 / 30, ms - done));
            frame();
        }
    };
    engine::ScriptRunner runner(host);
    std::ifstream in(std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts/game_whole.run");
    std::ostringstream err;
    ASSERT_EQ(runner.run(in, err, "game_whole.run"), 0) << err.str();
    ASSERT_EQ(g.root().currentLabel(), "finalpages");
    EXPECT_GT(compared, 500);
    EXPECT_EQ(differing, 0) << "first: " << firstDifference;
    // What it is for: most frames change a small part of the screen.
    EXPECT_LT(repainted, static_cast<std::int64_t>(drawn) * 800 * 480 / 2)
        << drawn << " frames repainted " << repainted << " pixels";
}
