#pragma once
// Presses land on what is drawn, not on a picture's rectangle: a round lamp standing in front
// of a cupboard must not take the presses meant for the cupboard's corner. The engine cannot
// draw, so whoever draws (the window, or the headless runner with the same rasteriser) hands
// it each picture's alpha once, and the engine keeps it.
//
// Two kinds of picture keep their whole rectangle: a picture with nothing drawn at all (the
// art's invisible hit areas, laid over a spot to make it easy to press) and, when no one fills
// the masks, every picture.
#include "engine/geometry.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

struct PictureAsset;

// A picture's coverage, `width` x `height` samples over its whole width x height, row after row
// from the top-left; 0 is transparent, 255 opaque.
struct AlphaMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

// Fills alpha masks: implemented by the frontend's rasteriser.
class ShapeSource {
public:
    virtual ~ShapeSource() = default;
    // The picture rasterised at w x h samples, or nullopt when it cannot be drawn (the picture
    // then keeps its rectangle).
    virtual std::optional<AlphaMask> alphaMask(const PictureAsset& picture, int w, int h) = 0;
    // Whether alphaMask(picture, w, h) would answer without making the mask there and then;
    // when it would not, the source may start making it elsewhere. Sources that make masks
    // only when asked are always ready.
    virtual bool ready(const PictureAsset& picture, int w, int h) {
        (void)picture, (void)w, (void)h;
        return true;
    }
};

class HitShapes {
public:
    // How far outside its drawn pixels a picture still takes a press, in stage units: a thin
    // line or a small handle stays easy to hit.
    static constexpr double kTolerance = 3;
    // Samples with less coverage than this count as transparent (anti-aliasing fringes).
    static constexpr std::uint8_t kSolid = 16;
    // Masks are sampled at one sample per picture unit, up to this many on a side.
    static constexpr int kMaxSide = 1024;

    // The samples of a picture's mask, as asked of the source: one per picture unit, capped.
    static std::pair<int, int> maskSize(const PictureAsset& picture);

    // Kept shapes, in samples: past this many, the least recently asked are forgotten and
    // made again when next asked. A few screens' worth of the stage's units.
    static constexpr std::size_t kKeptSamples = 8u * 800 * 480;

    void setSource(ShapeSource* source);
    ShapeSource* source() const { return source_; }

    // Whether a press at `local` (the picture's own coordinates, inside its rectangle) lands on
    // it; `scaleX`, `scaleY` map its units to stage units.
    bool covers(const PictureAsset& picture, Point local, double scaleX, double scaleY) const;
    // Whether covers() can answer for the picture at once (its shape is kept, or its source
    // has it ready).
    bool known(const PictureAsset& picture) const;

private:
    struct Shape {
        int width = 0, height = 0;
        bool whole = true;  // nothing drawn, or nothing known: the rectangle takes presses
        std::vector<bool> solid;
        std::uint64_t lastAsked = 0;
    };
    const Shape& shape(const PictureAsset& picture) const;
    void forgetOldest(const PictureAsset* keep) const;

    ShapeSource* source_ = nullptr;
    mutable std::map<const PictureAsset*, Shape> shapes_;
    mutable std::size_t samples_ = 0;  // in the shapes kept
    mutable std::uint64_t asks_ = 0;
};

}  // namespace engine
