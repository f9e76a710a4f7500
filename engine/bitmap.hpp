#pragma once
// Pictures made of pixels: built by code (the snow's blurred flakes) or decoded from a loaded
// file (a slide-show picture). The frontend uploads each one once per drawn size.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Premultiplied 0xAARRGGBB pixels, row after row from the top-left: the layout cairo and the
// renderer's textures use, so nothing is converted on the way to the screen.
class Bitmap {
public:
    // A transparent bitmap; negative sizes count as 0.
    Bitmap(int width, int height);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Unique for the life of the program: caches key on it rather than on an address that a
    // later bitmap may reuse.
    std::uint64_t id() const { return id_; }

    std::uint32_t* data() { return pixels_.data(); }
    const std::uint32_t* data() const { return pixels_.data(); }
    std::uint32_t at(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }
    std::uint32_t& at(int x, int y) {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }

private:
    int width_, height_;
    std::uint64_t id_;
    std::vector<std::uint32_t> pixels_;
};

// Paints a filled, antialiased circle of an opaque 0xRRGGBB colour over the bitmap.
void fillCircle(Bitmap& bitmap, double cx, double cy, double radius, std::uint32_t rgb);

// Blurs with `passes` box filters of the given widths in pixels (fractional widths weigh the
// edge pixels in part); what lies outside the bitmap counts as transparent. Two passes come
// close to a Gaussian.
void boxBlur(Bitmap& bitmap, double boxWidth, double boxHeight, int passes);

}  // namespace engine
