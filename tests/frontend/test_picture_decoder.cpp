// Picture files into pixels: the raster formats and SVG, pictures too large for the screen,
// bytes that are no picture, and the art's documents drawn into bitmaps.
#include "engine/scheduler.hpp"
#include "frontend/picture_decoder.hpp"
#include "frontend/picture_loader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which then shows up as a failed case.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A PNG of 4 x 2 pixels: the left half opaque blue, the right half red at half opacity.
const std::string kSmallPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00"
    "\x00\x02\x08\x06\x00\x00\x00\x7f\xa8\x7d\x63\x00\x00\x00\x16\x49\x44\x41\x54\x78\x9c"
    "\x63\x60\x60\xf8\xff\x1f\x84\x81\x44\x03\x08\x33\xa0\x0b\x00\x00\xf0\x48\x0d\xf5\x6e"
    "\xfc\x76\x48\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    79);

// A PNG whose header declares 60000 x 60000 pixels (14 GB of them) over a few bytes of data.
const std::string kHugePng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\xea\x60\x00\x00"
    "\xea\x60\x08\x06\x00\x00\x00\x80\xd2\x75\x42\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c"
    "\x63\x60\xa0\x0c\x00\x00\x00\x40\x00\x01\xb7\x34\x7c\xef\x00\x00\x00\x00\x49\x45\x4e"
    "\x44\xae\x42\x60\x82",
    69);

// A GIF of one white pixel, which the system's image library reads.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,\x00"
    "\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
    "D\x01\x00;",
    43);

const fs::path kSlides = fs::path(SIXROOMS_SOURCE_DIR) / "art" / "slides";

