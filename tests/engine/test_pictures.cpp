// Pictures made at run time from the bytes a loader brought.
#include "engine/library.hpp"

#include <gtest/gtest.h>

namespace {

// Builds just the front of a PNG: the signature, the header chunk's length and name, then width
// and height as four bytes each, highest first. For 480 (0x1e0) the loop appends 00 00 01 e0.
std::string png(unsigned w, unsigned h) {
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xff);
    return b + std::string("\x08\x06\0\0\0", 5);
}

std::string jpeg(unsigned w, unsigned h) {
    // Start, an application segment to skip, then the frame header with the size.
    std::string b("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x11\x08", 13);
    // A JPEG frame header gives height before width, two bytes each, high byte first: 360 becomes
    // 01 68 and 640 becomes 02 80.
    b += static_cast<char>(h >> 8);
    b += static_cast<char>(h & 0xff);
    b += static_cast<char>(w >> 8);
    b += static_cast<char>(w & 0xff);
    return b + std::string(12, '\0');
}

TEST(PictureFromBytes, SizesOfSvgPngAndJpegAndARefusal) {
    struct Case {
        const char* what;
        std::string bytes;
        double w, h;
    };
    std::vector<Case> cases = {
        {"svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="320" height="28"/>)", 320, 28},
        {"png", png(480, 300), 480, 300},
        {"jpeg", jpeg(640, 360), 640, 360},
    };
    for (const auto& c : cases) {
        std::string error;
        auto p = engine::pictureFromBytes(c.what, c.bytes, error);
        ASSERT_NE(p, nullptr) << c.what << ": " << error;
        EXPECT_EQ(p->width, c.w) << c.what;
        EXPECT_EQ(p->height, c.h) << c.what;
        // The size is read again from the picture's svg text, for PNG and JPEG as well, so that
        // text must agree with the width field.
        double w = 0, h = 0;
        EXPECT_TRUE(engine::svgSize(p->svg, w, h)) << c.what;
        EXPECT_EQ(w, c.w) << c.what;
    }
    // The PNG of zero width and the JPEG that stops after its start show that a right signature
    // alone is not enough.
    for (std::string junk : {std::string("GIF89a"), png(0, 5), std::string("\xff\xd8\xff", 3),
                             std::string("<svg xmlns='x'/>")}) {
        std::string error;
        EXPECT_EQ(engine::pictureFromBytes("junk", junk, error), nullptr);
        EXPECT_NE(error.find("junk is not a picture"), std::string::npos) << error;
    }
}

}  // namespace
