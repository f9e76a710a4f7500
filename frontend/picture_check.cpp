#include "frontend/picture_check.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace frontend {

std::string svgProblem(const std::string& svg) {
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    auto take = [&error](const char* fallback) {
        std::string what = error && error->message ? error->message : fallback;
        if (error) g_error_free(error);
        error = nullptr;
        return what;
    };
    if (!handle) return take("not an SVG document");
    // Drawn small: what fails to draw fails at any size, and a check of hundreds of pictures
    // should not rasterise each at full size.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, 32, 32};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    std::string problem = ok ? std::string() : take("it cannot be drawn");
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return problem;
}

}  // namespace frontend
