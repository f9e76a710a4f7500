// Drawing the display tree: small libraries drawn through the screenshot path and read back.
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "frontend/renderer.hpp"
#include "frontend/screenshot.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// GCC names an address-sanitized build with a macro, clang with a feature.
#if !defined(__SANITIZE_ADDRESS__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

using nlohmann::json;

std::string square(int w, int h, const std::string& fill, const std::string& extra = "") {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" +
           std::to_string(h) + "'><rect width='" + std::to_string(w) + "' height='" +
           std::to_string(h) + "' fill='" + fill + "' " + extra + "/></svg>";
}

json basePictures() {
    return {
        {"white.svg", square(100, 100, "#ffffff")},
        {"red.svg", square(40, 40, "#ff0000")},
        {"blue.svg", square(10, 10, "#0000ff")},
        {"big-red.svg", square(50, 50, "#ff0000")},
        // Blue on the left, red on the right: shows which way round it is drawn.
        {"halves.svg",
         "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='5' "
         "height='10' fill='#0000ff'/><rect x='5' width='5' height='10' fill='#ff0000'/></svg>"}};
}

// A stage of 100 x 100 on a white ground, with the given items above it.
struct Scene {
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    std::shared_ptr<engine::Library> library;
    std::unique_ptr<engine::Stage> stage;

    explicit Scene(json items, json classes = json::object(), json pictures = basePictures()) {
        json all = json::array({{{"picture", "white.svg"}}});
        for (auto& it : items) all.push_back(it);
        classes["Main"] = {{"items", all}};
        json lib = {{"root", "Main"},
                    {"stage", {{"width", 100}, {"height", 100}, {"frameRate", 30}}},
                    {"pictures", pictures},
                    {"clips", classes}};
        library = engine::Library::fromJson(lib.dump());
        stage = std::make_unique<engine::Stage>(library, registry, scheduler);
        stage->start();
    }

    frontend::Image shot(int w = 0, int h = 0) {
        auto dir = std::filesystem::temp_directory_path() / "sixrooms-renderer-test";
        std::filesystem::create_directories(dir);
        static int count = 0;
        auto file =
            (dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-" + std::to_string(++count) + ".png"))
                .string();
        std::string error = frontend::saveScreenshot(*stage, file, w, h);
        EXPECT_EQ(error, "");
        frontend::Image img;
        EXPECT_EQ(frontend::loadPng(file, img), "");
        return img;
    }
};

struct Rgb {
    int r, g, b;
};
Rgb rgb(std::uint32_t p) {
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
            static_cast<int>(p & 0xff)};
}
::testing::AssertionResult near(const frontend::Image& img, int x, int y, Rgb want, int tol = 3) {
    Rgb got = rgb(img.at(x, y));
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
        std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
           << "), want (" << want.r << ", " << want.g << ", " << want.b << ")";
}
constexpr Rgb kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kPink{255, 128, 128};

