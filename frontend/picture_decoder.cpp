/*
 * Turns picture bytes into premultiplied 32-bit pixels along two paths. decode sends markup to
 * decodeSvg, which settles on a bitmap size and has renderSvg paint into it, and hands everything
 * else to decodeRaster, where the image loader calls onSizePrepared back once it knows the
 * dimensions. drawSvg goes to renderSvg with the caller's own bitmap. Failures come back as a null
 * bitmap or false, with the reason in `error`.
 */
#include "frontend/picture_decoder.hpp"

#include "frontend/picture_size.hpp"

#include "engine/library.hpp"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frontend {
namespace {

bool renderSvg(const std::string& svg, double width, double height, const engine::Transform& t,
               engine::Bitmap& into, std::string& error) {
    GError* gerror = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (!handle) {
        error = gerror ? gerror->message : "not an SVG document";
        if (gerror) g_error_free(gerror);
        return false;
    }
    // cairo writes straight into the bitmap's memory, so its rows must be packed 32-bit pixels
    // without padding. Nothing is cleared here: what the bitmap already holds stays underneath the
    // drawing.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(into.data()), CAIRO_FORMAT_ARGB32, into.width(),
        into.height(), into.width() * 4);
    cairo_t* cr = cairo_create(surface);
    // Translating before scaling puts a document point x at x * sx + tx: with sx 2 and tx 10, 5
    // lands at 20. The other order would scale the offset too and give 30.
    cairo_translate(cr, t.tx, t.ty);
    cairo_scale(cr, t.sx, t.sy);
    RsvgRectangle viewport{0, 0, width, height};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    if (!ok) {
        error = gerror ? gerror->message : "the document cannot be drawn";
        if (gerror) g_error_free(gerror);
    }
    return ok;
}

std::shared_ptr<engine::Bitmap> decodeSvg(const std::string& svg, int maxSide, std::string& error) {
    double w = 0, h = 0;
    if (!engine::svgSize(svg, w, h)) {
        error = "an SVG picture without a usable width and height";
        return nullptr;
    }
    double pw = std::max(1.0, std::ceil(w)), ph = std::max(1.0, std::ceil(h));
    // Shrunk before the size is checked, because an SVG is drawn directly at its final size: 20000
    // x 100 with a maxSide of 2048 becomes 2048 x 10 and passes.
    fitInside(pw, ph, maxSide);
    if (error = sizeProblem(pw, ph); !error.empty()) return nullptr;
    auto bitmap = std::make_shared<engine::Bitmap>(static_cast<int>(pw), static_cast<int>(ph));
    // The scale makes up for the rounding to whole pixels: a width of 100.5 gets 101 pixels and is
    // stretched by 101 / 100.5, so the drawing fills the last column.
    if (!renderSvg(svg, w, h, {pw / w, ph / h, 0, 0}, *bitmap, error)) return nullptr;
    return bitmap;
}

struct SizeAsked {
    int maxSide = 0;
    std::string refused;  // why the declared size was refused
};

// Runs from inside the loader's write or close call. The declared size is judged before any
// shrinking, unlike in decodeSvg, so a 20000 x 100 raster is refused whatever maxSide is.
void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer user) {
    auto* asked = static_cast<SizeAsked*>(user);
    asked->refused = sizeProblem(width, height);
    if (!asked->refused.empty()) {
        // Asked for no pixels at all, the image library stops before it allocates them.
        gdk_pixbuf_loader_set_size(loader, 0, 0);
        return;
    }
    double w = width, h = height;
    fitInside(w, h, asked->maxSide);
    if (w != width || h != height)
        gdk_pixbuf_loader_set_size(loader, static_cast<int>(w), static_cast<int>(h));
}

std::shared_ptr<engine::Bitmap> decodeRaster(const std::string& bytes, int maxSide,
                                             std::string& error) {
    // Only the raster formats pictures are published in: every other decoder of the image
    // library would be one more reader of bytes from the web.
    const char* type = nullptr;
    double declaredW = 0, declaredH = 0;
    if (!engine::rasterSize(bytes, type, declaredW, declaredH)) {
        error = "not a picture (neither SVG, PNG nor JPEG)";
        return nullptr;
    }
    GError* gerror = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(
        std::strcmp(type, "image/png") == 0 ? "png" : "jpeg", &gerror);
    if (!loader) {
        error = std::string("not a picture (") + (gerror ? gerror->message : type) + ")";
        if (gerror) g_error_free(gerror);
        return nullptr;
    }
    SizeAsked asked{maxSide, {}};
    g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &asked);
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                      bytes.size(), &gerror);
    // Closed even after a failed write, which the library asks for; its error is the first's.
    bool closed = gdk_pixbuf_loader_close(loader, ok ? &gerror : nullptr);
    // The loader owns this pixbuf, so its pixels must be copied out before the loader is released
    // below.
    GdkPixbuf* pixbuf = ok && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::shared_ptr<engine::Bitmap> bitmap;
    // Tested before the pixbuf, because a refused size also leaves the decoding unsuccessful and
    // the library's own error would not name the size as the reason.
    if (!asked.refused.empty()) {
        error = "not a picture (" + asked.refused + ")";
    } else if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
               gdk_pixbuf_get_n_channels(pixbuf) < 3) {
        error = std::string("not a picture (") +
                (gerror ? gerror->message : "an unknown or unreadable format") + ")";
    } else {
        int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
        int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
        bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
        bitmap = std::make_shared<engine::Bitmap>(w, h);
        for (int y = 0; y < h; ++y) {
            const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = 0; x < w; ++x) {
                const guchar* p = row + static_cast<std::ptrdiff_t>(x) * channels;
                std::uint32_t a = alpha ? p[3] : 255;
                // Premultiplies with rounding to the nearest value: colour 200 at alpha 128 gives
                // (25600 + 127) / 255 = 100. The result never exceeds 255, so no channel spills
                // into its neighbour.
                auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                bitmap->at(x, y) = a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
            }
        }
    }
    if (gerror) g_error_free(gerror);
    g_object_unref(loader);
    return bitmap;
}

}  // namespace

std::shared_ptr<engine::Bitmap> SystemPictureDecoder::decode(const std::string& bytes, int maxSide,
                                                             std::string& error) const {
    if (bytes.empty()) {
        error = "not a picture (the file is empty)";
        return nullptr;
    }
    if (looksLikeMarkup(bytes)) {
        auto b = decodeSvg(bytes, maxSide, error);
        // decodeSvg gives bare reasons while decodeRaster words its own in full; the wrapping
        // makes both read alike.
        if (!b) error = "not a picture (" + error + ")";
        return b;
    }
    return decodeRaster(bytes, maxSide, error);
}

bool SystemPictureDecoder::drawSvg(const std::string& svg, double width, double height,
                                   const engine::Transform& t, engine::Bitmap& into,
                                   std::string& error) const {
    // An empty bitmap counts as drawn: the document is not even parsed, so a broken one goes
    // unreported here.
    if (into.width() == 0 || into.height() == 0) return true;
    return renderSvg(svg, width, height, t, into, error);
}

}  // namespace frontend
