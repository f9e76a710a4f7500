// Frames of a running game allocate nothing once everything on screen has been made: every
// operator new of this program is counted (counting_allocator.cpp).
#include "../game/harness.hpp"
#include "counting_allocator.hpp"
#include "frontend/main_queue.hpp"
#include "frontend/renderer.hpp"
#include "frontend/screenshot.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using gametest::Game;

// Allocations of each of `frames` frames: the clock moved one frame tick, then drawn.
std::vector<std::size_t> perFrame(Game& g, frontend::OffscreenCanvas& canvas, int frames) {
    std::vector<std::size_t> counts;
    counts.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        std::size_t before = gAllocations;
        g.wait(1000 / 30);
        canvas.draw(*g.stage);
        counts.push_back(gAllocations - before);
    }
    return counts;
}

// The game's one-second clock may allocate when it fires; nothing else may, frame after frame.
TEST(SteadyFrames, StandingInARoomAllocatesOnlyWhenTheClockFires) {
    Game g;
    g.enter("f1");
    frontend::OffscreenCanvas canvas(800, 480);
    ASSERT_EQ(canvas.error(), "");
    perFrame(g, canvas, 90);  // the fade, and every picture of the room made
    // The pictures of the room's other frames (its close-ups) are made meanwhile, on workers.
    for (int i = 0; i < 5000 && canvas.renderer()->stats().warming; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        perFrame(g, canvas, 1);
    }
    ASSERT_FALSE(canvas.renderer()->stats().warming);
    auto counts = perFrame(g, canvas, 300);
    int allocating = 0;
    for (std::size_t n : counts) allocating += n > 0;
    EXPECT_LE(allocating, 10) << "300 frames are ten seconds";
}

// The window's loop drains the queue of work from other threads every turn; a turn with none
// must not allocate, nor one after a job was run.
TEST(SteadyFrames, DrainingTheMainQueueAllocatesOnlyForJobs) {
    frontend::MainQueue queue;
    int ran = 0;
    queue.post([&] { ++ran; });
    std::size_t before = gAllocations;
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(ran, 1);
    std::size_t afterJob = gAllocations;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(queue.drain(), 0u);
    EXPECT_EQ(gAllocations - afterJob, 0u);
    EXPECT_GT(afterJob - before, 0u) << "the counting allocator counts nothing";
}

// A clip playing a looping timeline whose keys move a picture, and a long tween on another:
// every frame changes what is drawn, and none allocates.
TEST(SteadyFrames, AnimationAndTweensAllocateNothing) {
    std::string square =
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><rect "
        "width='20' height='20' fill='#c8553d'/></svg>";
    std::string lib = R"({"root": "Main", "stage": {"width": 200, "height": 100},
      "pictures": {"sq.svg": ")" +
                      square + R"("},
      "clips": {
        "Main": {"items": [{"name": "spin", "clip": "Spinner"},
                           {"name": "slide", "picture": "sq.svg", "y": 60}]},
        "Spinner": {"frames": 12, "layers": [{"keys": [
          {"frame": 1, "tween": true, "items": [{"name": "p", "picture": "sq.svg"}]},
          {"frame": 12, "items": [{"name": "p", "picture": "sq.svg", "x": 40, "alpha": 0.5}]}]}]}}})";
    engine::Scheduler scheduler(30);
    engine::BehaviourRegistry registry;
    engine::Stage stage(engine::Library::fromJson(lib), registry, scheduler);
    stage.start();
    auto slide = stage.root().child("slide")->shared_from_this();
    scheduler.tween(slide, 1000.0, {.x = 180});
    frontend::OffscreenCanvas canvas(200, 100);
    ASSERT_EQ(canvas.error(), "");
    auto frames = [&](int n) -> std::size_t {
        std::size_t before = gAllocations;
        for (int i = 0; i < n; ++i) {
            std::uint64_t revision = stage.revision();
            scheduler.advanceBy(1000 / 30 + 1);
            EXPECT_NE(stage.revision(), revision) << "nothing moved";
            canvas.draw(stage);
        }
        return gAllocations - before;
    };
    frames(30);  // every place of the picture seen once: all of it made
    EXPECT_EQ(frames(120), 0u);
}

}  // namespace
