/*
 * Draws a stage into a surface in memory and moves pixels between that surface, PNG files and
 * Image values. The canvas stacks three things, an SDL surface, a software renderer on it and a
 * Renderer on that, and drawing must come before its pixels are copied out or saved.
 * saveScreenshot runs that whole path once with a temporary canvas; loadPng goes the other way and
 * needs no canvas. Failures come back as text, with an empty string for success.
 */
#include "frontend/screenshot.hpp"

#include "frontend/renderer.hpp"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace frontend {

// Does not throw on a bad size or an SDL failure: it stops at the first failing step and leaves
// the reason in error_. The pointers of the later steps then stay null, which the other methods
// rely on.
OffscreenCanvas::OffscreenCanvas(int width, int height, RendererOptions options)
    : width_(width), height_(height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error_ = "bad picture size " + std::to_string(width) + " x " + std::to_string(height);
        return;
    }
    // This format packs a pixel as a 32-bit 0xAARRGGBB value, the layout of Image and of cairo's
    // 32-bit formats, so rows can be copied without conversion.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        error_ = std::string("cannot make a picture in memory: ") + SDL_GetError();
        return;
    }
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        error_ = std::string("cannot draw in memory: ") + SDL_GetError();
        return;
    }
    renderer_ = std::make_unique<Renderer>(sdl_, options);
}

OffscreenCanvas::~OffscreenCanvas() {
    // Taken down in reverse order of making: the Renderer needs the SDL renderer alive, and that
    // one draws into the surface. The null checks cover a constructor that stopped early.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool OffscreenCanvas::draw(const engine::Stage& stage) {
    // False here means there is no canvas, not a blurred picture, so drawing again will not help;
    // error() tells the two apart.
    if (!renderer_) return false;
    bool complete = renderer_->draw(stage);
    SDL_RenderPresent(sdl_);  // flushes the batched drawing into the surface
    return complete;
}

Image OffscreenCanvas::image() const {
    Image img;
    if (!surface_) return img;
    img.width = width_;
    img.height = height_;
    img.pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    // Copied row by row because the surface's pitch may be wider than width * 4 bytes, while Image
    // has no padding.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&img.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)],
                    static_cast<const unsigned char*>(surface_->pixels) +
                        static_cast<std::ptrdiff_t>(y) * surface_->pitch,
                    static_cast<std::size_t>(width_) * 4);
    return img;
}

std::string OffscreenCanvas::savePng(const std::string& path) const {
    // An empty error_ guarantees that surface_ exists, so it is used below without a check.
    if (!error_.empty()) return error_;
    // RGB24 makes cairo ignore the alpha byte: the screenshot is what the screen shows.
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width_);
    // Filled only when cairo's stride differs from the surface's pitch. Cairo borrows the memory
    // it is given, so this must live until the cairo surface is destroyed.
    std::vector<unsigned char> copy;
    unsigned char* data = static_cast<unsigned char*>(surface_->pixels);
    if (stride != surface_->pitch) {
        copy.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height_));
        for (int y = 0; y < height_; ++y)
            std::memcpy(&copy[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride)],
                        data + static_cast<std::ptrdiff_t>(y) * surface_->pitch,
                        static_cast<std::size_t>(width_) * 4);
        data = copy.data();
    }
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, width_, height_, stride);
    // Written beside the target and renamed, so a reader never sees half a file.
    std::string tmp = path + ".tmp";
    cairo_status_t status = cairo_surface_write_to_png(s, tmp.c_str());
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::remove(tmp.c_str());
        return "cannot write " + path + ": " + cairo_status_to_string(status);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        // Read before the remove below, which may overwrite errno.
        std::string why = std::strerror(errno);
        std::remove(tmp.c_str());
        return "cannot write " + path + ": " + why;
    }
    return {};
}

std::string saveScreenshot(const engine::Stage& stage, const std::string& pngPath, int width,
                           int height) {
    // Each side falls back on its own, so giving only one can change the proportions. A stage
    // 799.6 wide gives 800 pixels.
    if (width <= 0) width = static_cast<int>(std::lround(stage.width()));
    if (height <= 0) height = static_cast<int>(std::lround(stage.height()));
    OffscreenCanvas canvas(width, height);
    if (!canvas.error().empty()) return canvas.error();
    // The canvas is new, so nothing can be drawn from another size: the first draw is complete.
    canvas.draw(stage);
    return canvas.savePng(pngPath);
}

std::string loadPng(const std::string& path, Image& out) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        std::string why = cairo_status_to_string(cairo_surface_status(s));
        cairo_surface_destroy(s);
        return "cannot read " + path + ": " + why;
    }
    cairo_surface_flush(s);
    cairo_format_t format = cairo_image_surface_get_format(s);
    out.width = cairo_image_surface_get_width(s);
    out.height = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height),
                      0);
    for (int y = 0; y < out.height; ++y) {
        auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < out.width; ++x) {
            std::uint32_t p = row[x];
            // Cairo leaves the top byte of RGB24 undefined, so it is set to opaque.
            if (format == CAIRO_FORMAT_RGB24) {
                p |= 0xff000000u;
            } else if (format == CAIRO_FORMAT_ARGB32) {
                std::uint32_t a = p >> 24;
                // Alpha 0 would divide by zero, and at 255 the colours are already right.
                if (a != 0 && a != 255) {
                    // Undoes the premultiplying, rounded to nearest by the added a / 2: with a =
                    // 128, c = 64 gives (16320 + 64) / 128 = 128. The cap keeps a colour larger
                    // than its alpha from spilling into the next channel.
                    auto un = [a](std::uint32_t c) {
                        return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
                    };
                    p = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) |
                        un(p & 0xff);
                }
            } else {
                // By now out already has its size and zeroed pixels, so its content counts only
                // when the returned message is empty.
                cairo_surface_destroy(s);
                return "cannot read " + path + ": unexpected pixel format";
            }
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                       static_cast<std::size_t>(x)] = p;
        }
    }
    cairo_surface_destroy(s);
    return {};
}

}  // namespace frontend
