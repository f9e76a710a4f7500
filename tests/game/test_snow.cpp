// The snow component on a small stage of its own: its layers and flake pictures, the wind and
// gravity changes, the per-frame moves, and the slide show with bad lists and bad pictures.
#include "engine/fakes.hpp"
#include "engine/library.hpp"
#include "engine/report.hpp"
#include "engine/stage.hpp"
#include "game/effects/snow_effect.hpp"
#include "game/game.hpp"
#include "game/state/my_var.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using game::SlideEntry;
using game::SnowEffect;
using nlohmann::json;

// An 800 x 480 stage: a clickable ground below the snow component, placed with `settings`.
struct Snow : engine::FakeDevices {
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    engine::FieldRegistry fields;
    std::shared_ptr<engine::Library> library;
    std::unique_ptr<engine::Stage> stage;
    std::vector<std::string> reports;
    engine::ReportSink previousSink;
    int ticks = 0;

    explicit Snow(json settings = json::object(), bool documentsReady = true) {
        decoder.documentsReady = documentsReady;
        previousSink =
            engine::setReportSink([this](const std::string& m) { reports.push_back(m); });
        json lib = {
            {"root", "Root"},
            {"stage", {{"width", 800}, {"height", 480}, {"frameRate", 30}}},
            {"pictures",
             {{"ground.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='480'/>"},
              {"star.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'/>"}}},
            {"clips",
             {{"Root",
               {{"items",
                 {{{"name", "ground"}, {"clip", "Ground"}},
                  {{"name", "snow"}, {"clip", "SnowEffect"}, {"settings", settings}}}}}},
              {"Ground", {{"items", {{{"picture", "ground.svg"}}}}}},
              {"SnowEffect", {{"items", {{{"picture", "star.svg"}}}}}}}}};
        library = engine::Library::fromJson(lib.dump());
        game::install(registry, fields, platform());
        stage = std::make_unique<engine::Stage>(library, registry, scheduler);
        stage->addFrameHandler("count", [this] { ++ticks; });
        stage->start();
    }
    ~Snow() {
        stage.reset();
        engine::setReportSink(previousSink);
        MyVar::reset();
    }
    SnowEffect& snow() { return *stage->root().clip("snow")->behaviourAs<SnowEffect>(); }
    // Runs the clock to the next frame tick (and whatever falls due before it).
    void frame(int n = 1) {
        for (int target = ticks + n; ticks < target;) scheduler.advanceTo(scheduler.nextDue());
    }
    engine::DisplayObject* flake(int layer, int i) {
        return snow().layerGroup(layer)->childAt(static_cast<std::size_t>(i));
    }
};

std::shared_ptr<engine::Bitmap> bitmap(int w, int h) {
    auto b = std::make_shared<engine::Bitmap>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->at(x, y) = 0xff3e5f8au;
    return b;
}

engine::LoadedPicture picture(int w, int h) {
    engine::LoadedPicture r;
    r.ok = true;
    r.bitmap = bitmap(w, h);
    return r;
}

SlideEntry entry(std::optional<std::string> url, std::optional<std::string> duration = {},
                 std::optional<std::string> wind = {}, std::optional<std::string> gravity = {}) {
    return {std::move(url), std::move(duration), std::move(wind), std::move(gravity)};
}

TEST(Snow, LayersOfFlakesFromTheCountAsked) {
    struct Case {
        std::optional<double> asked;
        int perLayer;
    } cases[] = {{std::nullopt, 32}, {0, 1}, {31, 1}, {32, 2}, {1000, 32}, {-50, 1}, {1e9, 2049}};
    for (const Case& c : cases) {
        json settings = json::object();
        if (c.asked) settings["numOfFlakes"] = *c.asked;
        Snow s(settings);
        SCOPED_TRACE(settings.dump());
        SnowEffect& snow = s.snow();
        ASSERT_TRUE(snow.built());
        EXPECT_EQ(snow.flakesPerLayer(), c.perLayer);
        ASSERT_EQ(snow.snowGroup()->numChildren(), 32u);
        for (int d = 0; d < 32; ++d) {
            // Layer 0 at the bottom of the snow, layer 31 on top.
            EXPECT_EQ(snow.snowGroup()->childIndex(snow.layerGroup(d)), d);
            ASSERT_EQ(snow.layerGroup(d)->numChildren(), static_cast<std::size_t>(c.perLayer));
            for (int i = 0; i < c.perLayer; ++i) {
                auto* f = s.flake(d, i);
                EXPECT_TRUE(f->x() >= 0 && f->x() < 800 && f->y() >= 0 && f->y() < 480);
                EXPECT_LE(std::abs(snow.flakeSpeed(d, i)), SnowEffect::sizeFactor(d));
            }
        }
    }
}

