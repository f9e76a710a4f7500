/*
 * Runs timers, frame ticks, easing curves and tweens on a virtual clock and checks both their
 * order and the moment each one fires. Nothing happens until a test advances the clock, and
 * callbacks log the scheduler's own time, so the expected values are exact and no real waiting is
 * involved. The timer tests use a bare scheduler; the tween tests move a picture on a started
 * stage, and the last ones take the target or the behaviour away while work is still due.
 */
#include "support.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace testlib;
using engine::Ease;
using engine::Scheduler;

namespace {

TEST(Scheduler, TimersDelaysAndTicksRunInDueThenScheduledOrder) {
    Scheduler s(30);
    std::vector<std::string> log;
    s.setFrameListener([&] { log.push_back("tick@" + std::to_string(s.now())); });
    auto every = s.setInterval(100, [&] { log.push_back("every@" + std::to_string(s.now())); });
    s.setTimeout(100, [&] { log.push_back("once@" + std::to_string(s.now())); });
    s.setTimeout(0, [&] { log.push_back("now@" + std::to_string(s.now())); });
    s.advanceTo(100);
    // Ticks fall on whole milliseconds of 1000/30: 33, 66, 100. The tick at 100 was scheduled
    // at 66, after the interval and the delay, so it runs after them.
    EXPECT_EQ(log, (std::vector<std::string>{"now@0", "tick@33", "tick@66", "every@100", "once@100",
                                             "tick@100"}));
    log.clear();
    s.cancel(every);
    EXPECT_FALSE(s.pending(every));
    // Clearing the listener ends the ticks as well; otherwise they would fill the log on the way
    // to 1000 and hide whether the interval had really stopped.
    s.setFrameListener({});
    s.advanceTo(1000);
    EXPECT_TRUE(log.empty()) << "a stopped interval stays stopped";
    EXPECT_EQ(s.now(), 1000);
}

TEST(Scheduler, IntervalThatStopsItselfAndDelayInsideDelay) {
    Scheduler s;
    int n = 0;
    // Declared ahead of the call because the callback captures it by reference and reads it when
    // it fires, after the assignment. The interval runs at 1000, 2000 and 3000, then cancels
    // itself from within.
    Scheduler::Handle h = 0;
    h = s.setInterval(1000, [&] {
        if (++n == 3) s.cancel(h);
    });
    std::vector<engine::TimeMs> at;
    // The inner delay counts from the moment the outer one fires, 200, and not from the advance's
    // target of 10000, so it lands at 400.
    s.setTimeout(200, [&] { s.setTimeout(200, [&] { at.push_back(s.now()); }); });
    s.advanceTo(10000);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(at, (std::vector<engine::TimeMs>{400}));
}

TEST(Scheduler, EasingCurves) {
    struct Case {
        Ease e;
        double t, want;
    };
    // Default is a quadratic ease-out: at half time 1 - 0.5 * 0.5 gives 0.75.
    for (auto c : std::vector<Case>{{Ease::Linear, 0.5, 0.5},
                                    {Ease::Default, 0.5, 0.75},
                                    {Ease::SineIn, 0.5, 1 - std::cos(M_PI / 4)},
                                    {Ease::SineIn, 1, 1},
                                    {Ease::BackOut, 0, 0},
                                    {Ease::BackOut, 1, 1}}) {
        EXPECT_NEAR(engine::applyEase(c.e, c.t), c.want, 1e-9);
    }
    double peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, engine::applyEase(Ease::BackOut, i / 100.0));
    EXPECT_GT(peak, 1.05) << "back-out overshoots before it settles";
}

struct TweenWorld : World {
    TweenWorld() : World(library(R"("Root": {"items": [{"name": "m", "picture": "sq"}]})")) {
        stage->start();
    }
    // Hands out shared ownership, where at() gives a plain pointer; a test that keeps the result
    // also keeps the object alive.
    std::shared_ptr<engine::DisplayObject> m() { return at("m")->shared_from_this(); }
};

