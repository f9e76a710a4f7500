#pragma once
// Rasterising the art's SVG pictures with librsvg and cairo: one way for the screen, the
// screenshots and the pointer's hit shapes, so that a press lands where the player sees paint.
#include "engine/library.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <string>

namespace frontend {

// Parses the picture's document; null with the reason in `error` when it is not SVG.
RsvgHandle* parseSvg(const engine::PictureAsset& picture, std::string& error);

// Draws the document over a new w x h image surface of the format, stretched in each direction
// on its own (the stage is stretched without keeping its aspect). Null when it cannot be drawn:
// `error` then says why, or is empty when only memory for this size was lacking.
cairo_surface_t* rasteriseSvg(RsvgHandle* handle, const engine::PictureAsset& picture, int w, int h,
                              cairo_format_t format, std::string& error);

}  // namespace frontend
