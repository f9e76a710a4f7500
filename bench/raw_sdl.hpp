#pragma once
// The engine's drawing done by hand with SDL2, librsvg and cairo alone: the yardstick the
// engine's own costs are set against. Nothing here may use the engine.
#include <SDL.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdint>
#include <string>
#include <vector>

namespace raw {

// Rasterises an SVG document at w x h pixels into a texture blended the way the engine blends
// on this renderer (premultiplied where a custom blend mode is taken, else un-premultiplied).
inline SDL_Texture* rasterise(SDL_Renderer* r, const std::string& svg, double svgW, double svgH,
                              int w, int h) {
    RsvgHandle* doc =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
    if (!doc) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, w / svgW, h / svgH);
    RsvgRectangle viewport{0, 0, svgW, svgH};
    rsvg_handle_render_document(doc, cr, &viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    SDL_BlendMode pre = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    SDL_Texture* tex =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (tex && SDL_SetTextureBlendMode(tex, pre) != 0) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x) {
                std::uint32_t p = row[x], a = p >> 24;
                if (a == 0 || a == 255) continue;
                auto un = [a](std::uint32_t c) { return std::min(255u, (c * 255 + a / 2) / a); };
                row[x] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) |
                         un(p & 255);
            }
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    if (tex) {
        SDL_UpdateTexture(tex, nullptr, data, stride);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    }
    cairo_surface_destroy(surface);
    g_object_unref(doc);
    return tex;
}

struct Sprite {
    SDL_Texture* texture;
    SDL_Rect rect;
    Uint8 alpha;
};

// One frame: cleared (unless `clear` is false: the first sprite covers the target), every
// sprite copied in order (no present).
inline void drawFrame(SDL_Renderer* r, const std::vector<Sprite>& sprites, bool clear = true) {
    if (clear) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
    }
    for (const Sprite& s : sprites) {
        SDL_SetTextureAlphaMod(s.texture, s.alpha);
        SDL_RenderCopy(r, s.texture, nullptr, &s.rect);
    }
}

}  // namespace raw