TEST(Tweens, ReachExactEndValuesAtTheirEndAndChainInOrder) {
    TweenWorld w;
    auto m = w.m();
    std::vector<std::string> log;
    // The three legs of a flight: move and grow, shrink in place, move with sine ease-in.
    w.scheduler.tween(m, 0.5, {.x = 450, .y = 217, .scaleX = 4, .scaleY = 4}, Ease::Default, [&] {
        log.push_back("leg1@" + std::to_string(w.scheduler.now()));
        w.scheduler.tween(m, 0.3, {.scaleX = 1, .scaleY = 1}, Ease::Default, [&] {
            log.push_back("leg2@" + std::to_string(w.scheduler.now()));
            w.scheduler.tween(m, 0.3, {.x = 40, .y = 110}, Ease::SineIn,
                              [&] { log.push_back("leg3@" + std::to_string(w.scheduler.now())); });
        });
    });
    // Half of the first leg's 500 ms: x should be near 450 * 0.75 = 337.5, well past 225.
    w.scheduler.advanceTo(250);
    EXPECT_GT(m->x(), 225) << "quad ease-out is past halfway at half time";
    EXPECT_LT(m->x(), 450);
    w.scheduler.advanceTo(2000);
    // Each leg starts when the one before completes, even inside a single advance: 500, then 500 +
    // 300, then 800 + 300.
    EXPECT_EQ(log, (std::vector<std::string>{"leg1@500", "leg2@800", "leg3@1100"}));
    EXPECT_DOUBLE_EQ(m->x(), 40);
    EXPECT_DOUBLE_EQ(m->y(), 110);
    EXPECT_DOUBLE_EQ(m->scaleX(), 1);
    EXPECT_EQ(w.scheduler.runningTweens(), 0u);
}

TEST(Tweens, NewerTweenTakesOverPropertiesAndStoppedOnesNeverComplete) {
    TweenWorld w;
    auto m = w.m();
    int firstDone = 0, secondDone = 0;
    w.scheduler.tween(m, 1.0, {.x = 100, .alpha = 0}, Ease::Linear, [&] { ++firstDone; });
    w.scheduler.advanceTo(500);
    // Takes x over from about 50, where the first tween has brought it, and leaves alpha alone.
    // Halfway to -100, at 1000 ms, x is about -25.
    auto second = w.scheduler.tween(m, 1.0, {.x = -100}, Ease::Linear, [&] { ++secondDone; });
    w.scheduler.advanceTo(1000);
    EXPECT_EQ(firstDone, 1) << "the first still owns alpha and completes";
    EXPECT_DOUBLE_EQ(m->alpha(), 0);
    EXPECT_LT(m->x(), 50) << "x follows the second tween";
    // Cancelled at 1000, before its end at 1500; the clock then runs well past that end to show
    // the callback stays silent.
    w.scheduler.cancel(second);
    w.scheduler.advanceTo(3000);
    EXPECT_EQ(secondDone, 0);
}

TEST(Tweens, TargetThatGoesAwayEndsTheTweenQuietly) {
    TweenWorld w;
    int done = 0;
    {
        // The inner block lets go of the test's own shared pointer, which would otherwise keep the
        // target alive after the stage is replaced.
        auto m = w.m();
        w.scheduler.tween(m, 0.2, {.y = 50}, Ease::Default, [&] { ++done; });
    }
    w.root().gotoAndStop(1);
    // Drop the child by removing its span: rebuild the world's root on another library.
    w.stage = std::make_unique<engine::Stage>(library(R"("Root": {"items": []})"), w.registry,
                                              w.scheduler);
    w.stage->start();
    w.scheduler.advanceTo(1000);
    EXPECT_EQ(done, 0);
}

TEST(Behaviours, DelayOfAGoneBehaviourIsDropped) {
    World w(library(
        R"("Root": {"frames": 2, "layers": [{"keys": [{"frame": 1, "items": [{"name": "k", "clip": "K"}]}, {"frame": 2}]}]}, "K": {"items": [{"picture": "sq"}]})"));
    int fired = 0;
    struct K : engine::Behaviour {
        K(engine::Clip& c, int& f) : Behaviour(c) {
            frame(1, [this, &f] { after(200, [&f] { ++f; }); });
        }
    };
    // A factory is bound here, not the type alone, because K's constructor also needs the counter.
    w.registry.bind("K", [&](engine::Clip& c) { return std::make_unique<K>(c, fired); });
    w.stage->start();
    // The clock still stands at 0 here, so the 200 ms delay begun on frame 1 is pending when its
    // behaviour goes.
    w.root().gotoAndStop(2);  // k is dropped before its delay ends
    w.scheduler.advanceTo(1000);
    EXPECT_EQ(fired, 0);
}

}  // namespace