TEST(PictureDecoder, PicturesAndWhatIsNoPicture) {
    std::string png = readAll(kSlides / "snowy_night.png");
    struct Case {
        const char* name;
        std::string bytes;
        // The limit for the longer side, with the proportions kept: 800 x 480 under a limit of 400
        // is halved to 400 x 240, and 200000 x 40000 under 100 becomes 100 x 20. A limit of 0 asks
        // for the picture's own size.
        int maxSide;
        int w, h;  // 0: no picture
    } cases[] = {
        {"a PNG", png, 2048, 800, 480},
        {"a PNG larger than allowed", png, 400, 400, 240},
        {"an SVG", readAll(kSlides / "aurora.svg"), 2048, 960, 480},
        {"an SVG larger than allowed", readAll(kSlides / "aurora.svg"), 480, 480, 240},
        {"a PNG cut off in its header", png.substr(0, 20), 2048, 0, 0},
        {"text", "snowy night", 2048, 0, 0},
        {"markup that is not SVG", "<slides><slide url='a.png'/></slides>", 2048, 0, 0},
        {"nothing", "", 2048, 0, 0},
        {"a PNG declaring more pixels than memory holds", kHugePng, 2048, 0, 0},
        {"a GIF, which pictures are not published in", kGif, 2048, 0, 0},
        {"an SVG far larger than allowed",
         "<svg xmlns='http://www.w3.org/2000/svg' width='200000' height='40000'/>", 100, 100, 20},
        {"an SVG of a size no whole number holds",
         "<svg xmlns='http://www.w3.org/2000/svg' width='1e300' height='1e300'/>", 100, 0, 0},
        {"an SVG far larger than memory, at its own size",
         "<svg xmlns='http://www.w3.org/2000/svg' width='200000' height='40000'/>", 0, 0, 0},
    };
    // One decoder serves the whole table, so a refused input must not disturb the cases after it.
    frontend::SystemPictureDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto b = decoder.decode(c.bytes, c.maxSide, error);
        // A refusal is a null result together with a message. Oversized and unsupported pictures
        // share the words "not a picture" with plain text, so the check is the same for each of
        // them.
        if (c.w == 0) {
            EXPECT_EQ(b, nullptr);
            EXPECT_NE(error.find("not a picture"), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(b, nullptr) << error;
        EXPECT_EQ(b->width(), c.w);
        EXPECT_EQ(b->height(), c.h);
    }
}

TEST(PictureDecoder, PixelsComePremultiplied) {
    std::string error;
    auto b = frontend::SystemPictureDecoder().decode(kSmallPng, 2048, error);
    ASSERT_NE(b, nullptr) << error;
    // Pixels read as alpha, red, green, blue from the highest byte down, so opaque blue is
    // 0xff0000ff.
    EXPECT_EQ(b->at(0, 0), 0xff0000ffu);
    // The last pixel, from the half-opaque right side. Full red times an alpha of about 128/255
    // gives a red of about 128, so the value is close to 0x80800000; without premultiplying, red
    // would stay 255. The tolerance of 1 allows for rounding of the alpha.
    std::uint32_t half = b->at(3, 1);
    EXPECT_NEAR(static_cast<int>(half >> 24), 128, 1);
    EXPECT_EQ((half >> 16) & 0xff, half >> 24) << "red at half opacity keeps red = alpha";
    EXPECT_EQ(half & 0xffff, 0u);
}

TEST(PictureDecoder, DrawsADocumentThroughATransform) {
    const char* svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
        "height='10' fill='#fff'/></svg>";
    engine::Bitmap into(30, 30);
    std::string error;
    // The transform scales by 2 and then moves by 3, so the square from 0 to 10 covers 3 up to 23
    // (10 * 2 + 3). Pixels 3 and 22 are the first and last painted ones, and 2 and 23 lie just
    // outside, so a shift of one pixel or a swap of scale and offset would be noticed.
    ASSERT_TRUE(frontend::SystemPictureDecoder().drawSvg(svg, 10, 10, {2, 2, 3, 3}, into, error))
        << error;
    EXPECT_EQ(into.at(3, 3), 0xffffffffu);
    EXPECT_EQ(into.at(22, 22), 0xffffffffu);
    EXPECT_EQ(into.at(2, 10), 0u);
    EXPECT_EQ(into.at(23, 10), 0u);
    // Markup that breaks off makes drawing return false.
    EXPECT_FALSE(frontend::SystemPictureDecoder().drawSvg("<svg", 10, 10, {}, into, error));
}

// The loader of headless runs: files only, decoded, handed over as the clock's next event.
TEST(FilePictureLoader, LoadsFilesDecodedOnTheNextEvent) {
    engine::Scheduler scheduler(30);
    frontend::FilePictureLoader loader(scheduler);
    // The two flags differ for "show.xml": the file loads, so ok is true, but its bytes are no
    // picture, so the bitmap is null and the error says why.
    struct Case {
        std::string address;
        bool ok, picture;
    } cases[] = {{(kSlides / "winter_dawn.png").string(), true, true},
                 {"file://" + (kSlides / "aurora.svg").string(), true, true},
                 {(kSlides / "show.xml").string(), true, false},
                 {(kSlides / "missing.png").string(), false, false},
                 {"https://example.org/a.png", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        bool done = false;
        engine::LoadedPicture got;
        // The callback writes to locals of this round, so it has to run before the round ends; the
        // ASSERT below leaves the test if it has not.
        loader.load(c.address, [&](const engine::LoadedPicture& r) {
            got = r;
            done = true;
        });
        EXPECT_FALSE(done);
        // Advancing by nothing is enough, because the result is due at the current time. It still
        // needs the scheduler, so load() never calls back from inside itself.
        scheduler.advanceBy(0);
        ASSERT_TRUE(done);
        EXPECT_EQ(got.ok, c.ok) << got.error;
        EXPECT_EQ(got.bitmap != nullptr, c.picture) << got.error;
        // The error is empty exactly when there is a picture, not whenever ok is true.
        EXPECT_EQ(got.error.empty(), c.picture);
    }
}

}  // namespace
