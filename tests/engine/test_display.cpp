/*
 * Checks how clips move along their timelines and what becomes of their children. Each test writes
 * its art as JSON, builds a World on it and starts the stage, which brings the root to frame 1;
 * tick() then moves playing clips on by a frame, while gotoAndStop() jumps and rests. Results are
 * read from the display tree by path, or from what behaviours note on arrival, and those must be
 * bound before start() to see the first frame.
 */
#include "support.hpp"

#include <gtest/gtest.h>

using namespace testlib;

namespace {

// Root: 4 frames. Layer "a" keeps `kid` (class Kid, 2 frames) over frames 1-2 and places a new
// `kid` on frame 4. Layer "b" places `other` on frame 3 only. Kid holds `inner` (class Leaf).
const char* kTimeline = R"(
  "Root": {"labels": {"start": 1, "later": 3}, "frames": 4, "layers": [
    {"name": "a", "keys": [
      {"frame": 1, "items": [{"name": "kid", "clip": "Kid", "x": 5}]},
      {"frame": 2, "items": [{"name": "kid", "clip": "Kid", "x": 5, "y": 7}]},
      {"frame": 3},
      {"frame": 4, "items": [{"name": "kid", "clip": "Kid"}]}]},
    {"name": "b", "keys": [
      {"frame": 3, "items": [{"name": "other", "clip": "Leaf"}]},
      {"frame": 4}]}]},
  "Kid": {"frames": 2, "items": [{"name": "inner", "clip": "Leaf"}, {"picture": "sq"}]},
  "Leaf": {"items": [{"picture": "sq"}]}
)";

// One child's whole subtree is done before its next sibling starts: a, its x and y, then b. Level
// by level it would be root a b x y x y.
TEST(Timeline, ArrivalRunsOwnActionThenNewChildrenDepthFirst) {
    World w(library(R"(
      "Root": {"items": [{"name": "a", "clip": "Mid"}, {"name": "b", "clip": "Mid"}]},
      "Mid": {"items": [{"name": "x", "clip": "Leaf"}, {"name": "y", "clip": "Leaf"}]},
      "Leaf": {"items": [{"picture": "sq"}]})"),
            {"Root", "Mid", "Leaf"});
    w.stage->start();
    EXPECT_EQ(w.log.joined(), "root:1 a:1 x:1 y:1 b:1 x:1 y:1");
}

TEST(Timeline, LabelsAndJumps) {
    World w(library(kTimeline), {"Root"});
    w.stage->start();
    auto& r = w.root();
    EXPECT_EQ(r.currentLabel(), "start");
    r.gotoAndStop("later");
    EXPECT_EQ(r.currentFrame(), 3);
    r.gotoAndStop(4);
    EXPECT_EQ(r.currentLabel(), "later") << "the label at or before the frame";
    r.gotoAndStop("no such label");
    EXPECT_EQ(r.currentFrame(), 4) << "an unknown label leaves the clip where it is";
    r.gotoAndStop(4);
    EXPECT_EQ(w.log.joined(), "root:1 root:3 root:4")
        << "a jump to the current frame is no arrival";
    r.gotoAndStop(99);
    EXPECT_EQ(r.currentFrame(), 4);
}

// Frames 1 and 2 are one span of kid, ended by the empty keyframe at 3. Inside it, only what
// differs between the keyframes is written to the child, so code's changes to the rest stay.
TEST(Timeline, ChildKeptAcrossItsSpanAndRebuiltOnReentry) {
    World w(library(kTimeline), {"Kid"});
    w.stage->start();
    auto& r = w.root();
    r.stop();
    auto* kid = w.clip("kid");
    ASSERT_NE(kid, nullptr);
    kid->setX(42);  // code changes the child...
    kid->setVar("tag", 1);
    r.gotoAndStop(2);  // ...and the parent moves on inside the child's span
    EXPECT_EQ(w.clip("kid"), kid);
    EXPECT_EQ(kid->x(), 42) << "x is the same on both keyframes, so code's value stands";
    EXPECT_EQ(kid->y(), 7) << "y changes between the keyframes, so the art's value applies";
    EXPECT_EQ(kid->var("tag").asInt(), 1);

    r.gotoAndStop(3);
    EXPECT_EQ(w.at("kid"), nullptr) << "the span is left: the child is dropped";
    EXPECT_NE(w.at("other"), nullptr);
    r.gotoAndStop(1);
    auto* again = w.clip("kid");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->x(), 5) << "a new instance from the art";
    EXPECT_EQ(again->var("tag").isNone(), true);
    // No tick runs here, so no kid reaches its second frame and each kid:1 stands for one
    // instance.
    EXPECT_EQ(w.log.joined(), "kid:1 kid:1") << "its first-frame action ran again";
}

