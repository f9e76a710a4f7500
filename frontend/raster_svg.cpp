// The desktop's rasteriser for the renderer's pictures: librsvg drawing into cairo.
#include "frontend/raster_pool.hpp"
#include "frontend/svg_raster.hpp"

#include <cstring>

namespace frontend {

void rasterise(const engine::PictureAsset& picture, bool premultiplied, Raster& r) {
    RsvgHandle* handle = parseSvg(picture, r.error);
    if (!handle) {
        r.status = Raster::Status::Broken;
        return;
    }
    cairo_surface_t* surface =
        rasteriseSvg(handle, picture, r.width, r.height, CAIRO_FORMAT_ARGB32, r.error);
    g_object_unref(handle);
    if (!surface) {
        // No reason given: only memory for this size was lacking; do not give up on it.
        r.status = r.error.empty() ? Raster::Status::Later : Raster::Status::Broken;
        return;
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    r.pixels.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = 0; y < r.height; ++y)
        std::memcpy(r.pixels.data() + static_cast<std::size_t>(y) * r.width,
                    data + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<std::size_t>(r.width) * 4);
    cairo_surface_destroy(surface);
    settleRaster(r, premultiplied);
}

// The first document with text reads the font configuration and loads the fonts.
const engine::PictureAsset* fontSetUpPicture() {
    static const engine::PictureAsset text = [] {
        engine::PictureAsset t;
        t.name = "font set-up";
        t.svg =
            "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><text x='0' y='8' "
            "font-family='DejaVu Sans, sans-serif' font-weight='bold' font-size='8'>1</text></svg>";
        t.width = t.height = 8;
        return t;
    }();
    return &text;
}

}  // namespace frontend
