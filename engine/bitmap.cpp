#include "engine/bitmap.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
std::atomic<std::uint64_t> nextBitmapId{1};
}  // namespace

Bitmap::Bitmap(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      id_(nextBitmapId++),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

void fillCircle(Bitmap& b, double cx, double cy, double radius, std::uint32_t rgb) {
    if (!(radius > 0)) return;
    // 4 x 4 samples a pixel: enough for edges that do not step at the sizes flakes are drawn.
    constexpr int kSamples = 4;
    int x0 = std::max(0, static_cast<int>(std::floor(cx - radius)));
    int x1 = std::min(b.width(), static_cast<int>(std::ceil(cx + radius)) + 1);
    int y0 = std::max(0, static_cast<int>(std::floor(cy - radius)));
    int y1 = std::min(b.height(), static_cast<int>(std::ceil(cy + radius)) + 1);
    double r2 = radius * radius;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                double py = y + (sy + 0.5) / kSamples - cy;
                for (int sx = 0; sx < kSamples; ++sx) {
                    double px = x + (sx + 0.5) / kSamples - cx;
                    if (px * px + py * py <= r2) ++inside;
                }
            }
            if (!inside) continue;
            double cover = static_cast<double>(inside) / (kSamples * kSamples);
            std::uint32_t& p = b.at(x, y);
            // Source over, premultiplied.
            auto over = [&](int shift, std::uint32_t src) {
                double d = static_cast<double>((p >> shift) & 0xff);
                return static_cast<std::uint32_t>(std::lround(src * cover + d * (1 - cover)));
            };
            p = over(24, 255) << 24 | over(16, (rgb >> 16) & 0xff) << 16 |
                over(8, (rgb >> 8) & 0xff) << 8 | over(0, rgb & 0xff);
        }
    }
}

namespace {

// One box pass over `n` values spaced `stride` apart: each becomes the mean over a window of
// `width` pixels centred on it, read from the integral of the row so that a fractional width
// weighs the two edge pixels in part.
void boxLine(float* v, int n, std::ptrdiff_t stride, double width, std::vector<double>& sums) {
    sums.assign(static_cast<std::size_t>(n) + 1, 0.0);
    for (int i = 0; i < n; ++i) sums[i + 1] = sums[i] + v[i * stride];
    auto integral = [&](double t) {
        if (t <= 0) return 0.0;
        if (t >= n) return sums[n];
        int k = static_cast<int>(t);
        return sums[k] + (t - k) * (sums[k + 1] - sums[k]);
    };
    double half = width / 2;
    for (int i = 0; i < n; ++i) {
        double c = i + 0.5;
        v[i * stride] = static_cast<float>((integral(c + half) - integral(c - half)) / width);
    }
}

}  // namespace

void boxBlur(Bitmap& b, double boxWidth, double boxHeight, int passes) {
    int w = b.width(), h = b.height();
    if (w == 0 || h == 0 || passes <= 0) return;
    bool across = boxWidth > 1, down = boxHeight > 1;  // a box of one pixel or less changes nothing
    if (!across && !down) return;
    std::vector<float> channel(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::vector<double> sums;
    for (int shift = 0; shift < 32; shift += 8) {
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] = static_cast<float>((b.data()[i] >> shift) & 0xff);
        for (int pass = 0; pass < passes; ++pass) {
            if (across)
                for (int y = 0; y < h; ++y)
                    boxLine(&channel[static_cast<std::size_t>(y) * w], w, 1, boxWidth, sums);
            if (down)
                for (int x = 0; x < w; ++x) boxLine(&channel[x], h, w, boxHeight, sums);
        }
        for (std::size_t i = 0; i < channel.size(); ++i) {
            auto c = static_cast<std::uint32_t>(std::clamp(std::lround(channel[i]), 0L, 255L));
            b.data()[i] = (b.data()[i] & ~(0xffu << shift)) | (c << shift);
        }
    }
}

}  // namespace engine
