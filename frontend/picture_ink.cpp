/*
 * Draws a picture's SVG with librsvg into an off-screen cairo image of the picture's own size and
 * notes, pixel by pixel, whether the alpha passes a threshold. It all happens in one call that
 * keeps no state. When the size, the parsing or the drawing fails, the caller gets the mask as
 * constructed, without an error text.
 */
#include "frontend/picture_ink.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdint>

namespace frontend {

engine::InkMask inkMask(const engine::PictureAsset& picture) {
    // Faint anti-aliased fringes do not count as paint a player would see.
    constexpr unsigned kThreshold = 40;
    // Rounded up so that a fractional last column is kept: a width of 10.2 gives 11 pixels, while
    // the viewport stays 10.2 wide.
    int w = static_cast<int>(std::ceil(picture.width));
    int h = static_cast<int>(std::ceil(picture.height));
    engine::InkMask out;
    if (w <= 0 || h <= 0) return out;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(picture.svg.data()), picture.svg.size(), &error);
    if (!handle) {
        if (error) g_error_free(error);
        return out;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, picture.width, picture.height};
    bool drawn = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        out.width = w;
        out.height = h;
        out.ink.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
        for (int y = 0; y < h; ++y) {
            // Rows are found by stride, which may exceed w * 4.
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x)
                out.ink[static_cast<std::size_t>(y * w + x)] = (row[x] >> 24) > kThreshold;
        }
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return out;
}

}  // namespace frontend
