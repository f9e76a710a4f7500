/*
 * Drives the engine's stage with pointer calls at known coordinates and checks handler order,
 * click pairing, the hand cursor, drag positions, bounding boxes, screen scaling and cached hit
 * masks. The routing tests share a fixture that starts a small scene and logs handler calls as
 * text, so an expectation is an ordered string or list. The drag and hit tests build their own
 * scenes and read objects directly. The last test needs no stage: it counts how often the shape
 * cache asks a fake source for a mask.
 */
#include "support.hpp"

#include <gtest/gtest.h>

using namespace testlib;
using engine::PointerEvent;

namespace {

// Two buttons side by side inside a panel, a cover over the right one, and a masked sheet.
//   panel (Panel) at 0,0: left "a" 0..10, right "b" 20..30 (y 0..10)
//   cover at 20,0 over b
//   win at 50,0: mask 0..10 x 0..10, its sheet "s" holds "far" at y 20 (outside the mask)
const char* kButtons = R"(
  "Root": {"items": [
    {"name": "panel", "clip": "Panel"},
    {"name": "cover", "clip": "Btn", "x": 20},
    {"name": "win", "clip": "Win", "x": 50}]},
  "Panel": {"items": [{"picture": "sq", "x": 0, "y": 30}, {"name": "a", "clip": "Btn"}, {"name": "b", "clip": "Btn", "x": 20}]},
  "Btn": {"items": [{"picture": "sq"}]},
  "Win": {"mask": [0, 0, 10, 10], "items": [{"name": "s", "clip": "Sheet"}]},
  "Sheet": {"items": [{"name": "near", "clip": "Btn"}, {"name": "far", "clip": "Btn", "y": 20}]}
)";

// An entry such as "press panel<panel.a" names the object whose handler ran, then the object that
// was hit; the two differ once an event has bubbled. The handlers capture this, so an instance
// must stay where it was built and not be copied.
struct Routing {
    World w{library(kButtons)};
    std::vector<std::string> got;
    Routing() {
        w.stage->start();
        for (const char* p : {"panel", "panel.a", "panel.b", "cover", "win.s.near", "win.s.far"}) {
            auto* o = w.at(p);
            std::string name = p;
            for (auto ev : {PointerEvent::Press, PointerEvent::Click})
                o->addHandler(ev, "log", [this, name, ev](const engine::PointerInfo& i) {
                    got.push_back(std::string(ev == PointerEvent::Press ? "press " : "click ") +
                                  name + "<" + i.target->path());
                });
        }
        w.stage->addReleaseHandler(
            "log", [this](const engine::PointerInfo&) { got.push_back("release"); });
    }
    // Clearing first makes the result cover this press alone. Entries keep the order the handlers
    // ran in, and a press that reaches no handler gives an empty string.
    std::string pressAt(double x, double y) {
        got.clear();
        w.stage->pointerDown(x, y);
        std::string s;
        for (auto& g : got) s += (s.empty() ? "" : ", ") + g;
        return s;
    }
};

