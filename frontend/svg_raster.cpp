#include "frontend/svg_raster.hpp"

#include "frontend/hit_shapes.hpp"

#include <cstring>

namespace frontend {

RsvgHandle* parseSvg(const engine::PictureAsset& picture, std::string& error) {
    GError* e = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(picture.svg.data()), picture.svg.size(), &e);
    if (!handle) error = e ? e->message : "not an SVG document";
    if (e) g_error_free(e);
    return handle;
}

cairo_surface_t* rasteriseSvg(RsvgHandle* handle, const engine::PictureAsset& picture, int w, int h,
                              cairo_format_t format, std::string& error) {
    error.clear();
    cairo_surface_t* surface = cairo_image_surface_create(format, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, w / picture.width, h / picture.height);
    RsvgRectangle viewport{0, 0, picture.width, picture.height};
    GError* e = nullptr;
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &e);
    cairo_destroy(cr);
    if (!ok) {
        error = e ? e->message : "rendering failed";
        if (e) g_error_free(e);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}

std::optional<engine::AlphaMask> SvgShapes::alphaMask(const engine::PictureAsset& picture, int w,
                                                      int h) {
    if (w <= 0 || h <= 0 || !(picture.width > 0 && picture.height > 0)) return std::nullopt;
    std::string error;
    RsvgHandle* handle = parseSvg(picture, error);
    if (!handle) return std::nullopt;
    cairo_surface_t* surface = rasteriseSvg(handle, picture, w, h, CAIRO_FORMAT_A8, error);
    g_object_unref(handle);
    if (!surface) return std::nullopt;
    engine::AlphaMask mask;
    mask.width = w;
    mask.height = h;
    mask.alpha.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        std::memcpy(&mask.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)],
                    data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(w));
    cairo_surface_destroy(surface);
    return mask;
}

}  // namespace frontend
