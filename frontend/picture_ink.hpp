#pragma once
// Where a picture actually puts paint, found by drawing it: tools use it to check that a
// drawing stays inside the frame it is meant for.
#include "engine/geometry.hpp"
#include "engine/library.hpp"

namespace frontend {

// The pixels a picture paints when drawn at its own size (alpha above a faint threshold, so
// anti-aliased fringes do not count); empty when it paints nothing or cannot be drawn.
engine::InkMask inkMask(const engine::PictureAsset& picture);

}  // namespace frontend