TEST(Routing, PressGoesToTopmostTakerAndBubbles) {
    struct Case {
        const char* what;
        std::function<void(World&)> setup;
        double x, y;
        const char* expect;
    };
    // (25, 5) lies in both the cover and b, which span x 20 to 30; (5, 35) meets only the panel's
    // own picture at y 30; (55, 25) would be on "far" but is past the mask's bottom edge at 10.
    std::vector<Case> cases = {
        {"plain hit bubbles to the panel", [](World&) {}, 5, 5,
         "press panel.a<panel.a, press panel<panel.a"},
        {"the cover lies over b", [](World&) {}, 25, 5, "press cover<cover"},
        {"a hidden cover is not hit", [](World& w) { w.at("cover")->setVisible(false); }, 25, 5,
         "press panel.b<panel.b, press panel<panel.b"},
        {"a cover that takes no input lets it through",
         [](World& w) { w.at("cover")->setMouseEnabled(false); }, 25, 5,
         "press panel.b<panel.b, press panel<panel.b"},
        {"children locked: the panel takes it itself",
         [](World& w) { w.clip("panel")->setMouseChildren(false); }, 5, 5, "press panel<panel"},
        {"the panel's own picture when the panel takes no input",
         [](World& w) { w.at("panel")->setMouseEnabled(false); }, 5, 35, ""},
        {"inside the mask", [](World&) {}, 55, 5, "press win.s.near<win.s.near"},
        {"outside the mask nothing is hit", [](World&) {}, 55, 25, ""},
        {"root with both settings off gets nothing",
         [](World& w) {
             // Both are needed: with only the children locked, the root could still take the press
             // itself, as the panel does in the case above.
             w.root().setMouseEnabled(false);
             w.root().setMouseChildren(false);
         },
         5, 5, ""},
    };
    for (auto& c : cases) {
        Routing r;
        c.setup(r.w);
        EXPECT_EQ(r.pressAt(c.x, c.y), c.expect) << c.what;
    }
}

TEST(Routing, ClickNeedsDownAndUpOnTheSameObject) {
    Routing r;
    auto& w = r.w;
    auto& got = r.got;
    w.stage->pointerDown(5, 5);
    got.clear();
    w.stage->pointerUp(25, 5);  // up over the cover
    EXPECT_EQ(got, (std::vector<std::string>{"release"}));
    w.stage->pointerDown(5, 5);
    got.clear();
    // (6, 6) differs from the press point but is still on panel.a, so the click counts. The
    // stage's release comes before the click, which then bubbles from panel.a to panel.
    w.stage->pointerUp(6, 6);
    EXPECT_EQ(
        got, (std::vector<std::string>{"release", "click panel.a<panel.a", "click panel<panel.a"}));
}

TEST(Routing, StageReleaseArrivesWhileLocked) {
    Routing r;
    auto& w = r.w;
    auto& got = r.got;
    w.root().setMouseEnabled(false);
    w.root().setMouseChildren(false);
    w.stage->pointerDown(5, 5);
    w.stage->pointerUp(5, 5);
    // The log was not cleared after the press, so a single entry also shows that neither press nor
    // click reached an object.
    EXPECT_EQ(got, (std::vector<std::string>{"release"}));
}

TEST(Routing, HandCursorFollowsButtonMode) {
    Routing r;
    auto& w = r.w;
    w.at("panel.a")->setButtonMode(true);
    w.stage->pointerMove(5, 5);
    EXPECT_TRUE(w.stage->handCursor());
    w.stage->pointerMove(25, 5);
    EXPECT_FALSE(w.stage->handCursor());
}