TEST(Snow, PerLayerSizeAndBlur) {
    Snow s;
    struct Case {
        int layer;
        double factor, blur;
    } cases[] = {{0, 6, 5.6},
                 {1, 4.4, 4.8},
                 {6, 330.0 / 175, 0.8},
                 {7, 330.0 / 195, 0.8},
                 {31, 330.0 / 675, 0.8}};
    for (const Case& c : cases) {
        EXPECT_NEAR(SnowEffect::sizeFactor(c.layer), c.factor, 1e-9) << c.layer;
        EXPECT_NEAR(s.snow().blurRadius(c.layer), c.blur, 1e-9) << c.layer;
    }
}

// The round flake of layer 0: 10 px across, blurred by 5.6 on each side into 22 x 22.
TEST(Snow, TheRoundFlakeIsDrawnBlurredOnce) {
    Snow s;
    const engine::PictureAsset& p = s.snow().flakePicture(0, 0);
    ASSERT_TRUE(p.bitmap);
    EXPECT_EQ(p.bitmap->width(), 22);
    EXPECT_EQ(p.bitmap->height(), 22);
    std::uint32_t centre = p.bitmap->at(11, 11);
    EXPECT_GT(centre >> 24, 200u);
    EXPECT_EQ(centre >> 24, centre & 0xff) << "white, premultiplied";
    EXPECT_EQ(p.bitmap->at(0, 0) >> 24, 0u);
    // The blur reaches past the circle's edge: soft, neither clear nor solid.
    std::uint32_t rim = p.bitmap->at(11, 2) >> 24;
    EXPECT_GT(rim, 0u);
    EXPECT_LT(rim, 128u);
    // Blur quality 2: the two passes spread the flake over the whole margin it was given,
    // which one pass of the same box would only half fill.
    EXPECT_GT(p.bitmap->at(1, 11) >> 24, 0u);
    // A far flake is a few pixels only: a smaller circle with a little blur.
    const engine::PictureAsset& far = s.snow().flakePicture(31, 0);
    EXPECT_EQ(far.bitmap->width(), 1 + static_cast<int>(std::floor(1.6 + 10 * 330.0 / 675 / 6)));
    // Every flake of a layer shows that layer's one picture: nothing is drawn per flake.
    auto* flake = static_cast<engine::Picture*>(s.flake(0, 5));
    EXPECT_EQ(&flake->asset(), &p);
}

TEST(Snow, SamplesGiveTheirShapesAndUnknownNamesTheRoundFlake) {
    Snow plain;
    Snow samples(json{{"flakeSamples", {"star.svg", "no-such-picture"}}});
    SnowEffect& snow = samples.snow();
    ASSERT_EQ(snow.shapeCount(), 2);
    for (int d : {0, 7, 31}) {
        SCOPED_TRACE(d);
        const engine::Bitmap& round = *plain.snow().flakePicture(d, 0).bitmap;
        const engine::Bitmap& star = *snow.flakePicture(d, 0).bitmap;
        const engine::Bitmap& unknown = *snow.flakePicture(d, 1).bitmap;
        ASSERT_EQ(unknown.width(), round.width());
        ASSERT_EQ(unknown.height(), round.height());
        EXPECT_TRUE(std::equal(unknown.data(), unknown.data() + unknown.width() * unknown.height(),
                               round.data()));
        double blur = snow.blurRadius(d), scale = SnowEffect::sizeFactor(d) / 6;
        EXPECT_EQ(star.width(), 1 + static_cast<int>(std::floor(2 * blur + 20 * scale)));
        EXPECT_EQ(star.height(), 1 + static_cast<int>(std::floor(2 * blur + 10 * scale)));
    }
    // Flake i takes shape i modulo the number of shapes.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(&static_cast<engine::Picture*>(samples.flake(3, i))->asset(),
                  &snow.flakePicture(3, i % 2));
    ASSERT_EQ(samples.reports.size(), 1u);
    EXPECT_NE(samples.reports[0].find("no-such-picture"), std::string::npos);
}

