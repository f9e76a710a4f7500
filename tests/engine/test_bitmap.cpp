// Pixel pictures: the blur that softens the snow's flakes and the round flake itself.
#include "engine/bitmap.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

int alpha(const engine::Bitmap& b, int x, int y) {
    return static_cast<int>(b.at(x, y) >> 24);
}

// An opaque square spread by two box passes: nothing is lost, the spread is even on every
// side, and it reaches further than one box could but no further than the two together.
TEST(Bitmap, TwoBoxPassesSpreadBySumOfTheBoxes) {
    for (double box : {3.0, 4.0, 5.6, 1.0, 0.8}) {
        SCOPED_TRACE(box);
        engine::Bitmap b(41, 41);
        for (int y = 18; y <= 22; ++y)
            for (int x = 18; x <= 22; ++x) b.at(x, y) = 0xffffffffu;
        engine::boxBlur(b, box, box, 2);
        long sum = 0;
        int reach = 0;  // beyond the square's edge
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x) {
                sum += alpha(b, x, y);
                if (alpha(b, x, y) > 0) reach = std::max(reach, std::abs(x - 20) - 2);
                EXPECT_EQ(alpha(b, x, y), alpha(b, 40 - x, y));
                EXPECT_EQ(alpha(b, x, y), alpha(b, y, x));
                EXPECT_EQ(b.at(x, y) & 0xff, b.at(x, y) >> 24) << "white stays white";
            }
        EXPECT_NEAR(sum, 25 * 255, 25 * 255 * 0.01);
        if (box <= 1) {
            EXPECT_EQ(reach, 0) << "a box of one pixel or less leaves the picture sharp";
        } else {
            EXPECT_GT(reach, std::ceil(box / 2 - 0.5));
            EXPECT_LE(reach, std::ceil(box - 0.5));
        }
    }
}

TEST(Bitmap, ACircleCoversItsDisc) {
    engine::Bitmap b(12, 12);
    engine::fillCircle(b, 6, 6, 4.5, 0xffffff);
    EXPECT_EQ(b.at(6, 6), 0xffffffffu);
    EXPECT_EQ(b.at(0, 0), 0u);
    int edge = alpha(b, 10, 6);  // the disc's edge runs through this pixel's middle
    EXPECT_GT(edge, 64);
    EXPECT_LT(edge, 224);
    long covered = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) covered += alpha(b, x, y);
    EXPECT_NEAR(covered / 255.0, M_PI * 4.5 * 4.5, 1.5);
    // Drawn past the edges of the bitmap, it is cut, not wrapped.
    engine::Bitmap small(4, 4);
    engine::fillCircle(small, 0, 0, 3, 0xffffff);
    EXPECT_EQ(small.at(0, 0) >> 24, 255u);
    EXPECT_EQ(small.at(3, 3), 0u);
}

}  // namespace