TEST(Timeline, PlayingLoopsAndKeyframeOfSameNameOnAnotherSpanIsNew) {
    World w(library(kTimeline), {"Root"});
    w.stage->start();
    for (int i = 0; i < 3; ++i) w.stage->tick();
    EXPECT_EQ(w.root().currentFrame(), 4);
    EXPECT_NE(w.clip("kid"), nullptr);
    w.stage->tick();
    EXPECT_EQ(w.root().currentFrame(), 1) << "a playing clip loops";
    EXPECT_EQ(w.log.joined(), "root:1 root:2 root:3 root:4 root:1");
}

// A stop halts the clip when it arrives, not for good: play() takes a past its stop, from 1 to 2
// on the next tick.
TEST(Timeline, ArtStopsRestTheClip) {
    World w(library(R"(
      "Root": {"items": [{"name": "a", "clip": "Rest"}, {"name": "b", "clip": "Once"}]},
      "Rest": {"frames": 3, "stops": [1], "items": [{"picture": "sq"}]},
      "Once": {"frames": 3, "stops": [3], "items": [{"picture": "sq"}]})"));
    w.stage->start();
    for (int i = 0; i < 5; ++i) w.stage->tick();
    EXPECT_EQ(w.clip("a")->currentFrame(), 1);
    EXPECT_EQ(w.clip("b")->currentFrame(), 3) << "plays up to its stop and rests there";
    w.clip("a")->play();
    w.stage->tick();
    EXPECT_EQ(w.clip("a")->currentFrame(), 2);
}

// Frame 3 is (3 - 1) / (5 - 1), or half, of the way, so x is 50 and alpha 0.5. The picture stays
// one object through the tween, so the pointer m taken on frame 1 holds.
TEST(Timeline, TweenedKeyframeInterpolates) {
    World w(library(R"(
      "Root": {"layers": [{"keys": [
        {"frame": 1, "tween": true, "items": [{"name": "m", "picture": "sq", "x": 0, "alpha": 1}]},
        {"frame": 5, "items": [{"name": "m", "picture": "sq", "x": 100, "alpha": 0}]}]}]})"));
    w.stage->start();
    auto* m = w.at("m");
    w.root().gotoAndStop(3);
    EXPECT_DOUBLE_EQ(m->x(), 50);
    EXPECT_DOUBLE_EQ(m->alpha(), 0.5);
    w.root().gotoAndStop(5);
    EXPECT_EQ(w.at("m"), m);
    EXPECT_DOUBLE_EQ(m->x(), 100);
}

TEST(Timeline, ActionThatJumpsRunsTheTargetFrameToo) {
    World w(library(R"(
      "Root": {"frames": 3, "items": [{"picture": "sq"}]})"));
    std::vector<int> seen;
    struct Jumper : engine::Behaviour {
        Jumper(engine::Clip& c, std::vector<int>& s) : Behaviour(c) {
            frame(1, [this, &s] {
                // Noted before the jump, so the order 1, 3 holds whether the target's action runs
                // inside gotoAndStop or after this one.
                s.push_back(1);
                clip().gotoAndStop(3);
            });
            frame(3, [&s] { s.push_back(3); });
        }
    };
    w.registry.bind("Root", [&](engine::Clip& c) { return std::make_unique<Jumper>(c, seen); });
    w.stage->start();
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    EXPECT_FALSE(w.root().isPlaying());
}

// Index 0 is the bottom. Raising a turns a, b, c into b, c, a; with three children the highest
// index is 2, where 99 ends up.
TEST(Timeline, StackingOrderRaiseAndPutBack) {
    World w(library(R"(
      "Root": {"items": [{"name": "a", "picture": "sq"}, {"name": "b", "picture": "sq"}, {"name": "c", "picture": "sq"}]})"));
    w.stage->start();
    auto& r = w.root();
    auto* a = r.child("a");
    r.raiseToTop(a);
    EXPECT_EQ(r.childIndex(a), 2);
    EXPECT_EQ(r.childAt(0)->name(), "b");
    r.setChildIndex(a, 0);
    EXPECT_EQ(r.childAt(0)->name(), "a");
    r.setChildIndex(a, 99);
    EXPECT_EQ(r.childIndex(a), 2) << "clamped to the top";
}

// The three handlers share a key and count as one, so code that attaches them on every arrival
// does not pile them up. The point 5, 5 lies in the 10 x 10 square.
TEST(Timeline, HandlersAttachOnceByKey) {
    World w(library(
        R"("Root": {"items": [{"name": "b", "clip": "Leaf"}]}, "Leaf": {"items": [{"picture": "sq"}]})"));
    w.stage->start();
    auto* b = w.at("b");
    int calls = 0;
    for (int i = 0; i < 3; ++i)
        b->addHandler(engine::PointerEvent::Press, "bFun",
                      [&](const engine::PointerInfo&) { ++calls; });
    w.stage->pointerDown(5, 5);
    EXPECT_EQ(calls, 1);
    b->removeHandler(engine::PointerEvent::Press, "bFun");
    w.stage->pointerDown(5, 5);
    EXPECT_EQ(calls, 1);
}

}  // namespace

namespace {

// What code adds to a clip stays through every frame of its timeline, above the art, until
// code takes it off; the art's own children come and go as before.
TEST(Timeline, ChildrenAddedByCodeOutliveTheFrames) {
    World w(library(kTimeline));
    w.stage->start();
    auto& r = w.root();
    r.stop();
    // The test keeps its own shared pointer, so the group lives on after its removal and can still
    // be asked for its parent.
    auto group = engine::Clip::createGroup(*w.stage, "group");
    group->addChild(
        std::make_shared<engine::Picture>(*w.stage, "dot", w.stage->library().pictures().at("sq")));
    r.addChild(group);
    // kid is dropped at 3, placed at 4 and kept from 1 to 2. The walk ends on 2, as the move below
    // needs a kid to take the group.
    for (int f : {3, 4, 1, 2}) {
        r.gotoAndStop(f);
        SCOPED_TRACE(f);
        EXPECT_EQ(w.at("group"), group.get());
        EXPECT_EQ(r.childIndex(group.get()), static_cast<int>(r.numChildren()) - 1);
        EXPECT_NE(w.at("group.dot"), nullptr);
    }
    EXPECT_NE(w.at("kid"), nullptr);
    // Moved to another parent, it leaves the first.
    w.clip("kid")->addChild(group);
    EXPECT_EQ(w.at("group"), nullptr);
    EXPECT_EQ(w.at("kid.group"), group.get());
    // removeChild says whether the child was there: true for kid, which holds the group, and false
    // for the root, which lost it in the move.
    EXPECT_TRUE(w.clip("kid")->removeChild(group.get()));
    EXPECT_EQ(group->parent(), nullptr);
    EXPECT_FALSE(r.removeChild(group.get()));
}

// A behaviour's per-frame work runs after the clips have moved on, and stops with it.
TEST(Timeline, EveryFrameRunsUntilItsBehaviourGoes) {
    struct Counter : engine::Behaviour {
        Counter(engine::Clip& c, std::vector<std::string>& seen) : Behaviour(c) {
            everyFrame([this, &seen] {
                seen.push_back(clip().name() + "@" + std::to_string(stage().root().currentFrame()));
            });
        }
    };
    // Declared before the World, so that it outlives the behaviours that write to it.
    std::vector<std::string> seen;
    World w(library(kTimeline));
    w.registry.bind("Kid", [&seen](engine::Clip& c) { return std::make_unique<Counter>(c, seen); });
    w.stage->start();
    w.stage->tick();  // root to frame 2: kid stays
    w.stage->tick();  // frame 3: kid is dropped, its behaviour with it
    w.stage->tick();  // frame 4: a new kid
    w.stage->tick();  // frame 1
    // start() alone adds no entry, nor does the tick that drops kid, while the kid made by the
    // third tick already works within that tick.
    EXPECT_EQ(seen, (std::vector<std::string>{"kid@2", "kid@4", "kid@1"}));
}

}  // namespace