// A page's browser reads the samples after the snow is built: the snow stands empty until it
// has them, then falls in full, drawn once.
TEST(Snow, SamplesStillBeingReadFallFromTheFrameTheyCanBeDrawn) {
    Snow s(json{{"flakeSamples", {"star.svg"}}}, false);
    SnowEffect& snow = s.snow();
    ASSERT_TRUE(snow.built());
    s.frame(3);
    for (int d : {0, 31}) EXPECT_EQ(snow.layerGroup(d)->numChildren(), 0u);
    EXPECT_EQ(s.decoder.drawn, 0);
    s.decoder.documentsReady = true;
    s.frame();
    for (int d = 0; d < 32; ++d)
        ASSERT_EQ(snow.layerGroup(d)->numChildren(),
                  static_cast<std::size_t>(snow.flakesPerLayer()));
    EXPECT_EQ(s.decoder.drawn, 32);
    s.frame(5);
    EXPECT_EQ(s.decoder.drawn, 32) << "painted once";
    EXPECT_TRUE(s.reports.empty());
}

TEST(Snow, ThePointerGoesThroughTheSnow) {
    Snow s;
    for (int d : {0, 31}) s.flake(d, 0)->setPosition(100, 100);
    EXPECT_EQ(s.stage->hitTarget(105, 105), s.stage->root().child("ground"));
}

