// Presses land on drawn pixels: pictures rasterised by the screen's own rasteriser.
#include "engine/automation.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "frontend/hit_shapes.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

std::string svg(const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>" + body + "</svg>";
}

// On a 200 x 100 stage: "back" a full 40 x 40 square at (0, 0); "front" a triangle over the
// same box, drawn only below its diagonal from the top-left to the bottom-right corner; "line"
// a 1-unit rule across the middle of a box at (100, 0), over a square "under" at (100, 0);
// "area" an invisible hit area at (50, 50) over a square "floor"; "label" a text box at
// (100, 60) over a square "desk"; "ring" a hoop at (150, 0), twice the size.
struct Scene {
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    frontend::SvgShapes shapes;
    std::unique_ptr<engine::Stage> stage;

    // ahead: every picture's mask is made ahead, as the window has it made.
    explicit Scene(bool ahead = false) : shapes(ahead) {
        json pictures = {
            {"square", svg("<rect width='40' height='40' fill='#806040'/>")},
            {"triangle", svg("<path d='M0 0 L40 40 L0 40 Z' fill='#305080'/>")},
            {"rule", svg("<rect x='0' y='19.5' width='40' height='1' fill='#000'/>")},
            {"hitarea", svg("<rect width='40' height='40' fill='#000' fill-opacity='0'/>")},
            {"hoop", svg("<circle cx='20' cy='20' r='17' fill='none' stroke='#a00' "
                         "stroke-width='4'/>")}};
        auto one = [](const char* picture) { return json{{"items", {{{"picture", picture}}}}}; };
        json clips = {
            {"Square", one("square")},
            {"Triangle", one("triangle")},
            {"Rule", one("rule")},
            {"Area", one("hitarea")},
            {"Hoop", one("hoop")},
            {"Label", {{"items", {{{"text", "ok"}, {"size", 10}, {"width", 40}, {"height", 30}}}}}},
            {"Main",
             {{"items",
               {{{"name", "back"}, {"clip", "Square"}},
                {{"name", "front"}, {"clip", "Triangle"}},
                {{"name", "under"}, {"clip", "Square"}, {"x", 100}},
                {{"name", "line"}, {"clip", "Rule"}, {"x", 100}},
                {{"name", "floor"}, {"clip", "Square"}, {"x", 50}, {"y", 50}},
                {{"name", "area"}, {"clip", "Area"}, {"x", 50}, {"y", 50}},
                {{"name", "desk"}, {"clip", "Square"}, {"x", 100}, {"y", 60}},
                {{"name", "label"}, {"clip", "Label"}, {"x", 100}, {"y", 60}},
                {{"name", "ring"}, {"clip", "Hoop"}, {"x", 150}, {"scale", 2}}}}}}};
        json lib = {{"root", "Main"},
                    {"stage", {{"width", 200}, {"height", 100}, {"frameRate", 30}}},
                    {"pictures", pictures},
                    {"clips", clips}};
        stage = std::make_unique<engine::Stage>(engine::Library::fromJson(lib.dump()), registry,
                                                scheduler);
        stage->setShapeSource(&shapes);
        if (ahead)
            for (const auto& [name, picture] : stage->library().pictures())
                shapes.prepare(*picture);
        stage->start();
    }
    std::string hit(double x, double y) {
        auto* o = stage->hitTarget(x, y);
        return o ? o->name() : "nothing";
    }
};

TEST(HitShapes, PressesGoToWhatIsDrawnUnderThePointer) {
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "masks made ahead" : "masks made when asked for");
        Scene s(ahead);
        struct Case {
            const char* what;
            double x, y;
            const char* expect;
        };
        std::vector<Case> cases = {
            {"the front's paint", 5, 35, "front"},
            {"the front's bare corner lets the back take it", 35, 5, "back"},
            {"just off the diagonal is still the front's", 22, 19, "front"},
            {"well off the diagonal is the back's", 28, 12, "back"},
            {"on the thin rule", 120, 20, "line"},
            {"two units off the rule", 120, 22.5, "line"},
            {"six units off the rule", 120, 26.5, "under"},
            {"an invisible hit area takes its whole box", 52, 52, "area"},
            {"a text field takes its whole box, glyphs or not", 138, 88, "label"},
            {"the ring's rim, scaled twice", 150 + 2 * 3.5, 40, "ring"},
            {"the ring's hollow middle", 190, 40, "nothing"},
            {"outside every rectangle", 195, 95, "nothing"},
        };
        for (const Case& c : cases) EXPECT_EQ(s.hit(c.x, c.y), c.expect) << c.what;
    }
}

