/*
 * Decides whether a press lands on a picture's drawn pixels, by turning the source's alpha mask
 * into a grid of solid samples and scanning a small ellipse around the press. A grid is made at
 * the first ask, kept under the picture's address, and dropped, least recently asked first, once
 * all grids together pass the limit. The const methods change this cache without a lock, so calls
 * must not overlap across threads, and a picture must outlive its entry.
 */
#include "engine/hit_shape.hpp"

#include "engine/library.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void HitShapes::setSource(ShapeSource* source) {
    if (source == source_) return;
    source_ = source;
    shapes_.clear();
    samples_ = 0;
}

std::pair<int, int> HitShapes::maskSize(const PictureAsset& picture) {
    return {std::clamp(static_cast<int>(std::ceil(picture.width)), 1, kMaxSide),
            std::clamp(static_cast<int>(std::ceil(picture.height)), 1, kMaxSide)};
}

const HitShapes::Shape& HitShapes::shape(const PictureAsset& picture) const {
    ++asks_;
    auto it = shapes_.find(&picture);
    if (it != shapes_.end()) {
        it->second.lastAsked = asks_;
        return it->second;
    }
    // Stays whole when there is no source, no size or no mask of the size asked for. That answer
    // is kept too, so the source is not asked again for it until setSource() empties the cache.
    Shape s;
    if (source_ && picture.width > 0 && picture.height > 0) {
        auto [w, h] = maskSize(picture);
        auto mask = source_->alphaMask(picture, w, h);
        std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        if (mask && mask->width == w && mask->height == h && mask->alpha.size() == n) {
            s.width = w;
            s.height = h;
            s.solid.resize(n);
            bool any = false;
            for (std::size_t i = 0; i < n; ++i) any |= (s.solid[i] = mask->alpha[i] >= kSolid);
            s.whole = !any;
            if (s.whole) s.solid.clear();
        }
    }
    s.lastAsked = asks_;
    samples_ += s.solid.size();
    const Shape& kept = shapes_.emplace(&picture, std::move(s)).first->second;
    // The new shape is spared because its reference is about to be returned; erasing other map
    // entries leaves that reference valid.
    if (samples_ > kKeptSamples) forgetOldest(&picture);
    return kept;
}

void HitShapes::forgetOldest(const PictureAsset* keep) const {
    while (samples_ > kKeptSamples) {
        auto oldest = shapes_.end();
        for (auto it = shapes_.begin(); it != shapes_.end(); ++it)
            if (it->first != keep && !it->second.solid.empty() &&
                (oldest == shapes_.end() || it->second.lastAsked < oldest->second.lastAsked))
                oldest = it;
        if (oldest == shapes_.end()) return;
        samples_ -= oldest->second.solid.size();
        shapes_.erase(oldest);
    }
}

bool HitShapes::known(const PictureAsset& picture) const {
    if (!source_ || !(picture.width > 0 && picture.height > 0) || shapes_.count(&picture))
        return true;
    auto [w, h] = maskSize(picture);
    return source_->ready(picture, w, h);
}

bool HitShapes::covers(const PictureAsset& picture, Point local, double scaleX,
                       double scaleY) const {
    const Shape& s = shape(picture);
    if (s.whole) return true;
    // Samples per picture unit, and the tolerance in samples along each axis.
    double kx = s.width / picture.width, ky = s.height / picture.height;
    // At scale 0.5 and one sample per unit, 3 stage units are 6 picture units, so 6 samples.
    auto reach = [](double k, double scale) {
        double units = std::abs(scale) > 1e-9 ? kTolerance / std::abs(scale) : kTolerance;
        // A picture shrunk to a speck would otherwise scan its whole mask for one press.
        return std::clamp(static_cast<int>(std::lround(units * k)), 0, 32);
    };
    int rx = reach(kx, scaleX), ry = reach(ky, scaleY);
    int cx = static_cast<int>(std::floor(local.x * kx));
    int cy = static_cast<int>(std::floor(local.y * ky));
    // The scan is cut to the grid, so a press near an edge never indexes outside `solid`.
    int x0 = std::max(0, cx - rx), x1 = std::min(s.width - 1, cx + rx);
    int y0 = std::max(0, cy - ry), y1 = std::min(s.height - 1, cy + ry);
    // Within an ellipse of the tolerance's reach: a disc on the stage.
    double ex = std::max(rx, 1) + 0.5, ey = std::max(ry, 1) + 0.5;
    for (int y = y0; y <= y1; ++y) {
        std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width);
        double dy = (y - cy) / ey;
        for (int x = x0; x <= x1; ++x) {
            double dx = (x - cx) / ex;
            if (dx * dx + dy * dy <= 1 && s.solid[row + static_cast<std::size_t>(x)]) return true;
        }
    }
    return false;
}

}  // namespace engine