TEST(Snow, DurationsOfEntries) {
    struct Case {
        std::optional<std::string> duration;
        double seconds;
    } cases[] = {{"3", 10},    {"2", 10},   {"3.5", 3.5},   {std::nullopt, 10},
                 {"soon", 10}, {"", 10},    {" 4.5s", 4.5}, {"3.0001", 3.0001},
                 {"-8", 10},   {"nan", 10}, {"1e999", 10},  {"+6", 6}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(game::slideSeconds(entry("a.png", c.duration)), c.seconds)
            << (c.duration ? *c.duration : "(none)");
    Snow s;
    s.snow().load(std::vector<SlideEntry>{entry("a.png", "3.5")});
    EXPECT_EQ(s.snow().framesToNextLoad(), 105);
}

// A write moves the value over 72 frames with the weights 0, 1/72 ... 71/72 and rests there.
TEST(Snow, WindAndGravityChangeOverSeventyTwoFrames) {
    Snow s;
    SnowEffect& snow = s.snow();
    ASSERT_DOUBLE_EQ(snow.gravity(), 0.4);
    snow.setWind(7.2);
    EXPECT_EQ(snow.wind(), 0) << "a write shows only from the frames after it";
    struct Step {
        int frames;  // counted from the write
        double wind;
    } steps[] = {{1, 0}, {2, 0.1}, {36, 3.5}, {72, 7.1}, {73, 7.1}, {400, 7.1}};
    int at = 0;
    for (const Step& st : steps) {
        s.frame(st.frames - at);
        at = st.frames;
        EXPECT_NEAR(snow.wind(), st.wind, 1e-9) << st.frames;
    }
    EXPECT_DOUBLE_EQ(snow.gravity(), 0.4);

    // Each has its own count: gravity's change runs on when wind is written again midway.
    snow.setGravity(1.12);
    s.frame(40);
    snow.setWind(0);
    s.frame(32);
    EXPECT_NEAR(snow.gravity(), 0.4 + 71.0 / 72 * 0.72, 1e-9);
    EXPECT_NEAR(snow.wind(), 7.1 - 31.0 / 72 * 7.1, 1e-9);
}

// A list may write any number: wind from 1e308 to -1e308 once gave a wind that was no number,
// and gravity -1e308 flakes at minus infinity.
TEST(Snow, WindAndGravityBeyondAnyStageKeepTheFlakesNumbers) {
    Snow s;
    SnowEffect& snow = s.snow();
    snow.load(std::vector<SlideEntry>{entry("a.png", "4", "1e308", "-1e308"),
                                      entry("b.png", "4", "-1e308", "1e308")});
    s.frame(122);
    EXPECT_DOUBLE_EQ(snow.wind(), 71.0 / 72 * SnowEffect::kMaxPull);
    s.frame(80);
    EXPECT_NEAR(snow.wind(), -SnowEffect::kMaxPull, SnowEffect::kMaxPull / 30);
    for (int d = 0; d < SnowEffect::kLayers; ++d) {
        EXPECT_TRUE(std::isfinite(s.flake(d, 0)->x())) << d;
        EXPECT_TRUE(std::isfinite(s.flake(d, 0)->y())) << d;
    }
}

TEST(Snow, AnEntryWithWindAndNoGravityChangesTheWindOnly) {
    Snow s;
    s.snow().load(std::vector<SlideEntry>{entry("a.png", "60", "2")});
    s.frame(80);
    EXPECT_NEAR(s.snow().wind(), 2 * 71.0 / 72, 1e-9);
    EXPECT_DOUBLE_EQ(s.snow().gravity(), 0.4);
}

TEST(Snow, FlakesMoveByTheirStepsAndWrapAround) {
    struct Case {
        const char* what;
        int layer;
        double x, y;          // before the frame
        double wantX, wantY;  // after it; NAN: the old value plus the step
    } cases[] = {
        {"inside", 0, 300, 200, NAN, NAN},
        {"out at the bottom: back at the top, same column", 0, 300, 479, NAN, -16},
        {"out at the right", 0, 799.9, 100, -16, NAN},
        {"out at the left", 0, -15.9, 100, 800, NAN},
        {"far layer, double step", 20, 300, 200, NAN, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Snow s;
        SnowEffect& snow = s.snow();
        snow.setWind(1.5);
        s.frame(80);
        auto* f = s.flake(c.layer, 0);
        // Far layers move on every other frame: test on one where they move.
        if (c.layer >= 8 && snow.frameToggle() == 1) s.frame();
        double f6 = SnowEffect::sizeFactor(c.layer);
        double steps = c.layer >= 8 ? 2 : 1;
        double stepX = (snow.flakeSpeed(c.layer, 0) + f6 * snow.wind()) * steps;
        double stepY = f6 * snow.gravity() * steps;
        double x = c.x, y = c.y;
        // Just past the edge after the step.
        if (c.wantX == 800) x = -16.01 - stepX;
        if (c.wantX == -16) x = 800.01 - stepX;
        f->setPosition(x, y);
        s.frame();
        EXPECT_NEAR(f->x(), std::isnan(c.wantX) ? x + stepX : c.wantX, 1e-9);
        EXPECT_NEAR(f->y(), std::isnan(c.wantY) ? y + stepY : c.wantY, 1e-9);
        if (c.layer >= 8) {
            s.frame();
            EXPECT_NEAR(f->x(), x + stepX, 1e-9) << "a far layer rests on the next frame";
        }
    }
}

TEST(Snow, WithGravityUpFlakesLeaveThroughTheTopForGood) {
    Snow s(json{{"gravity", -40}});
    s.frame(120);
    auto* f = s.flake(0, 0);
    EXPECT_LT(f->y(), -1000);
}

TEST(Snow, TheNextEntryLoadsNPlusTwoFramesAfterThePreviousOne) {
    Snow s;
    s.snow().load(std::vector<SlideEntry>{entry("a.png", "4"), entry("b.png", "5")});
    std::vector<int> loadedAt{0};
    for (int f = 1; f <= 400; ++f) {
        std::size_t before = s.pictures.requested.size();
        s.frame();
        s.pictures.deliver();
        if (s.pictures.requested.size() > before) loadedAt.push_back(f);
    }
    // 4 s is N = 120 frames, 5 s is 150; then the list starts again at its first entry.
    EXPECT_EQ(loadedAt, (std::vector<int>{0, 122, 274, 396}));
    EXPECT_EQ(s.pictures.requested, (std::vector<std::string>{"a.png", "b.png", "a.png", "b.png"}));
}

TEST(Snow, APictureFadesInOverTheTransition) {
    struct Case {
        double transition;
        std::vector<std::pair<int, double>> alphaAt;  // frames after arrival, opacity
    } cases[] = {{2, {{0, 0}, {1, 0}, {31, 0.5}, {60, 59.0 / 60}, {61, 1}, {90, 1}}},
                 {0, {{0, 1}, {1, 1}}},
                 {-1, {{0, 1}, {5, 1}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transition);
        Snow s(json{{"transitionDuration", c.transition}});
        s.pictures.table["a.png"] = picture(100, 50);
        s.snow().load(std::vector<SlideEntry>{entry("a.png", "20")});
        s.pictures.deliver();
        int at = 0;
        for (auto [frames, alpha] : c.alphaAt) {
            s.frame(frames - at);
            at = frames;
            ASSERT_NE(s.snow().currentBackground(), nullptr);
            EXPECT_NEAR(s.snow().currentBackground()->alpha(), alpha, 1e-9) << frames;
        }
    }
}

// Cover-fit: the picture covers the component, centred, cut at two opposite edges.
TEST(Snow, AResizeRescalesEveryFlakeAndFitsThePictureAgain) {
    Snow s;
    SnowEffect& snow = s.snow();
    s.pictures.table["a.png"] = picture(100, 50);
    s.pictures.table["b.png"] = picture(60, 60);
    snow.load(std::vector<SlideEntry>{entry("a.png", "4"), entry("b.png", "60")});
    s.pictures.deliver();
    auto* bg = snow.currentBackground();
    EXPECT_DOUBLE_EQ(bg->scaleX(), 9.6);
    EXPECT_DOUBLE_EQ(bg->x(), (800 - 960) / 2.0);
    EXPECT_DOUBLE_EQ(bg->y(), 0);
    s.frame(122);
    s.pictures.deliver();  // b arrives and fades in over a
    s.frame(10);

    std::vector<std::pair<double, double>> expected;
    // Resized on a frame where the far layers would rest: the resize moves them all the same.
    if (snow.frameToggle() == 0) s.frame();
    for (int d = 0; d < 32; ++d) {
        double f = SnowEffect::sizeFactor(d), k = d >= 8 ? 2 : 1;
        for (int i = 0; i < snow.flakesPerLayer(); ++i) {
            auto* fl = s.flake(d, i);
            double x = fl->x() + (snow.flakeSpeed(d, i) + f * snow.wind()) * k;
            double y = fl->y() + f * snow.gravity() * k;
            // The wrap uses the new size; keep the check to flakes well inside it.
            if (x < 0 || x > 390 || y > 230) x = NAN;
            expected.emplace_back(x, y);
        }
    }
    snow.setWidth(400);
    snow.setHeight(240);
    EXPECT_EQ(snow.width(), 800) << "the new size is taken on the next frame";
    s.frame();
    EXPECT_EQ(snow.width(), 400);
    std::size_t n = 0, checked = 0;
    for (int d = 0; d < 32; ++d)
        for (int i = 0; i < snow.flakesPerLayer(); ++i, ++n) {
            if (std::isnan(expected[n].first)) continue;
            ++checked;
            EXPECT_NEAR(s.flake(d, i)->x(), expected[n].first * 0.5, 1e-9) << d << " " << i;
            EXPECT_NEAR(s.flake(d, i)->y(), expected[n].second * 0.5, 1e-9) << d << " " << i;
        }
    EXPECT_GT(checked, 200u);
    // b (60 x 60) covers 400 x 240 at 400 / 60; the still picture under it is stretched along.
    bg = snow.currentBackground();
    EXPECT_DOUBLE_EQ(bg->scaleX(), 400.0 / 60);
    EXPECT_DOUBLE_EQ(bg->y(), (240 - 400.0) / 2);
    EXPECT_DOUBLE_EQ(snow.stillGroup()->scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(snow.stillGroup()->scaleY(), 0.5);
    // Sizes that are no size are passed over.
    snow.setWidth(0);
    snow.setHeight(-3);
    snow.setWidth(NAN);
    s.frame();
    EXPECT_EQ(snow.width(), 400);
    EXPECT_EQ(snow.height(), 240);
}

// Whatever goes wrong with one entry, the show goes on with the next, the picture on screen
// stays, the snow keeps falling, and the designer is told.
TEST(Snow, BadEntriesAndBadPicturesArePassedOver) {
    engine::LoadedPicture notAPicture;
    notAPicture.ok = true;
    notAPicture.bytes = "GIF89a?";
    notAPicture.error = "x.png is not a picture";
    struct Case {
        const char* what;
        SlideEntry bad;
        std::optional<engine::LoadedPicture> answer;  // none: the load fails
        std::size_t loadsForIt;
    } cases[] = {
        {"no url", entry(std::nullopt, "4"), std::nullopt, 0},
        {"an empty url", entry("", "4"), std::nullopt, 0},
        {"a picture that does not load", entry("gone.png", "4"), std::nullopt, 1},
        {"bytes that are not a picture", entry("x.png", "4"), notAPicture, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Snow s;
        SnowEffect& snow = s.snow();
        s.pictures.table["good.png"] = picture(80, 48);
        if (c.answer) s.pictures.table["x.png"] = *c.answer;
        snow.load(std::vector<SlideEntry>{entry("good.png", "4"), c.bad, entry("good.png", "4")});
        s.pictures.deliver();
        s.frame(122);  // the bad entry's turn
        s.pictures.deliver();
        EXPECT_EQ(s.pictures.requested.size(), 1 + c.loadsForIt);
        EXPECT_EQ(snow.currentBackground(), nullptr);
        ASSERT_NE(snow.stillBackground(), nullptr) << "the good picture stays on screen";
        EXPECT_EQ(snow.stillBackground()->alpha(), 1);
        EXPECT_EQ(snow.fadeFramesLeft(), -1);
        ASSERT_FALSE(s.reports.empty());
        double y = s.flake(0, 0)->y();
        s.frame(122);
        s.pictures.deliver();
        EXPECT_NE(s.flake(0, 0)->y(), y);
        EXPECT_EQ(s.pictures.requested.back(), "good.png");
        ASSERT_NE(snow.currentBackground(), nullptr) << "the next entry shows";
    }
}

TEST(Snow, APictureThatArrivesAfterItsTurnIsDropped) {
    Snow s;
    SnowEffect& snow = s.snow();
    s.pictures.table["slow.png"] = picture(80, 48);
    s.pictures.table["next.png"] = picture(40, 24);
    snow.load(std::vector<SlideEntry>{entry("slow.png", "4"), entry("next.png", "4")});
    s.frame(122);  // slow.png has not arrived when next.png's turn comes
    s.pictures.deliver();
    ASSERT_NE(snow.currentBackground(), nullptr);
    EXPECT_EQ(snow.currentBackground()->contentBounds().w, 40);
    EXPECT_EQ(snow.stillBackground(), nullptr);
}

TEST(Snow, ListsThatAreNotXmlStartNoShow) {
    struct Case {
        const char* text;
        bool xml;
        std::size_t entries;
    } cases[] = {
        {"<slides><slide url='a.png' duration='5'/><note/>text<slide/></slides>", true, 3},
        {"<?xml version='1.0'?><s/>", true, 0},
        {"<slides><slide url='a.png'></slides>", false, 0},
        {"slides: a.png", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto list = game::readSlideList(c.text, error);
        ASSERT_EQ(list.has_value(), c.xml) << error;
        EXPECT_EQ(list ? list->size() : 0, c.entries);
        EXPECT_EQ(error.empty(), c.xml);

        Snow s;
        engine::LoadedPicture file;
        file.ok = true;
        file.bytes = c.text;
        s.pictures.table["show.xml"] = file;
        s.snow().loadList("show.xml");
        s.pictures.deliver();
        std::size_t loads = c.xml && c.entries ? 2 : 1;  // the list, then its first entry
        EXPECT_EQ(s.pictures.requested.size(), loads);
        EXPECT_EQ(s.reports.empty(), c.xml && c.entries > 0);
        double y = s.flake(0, 0)->y();
        s.frame(2);
        EXPECT_NE(s.flake(0, 0)->y(), y) << "the snow falls on";
    }
    std::string error;
    auto list =
        game::readSlideList("<s><e url='u' duration='d' wind='w' gravity='g' x='1'/></s>", error);
    ASSERT_TRUE(list);
    const SlideEntry& e = list->front();
    EXPECT_EQ(*e.url + *e.duration + *e.wind + *e.gravity, "udwg");
}

TEST(Snow, AddressesInAListAreRelativeToIt) {
    Snow s;
    engine::LoadedPicture file;
    file.ok = true;
    file.bytes = "<s><e url='a.png'/><e url='/abs/b.png'/><e url='http://host/c.png'/></s>";
    s.pictures.table["/art/slides/show.xml"] = file;
    s.snow().loadList("/art/slides/show.xml");
    s.pictures.deliver();
    s.frame(302);
    s.frame(302);
    EXPECT_EQ(s.pictures.requested,
              (std::vector<std::string>{"/art/slides/show.xml", "/art/slides/a.png", "/abs/b.png",
                                        "http://host/c.png"}));
}

TEST(Snow, ArtSettingsOfTheWrongKindAreReported) {
    Snow s(json{{"numOfFlakes", "many"}, {"colour", 3}, {"flakeSamples", "star.svg"}});
    EXPECT_EQ(s.snow().flakesPerLayer(), 32);
    EXPECT_EQ(s.snow().shapeCount(), 1);
    EXPECT_EQ(s.reports.size(), 3u);
}

}  // namespace

namespace {

// The title screen's snow as shipped: its settings all known, its samples pictures of the art,
// its list readable with every picture there and every entry staying longer than 3 s.
TEST(SnowOnTheTitle, TheShippedSnowAndShowAreWhole) {
    std::vector<std::string> reports;
    auto previous = engine::setReportSink([&](const std::string& m) { reports.push_back(m); });
    {
        gametest::Game g;
        g.root().gotoAndStop("playpage");
        auto* clip = g.clip("title.snow");
        ASSERT_NE(clip, nullptr);
        auto* snow = clip->behaviourAs<SnowEffect>();
        ASSERT_NE(snow, nullptr);
        EXPECT_TRUE(snow->built());
        EXPECT_EQ(snow->shapeCount(), 2);
        EXPECT_EQ(g.decoder.drawn, 2 * 32) << "both samples drawn on every layer";
        ASSERT_EQ(g.pictures.requested.size(), 1u);
        std::filesystem::path list = g.pictures.requested[0];
        EXPECT_EQ(list, std::filesystem::path(SIXROOMS_SOURCE_DIR) / "art" / "slides/show.xml");

        std::ifstream in(list);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto entries = game::readSlideList(text.str(), error);
        ASSERT_TRUE(entries) << error;
        EXPECT_GE(entries->size(), 2u);
        for (const SlideEntry& e : *entries) {
            ASSERT_TRUE(e.url);
            EXPECT_TRUE(std::filesystem::is_regular_file(list.parent_path() / *e.url)) << *e.url;
            ASSERT_TRUE(e.duration) << *e.url;
            EXPECT_EQ(game::slideSeconds(e), game::readNumber(*e.duration)) << *e.url;
        }
    }
    engine::setReportSink(previous);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

}  // namespace