// A mask made ahead on the shapes' thread is the one that would have been made when asked for;
// a picture never prepared, or a document with text, is made when asked for.
TEST(HitShapes, MasksMadeAheadAreTheMasksMadeWhenAskedFor) {
    Scene now;
    frontend::SvgShapes ahead(true);
    const auto& pictures = now.stage->library().pictures();
    auto text = std::make_shared<engine::PictureAsset>();
    text->name = "text";
    text->svg = svg("<text x='2' y='30' font-size='30'>A</text>");
    text->width = text->height = 40;
    for (const auto& [name, picture] : pictures) {
        ahead.prepare(*picture);
        ahead.prepare(*picture);  // twice is once
    }
    ahead.prepare(*text);
    auto check = [&](const engine::PictureAsset& p) {
        SCOPED_TRACE(p.name);
        auto [w, h] = engine::HitShapes::maskSize(p);
        auto made = ahead.alphaMask(p, w, h);
        auto asked = now.shapes.alphaMask(p, w, h);
        ASSERT_TRUE(made && asked);
        EXPECT_EQ(made->width, asked->width);
        EXPECT_EQ(made->height, asked->height);
        EXPECT_EQ(made->alpha, asked->alpha);
        EXPECT_TRUE(std::any_of(made->alpha.begin(), made->alpha.end(), [](auto a) { return a; }))
            << "nothing drawn";
    };
    for (const auto& [name, picture] : pictures)
        if (name != "hitarea") check(*picture);
    check(*text);
    // Asked for again (another size, or after it was handed out): made at once, the same.
    const auto& square = *pictures.at("square");
    auto again = ahead.alphaMask(square, 20, 20);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->alpha, now.shapes.alphaMask(square, 20, 20)->alpha);
}

// Shapes destroyed with masks still to make do not wait for them (nor leak them: the sanitizer
// run).
TEST(HitShapes, ShapesGoWithMasksStillToMake) {
    Scene s;
    for (int i = 0; i < 3; ++i) {
        frontend::SvgShapes ahead(true);
        for (const auto& [name, picture] : s.stage->library().pictures()) ahead.prepare(*picture);
    }
}

// The cursor is only a look: over a picture whose shape is not made yet it is not known, and
// it does not make the shape there and then (20 to 30 ms for a room's background) but has it
// made on the shapes' thread; once made, the cursor is what the waiting answer says.
TEST(HitShapes, TheCursorDoesNotWaitForAShapeBeingMade) {
    Scene s;
    frontend::SvgShapes worker(true);
    s.stage->setShapeSource(&worker);
    s.stage->root().child("back")->setButtonMode(true);
    s.stage->pointerMove(36, 4);  // the back, through the front's bare corner
    EXPECT_EQ(s.stage->handCursorIfKnown(), std::nullopt);
    std::optional<bool> known;
    for (int i = 0; i < 1000 && !known; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        known = s.stage->handCursorIfKnown();
    }
    EXPECT_EQ(known, std::optional<bool>(true));
    s.stage->pointerMove(4, 36);  // the front's paint: not a button
    EXPECT_EQ(s.stage->handCursorIfKnown(), std::optional<bool>(false));
    // With no thread to make shapes on (the headless runner), the answer is made at once.
    Scene now;
    now.stage->root().child("back")->setButtonMode(true);
    now.stage->pointerMove(36, 4);
    EXPECT_EQ(now.stage->handCursorIfKnown(), std::optional<bool>(true));
}

TEST(HitShapes, ClickingTheBackThroughTheFrontsBareCornerRunsTheBacksHandler) {
    Scene s;
    std::vector<std::string> got;
    for (const char* name : {"back", "front"})
        s.stage->root().child(name)->addHandler(engine::PointerEvent::Click, "log",
                                                [&got, name](auto&) { got.push_back(name); });
    s.stage->pointerDown(36, 4);
    s.stage->pointerUp(36, 4);
    s.stage->pointerDown(4, 36);
    s.stage->pointerUp(4, 36);
    EXPECT_EQ(got, (std::vector<std::string>{"back", "front"}));
    // The drop test of a dragged item still compares rectangles: the front's bare corner
    // overlaps whatever lies there.
    EXPECT_TRUE(
        engine::hitTestObject(*s.stage->root().child("front"), *s.stage->root().child("back")));
}

TEST(HitShapes, ScriptsAimAtTheDrawnPointNearestTheCentre) {
    Scene s;
    // The ring's centre is hollow: a script's click must still reach the ring, on its rim.
    auto* ring = s.stage->root().child("ring");
    engine::Point p = engine::aimPoint(*s.stage, *ring);
    EXPECT_EQ(s.hit(p.x, p.y), "ring");
    // Inside the hollow (radius 30 on the stage), at most the tolerance short of the rim.
    double r = std::hypot(p.x - 190, p.y - 40);
    EXPECT_GT(r, 30 - 2 * engine::HitShapes::kTolerance) << p.x << "," << p.y;
    EXPECT_LT(r, 30) << p.x << "," << p.y;
    // Where the centre is drawn, the aim stays on it.
    engine::Point b = engine::aimPoint(*s.stage, *s.stage->root().child("back"));
    EXPECT_DOUBLE_EQ(b.x, 20);
    EXPECT_DOUBLE_EQ(b.y, 20);
}

}  // namespace