// Half-transparent red over white must come out pink, whichever way the half comes about; a
// premultiplied picture blended as straight alpha would come out dark (191, 127, 127).
TEST(RendererAlpha, HalfRedOverWhiteIsPink) {
    struct Case {
        const char* name;
        json items;
        json classes;
    } cases[] = {
        {"object alpha",
         json::array({{{"picture", "red.svg"}, {"x", 30}, {"y", 30}, {"alpha", 0.5}}}),
         json::object()},
        {"opacity inside the picture",
         json::array({{{"picture", "half.svg"}, {"x", 30}, {"y", 30}}}), json::object()},
        {"alpha of the holding clip",
         json::array({{{"clip", "Holder"}, {"x", 30}, {"y", 30}, {"alpha", 0.5}}}),
         {{"Holder", {{"items", json::array({{{"picture", "red.svg"}}})}}}}},
        {"alphas multiply down the tree",
         json::array({{{"clip", "Holder"}, {"x", 30}, {"y", 30}, {"alpha", 0.5 / 0.8}}}),
         {{"Holder", {{"items", json::array({{{"picture", "red.svg"}, {"alpha", 0.8}}})}}}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        json pictures = basePictures();
        pictures["half.svg"] = square(40, 40, "#ff0000", "fill-opacity='0.5'");
        Scene scene(c.items, c.classes, pictures);
        auto img = scene.shot();
        EXPECT_TRUE(near(img, 50, 50, kPink));
        // The edge of the square, where rounding of the premultiplied pixels shows first.
        EXPECT_TRUE(near(img, 30, 30, kPink));
        EXPECT_TRUE(near(img, 69, 69, kPink));
        EXPECT_TRUE(near(img, 29, 50, kWhite));
        EXPECT_TRUE(near(img, 70, 50, kWhite));
    }
}

// A blue 10 x 10 picture placed and scaled; the output may stretch the stage unevenly.
TEST(RendererGeometry, ScaledPictureCoversItsRectangle) {
    struct Case {
        const char* name;
        json items;
        json classes;
        int outW, outH;
        int x0, y0, x1, y1;  // the blue rectangle on the output, half-open
    } cases[] = {
        {"placed and scaled",
         json::array(
             {{{"picture", "blue.svg"}, {"x", 20}, {"y", 10}, {"scaleX", 3}, {"scaleY", 2}}}),
         json::object(), 100, 100, 20, 10, 50, 30},
        {"output stretched unevenly",
         json::array(
             {{{"picture", "blue.svg"}, {"x", 20}, {"y", 10}, {"scaleX", 3}, {"scaleY", 2}}}),
         json::object(), 200, 50, 40, 5, 100, 15},
        {"inside a moved and scaled clip",
         json::array({{{"clip", "Holder"}, {"x", 10}, {"y", 10}, {"scale", 2}}}),
         {{"Holder", {{"items", json::array({{{"picture", "blue.svg"}, {"x", 5}, {"y", 5}}})}}}},
         100,
         100,
         20,
         20,
         40,
         40},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(c.items, c.classes);
        auto img = scene.shot(c.outW, c.outH);
        ASSERT_EQ(img.width, c.outW);
        ASSERT_EQ(img.height, c.outH);
        EXPECT_TRUE(near(img, c.x0, c.y0, kBlue));
        EXPECT_TRUE(near(img, c.x1 - 1, c.y1 - 1, kBlue));
        EXPECT_TRUE(near(img, (c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2, kBlue));
        EXPECT_TRUE(near(img, c.x0 - 1, c.y0, kWhite));
        EXPECT_TRUE(near(img, c.x1, c.y1 - 1, kWhite));
        EXPECT_TRUE(near(img, c.x0, c.y0 - 1, kWhite));
        EXPECT_TRUE(near(img, c.x1 - 1, c.y1, kWhite));
    }
}

TEST(RendererGeometry, NegativeScaleMirrors) {
    Scene scene(json::array({{{"picture", "halves.svg"}, {"x", 60}, {"y", 10}, {"scaleX", -2}}}));
    auto img = scene.shot();
    // Drawn over x 40 to 60, the right half of the picture now on the left.
    EXPECT_TRUE(near(img, 41, 15, kRed));
    EXPECT_TRUE(near(img, 58, 15, kBlue));
    EXPECT_TRUE(near(img, 39, 15, kWhite));
    EXPECT_TRUE(near(img, 60, 15, kWhite));
}

TEST(RendererGeometry, MasksCutAndNestedMasksIntersect) {
    struct Case {
        const char* name;
        json items;
        json classes;
        int x0, y0, x1, y1;  // what stays red
    } cases[] = {
        {"one mask",
         json::array({{{"clip", "Window"}, {"x", 10}, {"y", 10}}}),
         {{"Window",
           {{"mask", {0, 0, 20, 20}}, {"items", json::array({{{"picture", "big-red.svg"}}})}}}},
         10,
         10,
         30,
         30},
        {"a scaled mask",
         json::array({{{"clip", "Window"}, {"x", 10}, {"y", 10}, {"scale", 2}}}),
         {{"Window",
           {{"mask", {0, 0, 10, 15}}, {"items", json::array({{{"picture", "big-red.svg"}}})}}}},
         10,
         10,
         30,
         40},
        {"nested masks",
         json::array({{{"clip", "Outer"}}}),
         {{"Outer",
           {{"mask", {0, 0, 30, 30}},
            {"items", json::array({{{"clip", "Inner"}, {"x", 20}, {"y", 20}}})}}},
          {"Inner",
           {{"mask", {0, 0, 30, 30}}, {"items", json::array({{{"picture", "big-red.svg"}}})}}}},
         20,
         20,
         30,
         30},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        json items = c.items;
        items.push_back({{"picture", "blue.svg"}, {"x", 90}, {"y", 90}});
        Scene scene(items, c.classes);
        auto img = scene.shot();
        EXPECT_TRUE(near(img, c.x0, c.y0, kRed));
        EXPECT_TRUE(near(img, c.x1 - 1, c.y1 - 1, kRed));
        EXPECT_TRUE(near(img, c.x0 - 1, c.y0, kWhite));
        EXPECT_TRUE(near(img, c.x1, c.y1 - 1, kWhite));
        EXPECT_TRUE(near(img, c.x1 - 1, c.y1, kWhite));
        // Siblings after a masked clip are drawn without its mask.
        EXPECT_TRUE(near(img, 95, 95, kBlue));
    }
}

TEST(RendererGeometry, AnUnmaskedLayerIsDrawnWholeBesideTheMaskedOnes) {
    // A window masked to 20 x 20 whose second layer (a tab hanging below it) the mask leaves
    // whole, as the bar's arrows take taps beyond the bar's slot window.
    json layer = {
        {"keys",
         json::array({{{"frame", 1}, {"items", json::array({{{"picture", "big-red.svg"}}})}}})}};
    json tab = {
        {"unmasked", true},
        {"keys", json::array({{{"frame", 1},
                               {"items",
                                json::array({{{"picture", "blue.svg"}, {"x", 0}, {"y", 40}}})}}})}};
    Scene scene(json::array({{{"name", "win"}, {"clip", "Window"}, {"x", 10}, {"y", 10}}}),
                {{"Window", {{"mask", {0, 0, 20, 20}}, {"layers", json::array({layer, tab})}}}});
    auto img = scene.shot();
    EXPECT_TRUE(near(img, 29, 29, kRed));
    EXPECT_TRUE(near(img, 31, 31, kWhite)) << "the masked layer is cut";
    EXPECT_TRUE(near(img, 15, 55, kBlue)) << "the unmasked layer is not";
    // Its bounds and its hits go past the mask too; the masked layer's do not.
    auto* window = scene.stage->root().clip("win");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->children().size(), 2u);
    const engine::Rect cut = window->children()[0]->stageBounds();
    const engine::Rect whole = window->children()[1]->stageBounds();
    EXPECT_EQ(cut.bottom(), 30);
    EXPECT_EQ(whole.bottom(), 60);
    EXPECT_EQ(window->contentBounds().bottom(), 50);
    EXPECT_TRUE(scene.stage->drawnAt(*window->children()[1], 15, 55));
    EXPECT_FALSE(scene.stage->drawnAt(*window->children()[0], 15, 45));
}

// The ink of a text: its bounding box and the grey levels at its edges.
struct Ink {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    std::set<int> levels;
    bool any() const { return x1 >= 0; }
};
Ink ink(const frontend::Image& img, int fromY = 0, int toY = -1) {
    Ink k;
    if (toY < 0) toY = img.height;
    for (int y = fromY; y < toY; ++y)
        for (int x = 0; x < img.width; ++x) {
            Rgb p = rgb(img.at(x, y));
            if (p.g > 250) continue;  // white ground (red text keeps r high, so look at green)
            k.x0 = std::min(k.x0, x), k.x1 = std::max(k.x1, x);
            k.y0 = std::min(k.y0, y), k.y1 = std::max(k.y1, y);
            if (p.g > 10) k.levels.insert(p.g);
        }
    return k;
}

TEST(RendererText, TextIsAntialiasedAlignedAndCentredInItsBox) {
    for (std::string align : {"left", "center", "right"}) {
        SCOPED_TRACE(align);
        Scene scene(json::array({{{"text", "Hop"},
                                  {"x", 10},
                                  {"y", 30},
                                  {"width", 80},
                                  {"height", 40},
                                  {"size", 20},
                                  {"align", align}}}));
        auto img = scene.shot();
        Ink k = ink(img);
        ASSERT_TRUE(k.any()) << "no text drawn";
        EXPECT_GE(k.x0, 10);
        EXPECT_LT(k.x1, 90);
        EXPECT_GE(k.y0, 30);
        EXPECT_LT(k.y1, 70);
        EXPECT_GE(k.levels.size(), 8u) << "edges are not anti-aliased";
        int left = k.x0 - 10, right = 89 - k.x1;
        if (align == "center") {
            EXPECT_NEAR(left, right, 3);
        } else {
            int flush = align == "left" ? left : right, open = align == "left" ? right : left;
            EXPECT_LE(flush, 3);
            EXPECT_GT(open, 20);
        }
        // Vertically centred: "Hop" has a descender, so the ink sits a little low; the glyph
        // block is 20 px, the box 40 px.
        EXPECT_NEAR((k.y0 + k.y1) / 2.0, 50, 5);
    }
}

TEST(RendererText, TextFollowsColourLinesAndOnScreenSize) {
    json item = {{"text", "Ab\nAb"},   {"x", 0},           {"y", 0},
                 {"width", 100},       {"height", 100},    {"size", 16},
                 {"color", "#c00000"}, {"align", "center"}};
    Scene scene(json::array({item}));
    auto small = scene.shot();
    Ink top = ink(small, 0, 50), bottom = ink(small, 50);
    ASSERT_TRUE(top.any());
    ASSERT_TRUE(bottom.any()) << "the second line is missing";
    EXPECT_NEAR(top.y1 - top.y0, bottom.y1 - bottom.y0, 1);
    Rgb darkest{255, 255, 255};
    for (auto p : small.pixels)
        if (rgb(p).g < darkest.g) darkest = rgb(p);
    EXPECT_NEAR(darkest.r, 0xc0, 8);
    EXPECT_LT(darkest.g, 10);

    // Twice the output: glyphs rendered twice as big, not a blurred copy of the small ones.
    auto big = scene.shot(200, 200);
    Ink bigTop = ink(big, 0, 100);
    EXPECT_NEAR(bigTop.y1 - bigTop.y0 + 1, 2 * (top.y1 - top.y0 + 1), 3);
    int solid = 0;
    for (auto p : big.pixels)
        if (rgb(p).g < 10) ++solid;
    int solidSmall = 0;
    for (auto p : small.pixels)
        if (rgb(p).g < 10) ++solidSmall;
    EXPECT_GT(solid, 3 * solidSmall) << "the big text is blurred";
}

// Rows of the picture that carry ink, counted as separate bands (lines of text).
int inkBands(const frontend::Image& img) {
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < img.height; ++y) {
        bool any = false;
        for (int x = 0; x < img.width && !any; ++x) any = rgb(img.at(x, y)).g <= 250;
        if (any && !inBand) ++bands;
        inBand = any;
    }
    return bands;
}

TEST(RendererText, LongTextWrapsInsideItsFieldOrShrinksToOneLine) {
    json field = {{"text", "Tap to go on playing"},
                  {"x", 10},
                  {"y", 10},
                  {"width", 80},
                  {"height", 80},
                  {"size", 14},
                  {"align", "center"}};
    for (std::string fit : {"wrap", "shrink"}) {
        SCOPED_TRACE(fit);
        field["fit"] = fit;
        Scene scene(json::array({field}));
        auto img = scene.shot();
        Ink k = ink(img);
        ASSERT_TRUE(k.any());
        EXPECT_GE(k.x0, 10);
        EXPECT_LT(k.x1, 90) << "the text runs out of its field";
        EXPECT_GE(k.y0, 10);
        EXPECT_LT(k.y1, 90);
        if (fit == "wrap") {
            EXPECT_GE(inkBands(img), 2) << "the text did not break onto more lines";
        } else {
            EXPECT_EQ(inkBands(img), 1) << "a shrinking field keeps one line";
            EXPECT_GT(k.x1 - k.x0, 60) << "shrunk only as far as needed";
        }
    }
}

TEST(RendererTree, HiddenAndTransparentObjectsDrawNothing) {
    struct Case {
        const char* name;
        json item;
    } cases[] = {
        {"hidden picture", {{"picture", "red.svg"}, {"x", 30}, {"y", 30}, {"visible", false}}},
        {"picture of a hidden clip",
         {{"clip", "Holder"}, {"x", 30}, {"y", 30}, {"visible", false}}},
        {"transparent clip", {{"clip", "Holder"}, {"x", 30}, {"y", 30}, {"alpha", 0}}},
        {"hidden text",
         {{"text", "Hidden"},
          {"x", 0},
          {"y", 30},
          {"width", 100},
          {"height", 40},
          {"visible", false}}},
        {"clip of a picture outside its mask", {{"clip", "Shut"}, {"x", 30}, {"y", 30}}},
    };
    json classes = {
        {"Holder", {{"items", json::array({{{"picture", "red.svg"}}})}}},
        {"Shut",
         {{"mask", {100, 100, 10, 10}}, {"items", json::array({{{"picture", "red.svg"}}})}}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(json::array({c.item}), classes);
        auto img = scene.shot();
        for (std::uint32_t p : img.pixels) {
            ASSERT_EQ(p & 0xffffff, 0xffffffu) << "something was drawn";
        }
    }
}

TEST(RendererTree, HidingAChildAtRunTimeTakesItOff) {
    Scene scene(json::array({{{"name", "sq"}, {"picture", "red.svg"}, {"x", 30}, {"y", 30}}}));
    EXPECT_TRUE(near(scene.shot(), 50, 50, kRed));
    scene.stage->root().child("sq")->setVisible(false);
    EXPECT_TRUE(near(scene.shot(), 50, 50, kWhite));
}

TEST(RendererErrors, BrokenPictureDrawsNothingAndIsToldOnce) {
    json pictures = basePictures();
    pictures["broken.svg"] = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'><rect";
    Scene scene(json::array({{{"picture", "broken.svg"}, {"x", 30}, {"y", 30}},
                             {{"picture", "blue.svg"}, {"x", 80}, {"y", 80}}}),
                json::object(), pictures);
    frontend::OffscreenCanvas canvas(100, 100);
    ASSERT_EQ(canvas.error(), "");
    ::testing::internal::CaptureStderr();
    canvas.draw(*scene.stage);
    scene.stage->touch();
    canvas.draw(*scene.stage);
    std::string err = ::testing::internal::GetCapturedStderr();
    auto img = canvas.image();
    EXPECT_TRUE(near(img, 50, 50, kWhite));
    EXPECT_TRUE(near(img, 85, 85, kBlue)) << "the rest of the tree is drawn";
    auto first = err.find("broken.svg");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("broken.svg", first + 1), std::string::npos) << "told more than once:\n"
                                                                    << err;
}

TEST(RendererErrors, UnwritableScreenshotIsAnError) {
    Scene scene(json::array());
    std::string error = frontend::saveScreenshot(*scene.stage, "/nonexistent-dir/x.png");
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
    frontend::Image img;
    EXPECT_NE(frontend::loadPng("/nonexistent-dir/x.png", img), "");
}

// What an opaque picture covers is not drawn at all; what shows through it (it is faded, or
// has a hole) is drawn under it as before.
TEST(RendererCulling, CoveredPicturesAreLeftOutAndShowThroughWhenTheCoverFades) {
    json pictures = basePictures();
    pictures["ring.svg"] =
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'><path fill='#ff0000' "
        "fill-rule='evenodd' d='M0 0H40V40H0Z M15 15V25H25V15Z'/></svg>";
    Scene scene(json::array({{{"name", "under"}, {"picture", "blue.svg"}, {"x", 15}, {"y", 15}},
                             {{"name", "cover"}, {"picture", "red.svg"}, {"x", 10}, {"y", 10}},
                             {{"name", "under2"}, {"picture", "blue.svg"}, {"x", 65}, {"y", 65}},
                             {{"name", "ring"}, {"picture", "ring.svg"}, {"x", 50}, {"y", 50}}}),
                json::object(), pictures);
    frontend::OffscreenCanvas canvas(100, 100);
    ASSERT_EQ(canvas.error(), "");
    const auto& stats = canvas.renderer()->stats();
    canvas.draw(*scene.stage);  // a picture being made hides nothing yet: all five are drawn
    EXPECT_EQ(stats.drawnLastFrame, 5u);
    scene.stage->touch();
    canvas.draw(*scene.stage);
    auto img = canvas.image();
    EXPECT_EQ(stats.drawnLastFrame, 4u) << "the ground, the cover, the ring and what it rings";
    EXPECT_TRUE(near(img, 20, 20, kRed));
    EXPECT_TRUE(near(img, 70, 70, kBlue)) << "seen through the ring's hole";
    EXPECT_TRUE(near(img, 55, 55, kRed));

    scene.stage->root().child("cover")->setAlpha(0.5);
    canvas.draw(*scene.stage);
    img = canvas.image();
    EXPECT_EQ(stats.drawnLastFrame, 5u);
    EXPECT_TRUE(near(img, 20, 20, {128, 0, 128})) << "blue under half red";
    EXPECT_TRUE(near(img, 12, 12, kPink)) << "white under half red";
}

// Pictures are kept as the part with ink in it; drawn, that part lands where it lies in the
// whole picture, mirrored with it, and stretched with it.
TEST(RendererCulling, APictureCutToItsInkLandsWhereItsInkWas) {
    json pictures = basePictures();
    // A 20 x 10 picture, empty but for its right half.
    pictures["right.svg"] =
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect x='10' width='10' "
        "height='10' fill='#0000ff'/></svg>";
    Scene scene(
        json::array(
            {{{"picture", "right.svg"}, {"x", 10}, {"y", 10}},
             {{"picture", "right.svg"}, {"x", 90}, {"y", 30}, {"scaleX", -1}},
             {{"picture", "right.svg"}, {"x", 10}, {"y", 50}, {"scaleX", 2}, {"scaleY", 2}}}),
        json::object(), pictures);
    auto img = scene.shot();
    EXPECT_TRUE(near(img, 15, 15, kWhite));
    EXPECT_TRUE(near(img, 25, 15, kBlue));
    EXPECT_TRUE(near(img, 75, 35, kBlue)) << "mirrored: the ink on the left";
    EXPECT_TRUE(near(img, 85, 35, kWhite));
    EXPECT_TRUE(near(img, 25, 60, kWhite));
    EXPECT_TRUE(near(img, 35, 60, kBlue));
    EXPECT_TRUE(near(img, 48, 68, kBlue));
    EXPECT_TRUE(near(img, 52, 60, kWhite));
}

// Pictures are rasterised once per size and kept; the cache gives back what a frame no longer
// uses once it is over its budget.
TEST(RendererCache, RasterisesOncePerSizeAndEvictsUnusedAboveBudget) {
    Scene scene(json::array(
        {{{"name", "a"}, {"picture", "red.svg"}, {"x", 0}, {"y", 0}},
         {{"name", "b"}, {"picture", "blue.svg"}, {"x", 50}, {"y", 50}, {"visible", false}}}));
    frontend::OffscreenCanvas canvas(100, 100, frontend::RendererOptions{1, 1000, -1, {}});
    ASSERT_EQ(canvas.error(), "");
    const auto& stats = canvas.renderer()->stats();
    canvas.draw(*scene.stage);
    auto first = stats.rasterised;
    EXPECT_EQ(first, 2u);  // the ground and a
    scene.stage->touch();
    canvas.draw(*scene.stage);
    EXPECT_EQ(stats.rasterised, first) << "redrawn pictures were rasterised again";

    scene.stage->root().child("a")->setVisible(false);
    scene.stage->root().child("b")->setVisible(true);
    canvas.draw(*scene.stage);
    EXPECT_EQ(stats.rasterised, first + 1);
    EXPECT_EQ(stats.pictureTextures, 2u) << "a stayed although the cache is over its budget";
    EXPECT_TRUE(near(canvas.image(), 55, 55, kBlue));
}

// The cache holds a few outputs' worth of pixels: past that, what was drawn least recently
// goes first, and a line of text not drawn for a while goes whatever the room (a clock's
// every second must not pile up while the player stands still).
TEST(RendererCache, KeepsAFewScreensOfTexturesLeastRecentlyDrawnGoingFirst) {
    json pictures = basePictures();
    json items = json::array();
    const char* colours[] = {"#102030", "#203040", "#304050", "#405060",
                             "#506070", "#607080", "#708090"};
    for (int i = 0; i < 7; ++i) {
        std::string name = "p" + std::to_string(i);
        pictures[name + ".svg"] = square(40, 40, colours[i]);
        items.push_back({{"name", name}, {"picture", name + ".svg"}, {"visible", false}});
    }
    items.push_back(
        {{"name", "clock"}, {"text", "00:00"}, {"size", 10}, {"width", 40}, {"height", 20}});
    Scene scene(items, json::object(), pictures);
    frontend::RendererOptions options;
    options.rasterWorkers = 0;
    options.warmUp = false;
    options.cacheScreens = 2;  // 80,000 bytes at 100 x 100: the ground and six 40 x 40 squares
    frontend::OffscreenCanvas canvas(100, 100, options);
    ASSERT_EQ(canvas.error(), "");
    const auto& stats = canvas.renderer()->stats();
    auto show = [&](int i) {
        for (int k = 0; k < 7; ++k)
            scene.stage->root().child("p" + std::to_string(k))->setVisible(k == i);
        canvas.draw(*scene.stage);
    };
    for (int i = 0; i < 7; ++i) show(i);
    EXPECT_LE(stats.cacheBytes, 80000u);
    auto made = stats.rasterised;
    show(6);
    show(5);
    EXPECT_EQ(stats.rasterised, made) << "recently drawn squares were made again";
    show(0);
    EXPECT_EQ(stats.rasterised, made + 1) << "the least recently drawn square was kept";

    auto& clock = static_cast<engine::TextField&>(*scene.stage->root().child("clock"));
    for (int second = 0; second < 300; ++second) {
        clock.setText("00:" + std::to_string(second));
        canvas.draw(*scene.stage);
    }
    EXPECT_LT(stats.textTextures, 100u) << "texts not drawn for a while are kept";
    EXPECT_LE(stats.cacheBytes, 80000u);
}

// Out of rasterising time (a window being resized), without workers, pictures whose size changed
// are drawn from the texture they had, in their new place, and the frame says it is not finished;
// every frame rasterises at least one of them, so repeated frames come out sharp.
TEST(RendererCache, OverTheRasterBudgetStretchesOldTexturesAndCatchesUp) {
    Scene scene(json::array({{{"name", "a"}, {"picture", "blue.svg"}, {"x", 10}, {"y", 10}},
                             {{"name", "b"}, {"picture", "halves.svg"}, {"x", 60}, {"y", 10}}}));
    frontend::OffscreenCanvas canvas(100, 100, frontend::RendererOptions{64u << 20, 0, 0, {}});
    ASSERT_EQ(canvas.error(), "");
    EXPECT_TRUE(canvas.draw(*scene.stage)) << "with nothing to fall back on, all is rasterised";
    const auto& stats = canvas.renderer()->stats();
    auto before = stats.rasterised;

    scene.stage->root().child("a")->setScale(3);
    scene.stage->root().child("b")->setScale(3);
    int frames = 1;
    while (!canvas.draw(*scene.stage)) {
        ASSERT_LT(++frames, 5) << "the frames never catch up";
        auto img = canvas.image();
        EXPECT_TRUE(near(img, 38, 38, kBlue)) << "a stand-in is drawn at the new size";
        EXPECT_TRUE(near(img, 62, 38, kBlue));
        EXPECT_TRUE(near(img, 88, 38, kRed));
    }
    EXPECT_EQ(frames, 2);  // the ground did not change size; a and b took one frame each
    EXPECT_EQ(stats.rasterised, before + 2);
    auto img = canvas.image();
    EXPECT_TRUE(near(img, 38, 38, kBlue));
    EXPECT_TRUE(near(img, 88, 38, kRed));
}

// The GL renderers blend the premultiplied pixels as they are, with a custom blend mode; this
// is the path a player's desktop takes.
TEST(RendererAlpha, GlRendererBlendsPremultipliedPixels) {
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver keeps allocations past its unloading; they are not this program's.
    __lsan::ScopedDisabler driverAllocations;
#endif
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
    SDL_Window* win = SDL_CreateWindow("t", 0, 0, 100, 100, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* gl = nullptr;
    for (int i = 0; win && !gl && i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        SDL_GetRenderDriverInfo(i, &info);
        if (std::string(info.name).rfind("opengl", 0) == 0) gl = SDL_CreateRenderer(win, i, 0);
    }
    if (!gl) {
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no GL renderer: " << SDL_GetError();
    }
    {
        Scene scene(json::array({{{"picture", "red.svg"}, {"x", 30}, {"y", 30}, {"alpha", 0.5}}}));
        frontend::Renderer renderer(gl);
        EXPECT_TRUE(renderer.premultiplied());
        renderer.draw(*scene.stage);
        frontend::Image img{100, 100, std::vector<std::uint32_t>(100 * 100)};
        ASSERT_EQ(
            SDL_RenderReadPixels(gl, nullptr, SDL_PIXELFORMAT_ARGB8888, img.pixels.data(), 400), 0);
        EXPECT_TRUE(near(img, 50, 50, kPink));
        EXPECT_TRUE(near(img, 30, 30, kPink));
        EXPECT_TRUE(near(img, 20, 20, kWhite));
    }
    SDL_DestroyRenderer(gl);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// What the game says it is about to show is rasterised ahead, at the sizes it is then drawn
// at, nested and scaled clips too: the frame that shows it makes nothing.
TEST(RendererCache, AForeseenFrameIsRasterisedBeforeItIsShown) {
    json lib = {
        {"root", "Main"},
        {"stage", {{"width", 100}, {"height", 100}, {"frameRate", 30}}},
        {"pictures", basePictures()},
        {"clips",
         {{"Main",
           {{"labels", {{"hall", 1}, {"room", 2}}},
            {"layers",
             {{{"keys",
                {{{"frame", 1}, {"items", {{{"picture", "white.svg"}}}}},
                 {{"frame", 2},
                  {"items", {{{"clip", "Room"}, {"x", 10}, {"y", 5}, {"scale", 0.5}}}}}}}}}}}},
          {"Room",
           {{"items",
             {{{"picture", "red.svg"}},
              {{"clip", "Lamp"}, {"x", 30}, {"scale", 3}},
              {{"picture", "blue.svg"}, {"visible", false}}}}}},
          {"Lamp", {{"items", {{{"picture", "halves.svg"}}}}}}}}};
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    engine::Stage stage(engine::Library::fromJson(lib.dump()), registry, scheduler);
    stage.start();
    frontend::RendererOptions options;
    options.warmUp = false;  // which would make the room's pictures too, unasked
    frontend::OffscreenCanvas canvas(200, 200, options);
    ASSERT_EQ(canvas.error(), "");
    const auto& stats = canvas.renderer()->stats();
    canvas.draw(stage);
    ASSERT_EQ(stats.pictureTextures, 1u);
    stage.foresee(stage.root(), "room");
    for (int i = 0; i < 500 && stats.rasterised < 3; ++i) {
        canvas.draw(stage);
        SDL_Delay(2);
    }
    EXPECT_EQ(stats.rasterised, 3u) << "red and halves made; the hidden blue is not";
    EXPECT_EQ(stats.pictureTextures, 3u);
    auto made = stats.rasterised;
    stage.root().gotoAndStop("room");
    EXPECT_TRUE(canvas.draw(stage));
    EXPECT_EQ(stats.rasterised, made) << "the shown frame had to make pictures";
    EXPECT_EQ(stats.drawnLastFrame, 2u);
    // At 200 x 200, red (40, at half scale) is 40 pixels and the lamp 30 at the room's (10, 5).
    frontend::Image img = canvas.image();
    EXPECT_EQ(img.at(20 + 39, 10 + 39) & 0xffffff, 0xff0000u);
    EXPECT_EQ(img.at(20 + 30 + 1, 10 + 1) & 0xffffff, 0x0000ffu);
}

// A frame repaints only the places where it differs from the last one. Each change below is
// drawn that way and by a whole redraw, and the two must match pixel for pixel; the places
// repainted must stay near what changed.
TEST(RendererRepaint, EachChangeLooksAsAWholeRedrawWouldAndRepaintsOnlyNearIt) {
    Scene scene(json::array({{{"name", "a"}, {"picture", "red.svg"}, {"x", 5}, {"y", 5}},
                             {{"name", "b"}, {"picture", "blue.svg"}, {"x", 60}, {"y", 60}},
                             {{"name", "c"}, {"picture", "big-red.svg"}, {"x", 55}, {"y", 55}},
                             {{"name", "d"}, {"picture", "halves.svg"}, {"x", 80}, {"y", 10}},
                             {{"name", "t"},
                              {"text", "ab"},
                              {"x", 0},
                              {"y", 70},
                              {"width", 40},
                              {"height", 30},
                              {"size", 14}}}));
    frontend::RendererOptions whole;
    whole.redrawChangesOnly = false;
    frontend::OffscreenCanvas part(100, 100), full(100, 100, whole);
    ASSERT_EQ(part.error(), "");
    ASSERT_EQ(full.error(), "");
    engine::Clip& root = scene.stage->root();
    auto* text = static_cast<engine::TextField*>(root.child("t"));
    const std::int64_t everything = 100 * 100;
    struct Change {
        const char* what;
        std::function<void()> make;
        std::int64_t most;  // pixels it may repaint
    };
    const std::vector<Change> changes = {
        {"the first frame", [] {}, everything},
        // Its pictures made, what c covers is left out: b's place is repainted, to the same.
        {"the second frame", [] {}, 10 * 10},
        {"nothing", [] {}, 0},
        {"a moved by 3", [&] { root.child("a")->setX(8); }, 43 * 40},
        {"b hidden under c", [&] { root.child("b")->setVisible(false); }, 10 * 10},
        {"c made see-through: b's place shows", [&] { root.child("c")->setAlpha(0.5); }, 50 * 50},
        {"b shown again", [&] { root.child("b")->setVisible(true); }, 50 * 50},
        {"b raised over c", [&] { root.setChildIndex(root.child("b"), 4); }, 50 * 50},
        {"d mirrored in place",
         [&] {
             root.child("d")->setScaleX(-1);
             root.child("d")->setX(90);
         },
         10 * 10},
        {"the text changed for one as wide", [&] { text->setText("ba"); }, 40 * 30},
        {"the text emptied", [&] { text->setText(""); }, 40 * 30},
        {"a moved over d", [&] { root.child("a")->setX(70); }, everything},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        scene.stage->touch();
        part.draw(*scene.stage);
        full.draw(*scene.stage);
        EXPECT_EQ(part.image().pixels, full.image().pixels);
        EXPECT_LE(part.renderer()->stats().repaintedLastFrame, c.most);
    }
    EXPECT_EQ(full.renderer()->stats().repaintedLastFrame, everything);
    // Pixels lost to the output (a window uncovered): everything is repainted once.
    part.renderer()->invalidate();
    part.draw(*scene.stage);
    EXPECT_EQ(part.renderer()->stats().repaintedLastFrame, everything);
    part.draw(*scene.stage);
    EXPECT_EQ(part.renderer()->stats().repaintedLastFrame, 0);
    EXPECT_TRUE(part.renderer()->repainted().empty());
}

// Kept at its shape on a wider output, the stage is drawn between black bars, and a change
// repaints its places where they lie on the output; stretched again, no bar is left.
TEST(RendererRepaint, AStageKeptAtItsShapeIsDrawnBetweenBars) {
    Scene scene(json::array({{{"name", "a"}, {"picture", "red.svg"}, {"x", 5}, {"y", 5}}}));
    frontend::RendererOptions whole;
    whole.redrawChangesOnly = false;
    frontend::OffscreenCanvas part(200, 100), full(200, 100, whole);
    ASSERT_EQ(part.error(), "");
    engine::Stage& stage = *scene.stage;
    auto both = [&] {
        stage.touch();
        part.draw(stage);
        full.draw(stage);
        EXPECT_EQ(part.image().pixels, full.image().pixels);
        return part.image();
    };
    frontend::Image img = both();
    EXPECT_TRUE(near(img, 20, 20, kRed)) << "stretched: stage (10, 20)";
    EXPECT_TRUE(near(img, 190, 80, kWhite));
    stage.setScaleMode(engine::Stage::ScaleMode::KeepShape);
    img = both();
    struct Case {
        int x, y;
        Rgb want;
    } cases[] = {{20, 20, {0, 0, 0}}, {49, 50, {0, 0, 0}},  {60, 20, kRed},
                 {140, 80, kWhite},   {150, 50, {0, 0, 0}}, {190, 80, {0, 0, 0}}};
    for (const Case& c : cases) EXPECT_TRUE(near(img, c.x, c.y, c.want));
    stage.root().child("a")->setX(45);
    img = both();
    EXPECT_TRUE(near(img, 110, 20, kRed)) << "stage (60, 20)";
    EXPECT_TRUE(near(img, 60, 20, kWhite));
    ASSERT_FALSE(part.renderer()->repainted().empty());
    for (const frontend::PixelRect& r : part.renderer()->repainted()) {
        EXPECT_GE(r.x, 50) << "a place of the stage lies right of the bar";
        EXPECT_LE(r.x + r.w, 150);
    }
    stage.setScaleMode(engine::Stage::ScaleMode::Stretch);
    img = both();
    EXPECT_TRUE(near(img, 10, 50, kWhite));
    EXPECT_TRUE(near(img, 190, 80, kWhite));
}

// While a screen is shown, what its clips show in their other frames is made on the workers:
// a drawer opened later draws at once, from pictures made at the size it shows them. The
// root's other frames, other screens, are not made.
TEST(RendererCache, TheOtherFramesOfClipsOnScreenAreMadeAheadWhileItIsShown) {
    json lib = {{"root", "Main"},
                {"stage", {{"width", 100}, {"height", 100}, {"frameRate", 30}}},
                {"pictures", basePictures()},
                {"clips",
                 {{"Main",
                   {{"layers",
                     {{{"keys",
                        {{{"frame", 1},
                          {"items",
                           {{{"picture", "white.svg"}},
                            {{"name", "drawer"}, {"clip", "Drawer"}, {"x", 20}}}}},
                         {{"frame", 2}, {"items", {{{"picture", "halves.svg"}}}}}}}}}}}},
                  {"Drawer",
                   {{"labels", {{"shut", 1}, {"open", 2}}},
                    {"layers",
                     {{{"keys",
                        {{{"frame", 1}, {"items", {{{"picture", "blue.svg"}}}}},
                         {{"frame", 2},
                          {"items", {{{"picture", "big-red.svg"}, {"scale", 1.5}}}}}}}}}}}}}}};
    for (bool warm : {true, false}) {
        SCOPED_TRACE(warm ? "warming up" : "not warming up");
        engine::Scheduler scheduler{30};
        engine::BehaviourRegistry registry;
        engine::Stage stage(engine::Library::fromJson(lib.dump()), registry, scheduler);
        stage.start();
        frontend::RendererOptions options;
        options.warmUp = warm;
        frontend::OffscreenCanvas canvas(200, 200, options);
        ASSERT_EQ(canvas.error(), "");
        const auto& stats = canvas.renderer()->stats();
        for (int i = 0; i < 500 && (i < 3 || stats.warming); ++i) {
            stage.touch();
            canvas.draw(stage);
            SDL_Delay(2);
        }
        EXPECT_FALSE(stats.warming);
        EXPECT_EQ(stats.rasterised, warm ? 3u : 2u) << "the ground, blue, and (warm) big red";
        auto made = stats.rasterised;
        stage.root().child("drawer")->asClip()->gotoAndStop("open");
        canvas.draw(stage);
        EXPECT_EQ(stats.rasterised, warm ? made : made + 1);
        // Big red at 1.5 times on a canvas twice the stage: 150 pixels from (40, 0).
        frontend::Image img = canvas.image();
        EXPECT_EQ(img.at(40 + 149, 149) & 0xffffff, 0xff0000u);
        EXPECT_EQ(img.at(40 + 151, 151) & 0xffffff, 0xffffffu);
    }
}

// A picture growing frame by frame is made at a few steps of size, not at every frame's, and
// once it rests it is made at its own size: sharp, and where it should be.
TEST(RendererCache, AGrowingPictureIsMadeInStepsAndAtItsOwnSizeOnceItRests) {
    for (bool steps : {true, false}) {
        SCOPED_TRACE(steps ? "in steps" : "at every size");
        Scene scene(json::array({{{"name", "grow"}, {"picture", "red.svg"}}}));
        frontend::RendererOptions options;
        options.resizeInSteps = steps;
        frontend::OffscreenCanvas canvas(100, 100, options);
        ASSERT_EQ(canvas.error(), "");
        const auto& stats = canvas.renderer()->stats();
        auto settle = [&] {
            for (int i = 0; i < 500 && (i < 3 || stats.warming); ++i) {
                scene.stage->touch();
                canvas.draw(*scene.stage);
                SDL_Delay(2);
            }
        };
        settle();
        auto before = stats.rasterised;
        auto grow = scene.stage->root().child("grow")->shared_from_this();
        scene.scheduler.tween(grow, 1.0, {.scaleX = 2, .scaleY = 2});
        for (int i = 0; i < 30; ++i) {
            scene.scheduler.advanceBy(1000 / 30);
            canvas.draw(*scene.stage);
        }
        scene.scheduler.advanceBy(100);
        settle();
        auto made = stats.rasterised - before;
        if (steps)
            EXPECT_LE(made, 12u) << "40 to 80 pixels";
        else
            EXPECT_GE(made, 20u);
        frontend::Image img = canvas.image();
        EXPECT_EQ(img.at(79, 79) & 0xffffff, 0xff0000u);
        EXPECT_EQ(img.at(80, 80) & 0xffffff, 0xffffffu);
        EXPECT_EQ(img.at(79, 80) & 0xffffff, 0xffffffu);
    }
}

}  // namespace

// Pictures of pixels, premultiplied as the game makes them: drawn where they stand, at the size
// they are drawn, and blended right (a half-transparent red over white is pink, not dark).
TEST(RendererPixels, APictureOfPixelsIsDrawnAtItsSize) {
    struct Case {
        const char* name;
        int out;       // output side (the stage is 100 x 100)
        double scale;  // of the picture
        int x0, x1;    // the pink square on the output, half-open, both axes
    } cases[] = {{"one to one", 100, 1, 30, 40},
                 {"stretched output", 200, 1, 60, 80},
                 {"scaled picture", 100, 2, 30, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(json::array());
        auto bitmap = std::make_shared<engine::Bitmap>(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) bitmap->at(x, y) = 0x80800000u;
        auto pic = std::make_shared<engine::Picture>(*scene.stage, "px",
                                                     engine::PictureAsset::fromBitmap(bitmap));
        pic->setPosition(30, 30);
        pic->setScale(c.scale);
        scene.stage->root().addChild(pic);
        auto img = scene.shot(c.out, c.out);
        EXPECT_TRUE(near(img, c.x0, c.x0, kPink));
        EXPECT_TRUE(near(img, c.x1 - 1, c.x1 - 1, kPink));
        EXPECT_TRUE(near(img, (c.x0 + c.x1) / 2, (c.x0 + c.x1) / 2, kPink));
        EXPECT_TRUE(near(img, c.x0 - 1, c.x0, kWhite));
        EXPECT_TRUE(near(img, c.x1, c.x1 - 1, kWhite));
    }
}
