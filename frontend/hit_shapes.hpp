#pragma once
// The hit shapes of the pictures, drawn by the same rasteriser as the screen's, so that a press
// lands where the player sees paint. Needs no window: the headless runner uses it too.
#include "engine/hit_shape.hpp"

namespace frontend {

class SvgShapes : public engine::ShapeSource {
public:
    std::optional<engine::AlphaMask> alphaMask(const engine::PictureAsset& picture, int w,
                                               int h) override;
};

}  // namespace frontend