// The box stands at (100, 100) with scale 2, so a stage position must be turned into the box's own
// units before it becomes the token's x and y.
TEST(Drag, RegistrationPointFollowsThePointerInParentSpace) {
    World w(library(R"(
      "Root": {"items": [{"name": "box", "clip": "Box", "x": 100, "y": 100, "scale": 2}]},
      "Box": {"items": [{"name": "tok", "clip": "Btn"}]},
      "Btn": {"items": [{"picture": "sq", "x": -5, "y": -5}]})"));
    w.stage->start();
    auto* tok = w.at("box.tok");
    w.stage->pointerMove(140, 160);
    // The token jumps to the last known pointer position at once, with no further move; y is (160
    // - 100) / 2 = 30.
    w.stage->startDrag(*tok);
    EXPECT_DOUBLE_EQ(tok->x(), 20);  // (140 - 100) / 2
    EXPECT_DOUBLE_EQ(tok->y(), 30);
    w.stage->pointerMove(100, 100);
    EXPECT_DOUBLE_EQ(tok->x(), 0);
    w.stage->stopDrag();
    w.stage->pointerMove(300, 300);
    EXPECT_DOUBLE_EQ(tok->x(), 0);
    EXPECT_EQ(w.stage->dragged(), nullptr);
}

TEST(HitTest, BoundingRectanglesInStageSpace) {
    World w(library(R"(
      "Root": {"items": [{"name": "a", "clip": "Btn"}, {"name": "g", "clip": "G", "x": 30}]},
      "G": {"items": [{"name": "b", "clip": "Btn"}]},
      "Btn": {"items": [{"picture": "sq"}]})"));
    w.stage->start();
    auto* a = w.at("a");
    auto* b = w.at("g.b");
    EXPECT_FALSE(engine::hitTestObject(*a, *b));
    w.at("g")->setX(8);  // b now covers 8..18, a 0..10
    EXPECT_TRUE(engine::hitTestObject(*a, *b));
    // Moving b to 11 would separate the two even at full size, so the width check below is what
    // shows that the parent's scale reaches the bounds.
    w.at("g")->setScale(0.1);
    w.at("g")->setX(11);  // b covers 11..12
    EXPECT_FALSE(engine::hitTestObject(*a, *b));
    auto r = b->stageBounds();
    EXPECT_DOUBLE_EQ(r.w, 1);
}

}  // namespace

namespace {

// The stage on screens of other shapes: stretched over all of it, or whole between bars; a
// point of the screen lands on the stage through either, and a point in a bar on its edge.
TEST(StageOnAScreen, StretchedOrKeptBetweenBarsWithPointsMappedThroughEither) {
    World w{library(R"("Root": {})")};
    ASSERT_EQ(w.stage->width(), 800);
    ASSERT_EQ(w.stage->height(), 480);
    using Mode = engine::Stage::ScaleMode;
    // On a w by h screen the stage fills place, and the point screen must land on stage. Keeping
    // the shape takes the smaller ratio: for 2532 x 1170 that is 1170 / 480 = 2.4375, so the width
    // is 800 * 2.4375 = 1950 and a bar is (2532 - 1950) / 2 = 291. The point (100, 585) is left of
    // 291, so x is held at 0 while y becomes 585 / 2.4375 = 240.
    struct Case {
        const char* what;
        Mode mode;
        double w, h;
        engine::Rect place;
        engine::Point screen, stage;
    } cases[] = {
        {"a wide phone, stretched",
         Mode::Stretch,
         2532,
         1170,
         {0, 0, 2532, 1170},
         {1266, 585},
         {400, 240}},
        {"a wide phone, kept", Mode::KeepShape, 2532, 1170, {291, 0, 1950, 1170}, {291, 0}, {0, 0}},
        {"kept, a point in the left bar",
         Mode::KeepShape,
         2532,
         1170,
         {291, 0, 1950, 1170},
         {100, 585},
         {0, 240}},
        {"kept, the far corner",
         Mode::KeepShape,
         2532,
         1170,
         {291, 0, 1950, 1170},
         {2241, 1170},
         {800, 480}},
        {"kept upright: bars above and below",
         Mode::KeepShape,
         390,
         844,
         {0, 305, 390, 234},
         {195, 422},
         {400, 240}},
        {"kept on the stage's own shape",
         Mode::KeepShape,
         1600,
         960,
         {0, 0, 1600, 960},
         {400, 480},
         {200, 240}},
        {"stretched upright", Mode::Stretch, 390, 844, {0, 0, 390, 844}, {39, 844}, {80, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.stage->setScaleMode(c.mode);
        engine::Rect got = w.stage->placeOn(c.w, c.h);
        EXPECT_NEAR(got.x, c.place.x, 1e-9);
        EXPECT_NEAR(got.y, c.place.y, 1e-9);
        EXPECT_NEAR(got.w, c.place.w, 1e-9);
        EXPECT_NEAR(got.h, c.place.h, 1e-9);
        engine::Point p = w.stage->toStage(c.screen.x, c.screen.y, c.w, c.h);
        EXPECT_NEAR(p.x, c.stage.x, 1e-9);
        EXPECT_NEAR(p.y, c.stage.y, 1e-9);
    }
    // A change of shape is a change of what is drawn.
    ASSERT_EQ(w.stage->scaleMode(), Mode::Stretch);
    // The last case left the mode at Stretch, so the next call is a real change of mode.
    auto before = w.stage->revision();
    w.stage->setScaleMode(Mode::KeepShape);
    EXPECT_NE(w.stage->revision(), before);
}

}  // namespace

namespace {

// With a finger, the dragged object rides a fingertip above the pointer, and the drop test
// takes it there; with a mouse it is on the pointer.
TEST(Drag, AFingersDragLiftsTheObjectAboveThePointer) {
    World w{library(
        R"("Root": {"items": [{"name": "piece", "clip": "Btn"}, {"name": "goal", "clip": "Btn", "x": 100, "y": 40}]},
                       "Btn": {"items": [{"picture": "sq"}]})")};
    w.stage->start();
    auto* piece = w.at("piece");
    auto* goal = w.at("goal");
    w.stage->setDragLift(50);
    w.stage->pointerDown(0, 0);
    w.stage->startDrag(*piece);
    // x follows the pointer unchanged; y is 90 - 50 = 40, which puts the piece exactly on the
    // goal.
    w.stage->pointerMove(100, 90);
    EXPECT_EQ(piece->x(), 100);
    EXPECT_EQ(piece->y(), 40) << "a fingertip above the finger";
    EXPECT_TRUE(engine::hitTestObject(*piece, *goal)) << "dropped where it shows";
    // Takes effect on the running drag without a pointer move: the piece drops to y 90 and no
    // longer meets the goal, which spans y 40 to 50.
    w.stage->setDragLift(0);
    EXPECT_EQ(piece->y(), 90) << "a mouse's drag is on the pointer";
    EXPECT_FALSE(engine::hitTestObject(*piece, *goal));
    w.stage->stopDrag();
}

}  // namespace

namespace {

// Hands out masks whose left half is drawn, counting what it was asked.
struct HalfDrawn : engine::ShapeSource {
    int asked = 0;
    std::optional<engine::AlphaMask> alphaMask(const engine::PictureAsset&, int w, int h) override {
        ++asked;
        engine::AlphaMask m{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 0)};
        for (int y = 0; y < h; ++y)
            std::fill_n(m.alpha.begin() + static_cast<std::ptrdiff_t>(y) * w, w / 2, 255);
        return m;
    }
};

// Shapes are kept up to a few screens' worth: past it the least recently asked is forgotten,
// and asked again it is made again, as right as the first time.
TEST(HitShapes, KeepsAFewScreensOfShapesAndRemakesAForgottenOne) {
    HalfDrawn source;
    engine::HitShapes shapes;
    shapes.setSource(&source);
    std::vector<engine::PictureAsset> pictures(6);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        pictures[i].name = "p" + std::to_string(i);
        pictures[i].width = 1000;  // each a third of what is kept
        pictures[i].height = 1024;
    }
    // One point in the drawn half and one in the blank half test the mask's content. Both
    // questions share one mask, so asked rises by at most one per call.
    auto asks = [&](std::size_t i) {
        EXPECT_TRUE(shapes.covers(pictures[i], {100, 500}, 1, 1)) << i;
        EXPECT_FALSE(shapes.covers(pictures[i], {900, 500}, 1, 1)) << i;
    };
    asks(0);
    asks(1);
    asks(2);
    asks(0);  // the most recent now; 1 is the oldest
    EXPECT_EQ(source.asked, 3);
    // A fourth shape passes the budget of three, so picture 1 is dropped. Picture 0 was made first
    // but survives, because the repeated ask renewed it.
    asks(3);
    EXPECT_EQ(source.asked, 4);
    asks(0);
    EXPECT_EQ(source.asked, 4) << "the shape asked last was forgotten";
    asks(1);
    EXPECT_EQ(source.asked, 5) << "the oldest shape was kept past the budget";
    static_assert(3 * 1000 * 1024 == engine::HitShapes::kKeptSamples);
}

}  // namespace
