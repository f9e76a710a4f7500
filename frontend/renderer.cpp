#include "frontend/renderer.hpp"

#include "engine/text_layout.hpp"

#include "engine/library.hpp"
#include "frontend/font.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#ifdef __EMSCRIPTEN__
#include "web/svg_raster.hpp"
#else
#include "frontend/svg_raster.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <compare>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace frontend {
namespace {

using Clock = std::chrono::steady_clock;

// Raster sizes are capped so that a picture blown up far past the screen cannot ask for
// gigabytes; beyond the cap it is stretched from the capped texture.
constexpr int kMaxRasterSide = 4096;
constexpr int kMaxFontPixels = 1024;
#ifndef __EMSCRIPTEN__
// Parsed documents are small next to textures; keeping this many spares re-parsing while a
// picture is being scaled frame after frame.
constexpr std::size_t kMaxParsedDocuments = 256;
#endif
constexpr std::size_t kMaxFonts = 8;

struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    IRect intersected(const IRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool intersects(const IRect& o) const { return !intersected(o).empty(); }
    bool operator==(const IRect&) const = default;
    SDL_Rect sdl() const { return {x0, y0, x1 - x0, y1 - y0}; }
};

// Edges are rounded rather than sizes, so that pictures laid edge to edge in the art stay edge
// to edge on screen at any window size.
int edge(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return static_cast<int>(std::lround(v));
}

Uint8 alphaByte(double a) {
    return static_cast<Uint8>(std::lround(std::clamp(a, 0.0, 1.0) * 255.0));
}

void unpremultiply(unsigned char* data, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = row[x];
            std::uint32_t a = p >> 24;
            if (a == 0 || a == 255) continue;
            auto un = [a](std::uint32_t c) {
                return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
            };
            row[x] = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) |
                     un(p & 0xff);
        }
    }
}

}  // namespace

struct Renderer::Impl {
    struct PictureKey {
        const engine::PictureAsset* asset;
        int w, h;
        auto operator<=>(const PictureKey&) const = default;
    };
    struct PictureEntry {
        SDL_Texture* texture = nullptr;
        std::string name;  // guards against a freed asset's address being reused
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;
    };
    struct TextKey {
        std::string text;
        int size;
        std::uint32_t color;
        // Spelled out: the web build's standard library has no <=> for strings yet.
        bool operator<(const TextKey& o) const {
            return std::tie(text, size, color) < std::tie(o.text, o.size, o.color);
        }
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;
    };
#ifndef __EMSCRIPTEN__
    struct Document {
        RsvgHandle* handle = nullptr;
        std::string name;
        std::uint64_t lastUsed = 0;
    };
#endif
    struct Font {
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;
    };

    SDL_Renderer* target;
    RendererOptions options;
    RenderStats stats;
    bool premultiplied = false;
    SDL_BlendMode premultipliedBlend = SDL_BLENDMODE_BLEND;
    bool ttfReady = false;
    int maxTextureW = kMaxRasterSide, maxTextureH = kMaxRasterSide;

    std::map<PictureKey, PictureEntry> pictures;
    std::map<TextKey, TextEntry> texts;
#ifndef __EMSCRIPTEN__
    std::map<const engine::PictureAsset*, Document> documents;
#endif
    std::map<int, Font> fonts;
    std::set<std::string> reported;        // each failure is told once
    std::set<std::string> brokenPictures;  // by name: never tried again
    std::size_t bytes = 0;
    std::uint64_t serial = 0;

    // Per draw.
    double kx = 1, ky = 1;
    IRect output;
    IRect clip;
    Clock::time_point rasterDeadline;
    int rasterisedThisFrame = 0;
    bool complete = true;

    Impl(SDL_Renderer* r, RendererOptions o) : target(r), options(o) {
        ttfReady = TTF_Init() == 0;
        if (!ttfReady)
            std::fprintf(stderr, "sixrooms: cannot start font rendering: %s\n", TTF_GetError());
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(target, &info) == 0) {
            if (info.max_texture_width > 0)
                maxTextureW = std::min(maxTextureW, info.max_texture_width);
            if (info.max_texture_height > 0)
                maxTextureH = std::min(maxTextureH, info.max_texture_height);
        }
        // Cairo hands out premultiplied pixels. Renderers that take a custom blend mode blend
        // them as they are; the others (software) get them un-premultiplied.
        premultipliedBlend = SDL_ComposeCustomBlendMode(
            SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
            SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        if (SDL_Texture* probe = SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STATIC, 1, 1)) {
            premultiplied = SDL_SetTextureBlendMode(probe, premultipliedBlend) == 0;
            SDL_DestroyTexture(probe);
        }
#ifdef __EMSCRIPTEN__
        premultiplied = false;  // the browser hands out straight alpha
#endif
    }

    ~Impl() {
        clearCache();
        for (auto& [size, f] : fonts) TTF_CloseFont(f.font);
        if (ttfReady) TTF_Quit();
    }

    void clearCache() {
        for (auto& [k, e] : pictures) SDL_DestroyTexture(e.texture);
        for (auto& [k, e] : texts) SDL_DestroyTexture(e.texture);
        pictures.clear();
        texts.clear();
#ifndef __EMSCRIPTEN__
        for (auto& [k, d] : documents) g_object_unref(d.handle);
        documents.clear();
#endif
        bytes = 0;
    }

    void reportOnce(const std::string& what, const std::string& why) {
        if (reported.insert(what).second)
            std::fprintf(stderr, "sixrooms: %s cannot be drawn: %s\n", what.c_str(), why.c_str());
    }

    IRect pixels(const engine::Rect& r) const {
        return {edge(r.x * kx), edge(r.y * ky), edge(r.right() * kx), edge(r.bottom() * ky)};
    }

    void setClip(const IRect& r) {
        if (r == clip) return;
        clip = r;
        if (r == output) {
            SDL_RenderSetClipRect(target, nullptr);
        } else {
            SDL_Rect s = r.sdl();
            SDL_RenderSetClipRect(target, &s);
        }
    }

    bool draw(const engine::Stage& stage) {
        ++serial;
        stats.drawnLastFrame = 0;
        rasterisedThisFrame = 0;
        complete = true;
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(target, &ow, &oh);
        output = {0, 0, ow, oh};
        clip = output;
        SDL_RenderSetClipRect(target, nullptr);
        SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
        SDL_RenderClear(target);
        if (!stage.started() || ow <= 0 || oh <= 0 || stage.width() <= 0 || stage.height() <= 0)
            return true;
        kx = ow / stage.width();
        ky = oh / stage.height();
        rasterDeadline =
            Clock::now() +
            std::chrono::microseconds(static_cast<std::int64_t>(options.rasterBudgetMs * 1000));
        drawObject(stage.root(), engine::Transform{}, 1.0);
        SDL_RenderSetClipRect(target, nullptr);
        evict();
        return complete;
    }

    void drawObject(const engine::DisplayObject& o, const engine::Transform& parent, double alpha) {
        if (!o.visible()) return;
        double a = alpha * std::min(1.0, o.alpha());
        if (!(a > 0)) return;
        engine::Transform t = parent.then(o.transform());
        switch (o.kind()) {
            case engine::DisplayObject::Kind::Clip: {
                const engine::Clip& c = *o.asClip();
                IRect saved = clip;
                if (const auto& mask = c.mask()) {
                    IRect cut = clip.intersected(pixels(t.apply(*mask)));
                    if (cut.empty()) return;
                    setClip(cut);
                }
                for (const auto& child : c.children()) drawObject(*child, t, a);
                setClip(saved);
                break;
            }
            case engine::DisplayObject::Kind::Picture:
                drawPicture(static_cast<const engine::Picture&>(o), t, a);
                break;
            case engine::DisplayObject::Kind::Text:
                drawText(static_cast<const engine::TextField&>(o), t, a);
                break;
        }
    }

    void drawPicture(const engine::Picture& p, const engine::Transform& t, double alpha) {
        const engine::PictureAsset& asset = p.asset();
        if (!(asset.width > 0 && asset.height > 0)) return;
        IRect dest = pixels(t.apply(engine::Rect{0, 0, asset.width, asset.height}));
        if (dest.empty() || !dest.intersects(clip)) return;
        if (brokenPictures.count(asset.name)) return;
        int w = std::min(dest.x1 - dest.x0, maxTextureW);
        int h = std::min(dest.y1 - dest.y0, maxTextureH);
        SDL_Texture* tex = pictureTexture(asset, w, h);
        if (!tex) return;
        Uint8 a8 = alphaByte(alpha);
        SDL_SetTextureAlphaMod(tex, a8);
        if (premultiplied)
            SDL_SetTextureColorMod(tex, a8, a8, a8);
        else
            SDL_SetTextureColorMod(tex, 255, 255, 255);
        int flip = (t.sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (t.sy < 0 ? SDL_FLIP_VERTICAL : 0);
        SDL_Rect d = dest.sdl();
        if (flip)
            SDL_RenderCopyEx(target, tex, nullptr, &d, 0, nullptr,
                             static_cast<SDL_RendererFlip>(flip));
        else
            SDL_RenderCopy(target, tex, nullptr, &d);
        ++stats.drawnLastFrame;
    }

    SDL_Texture* pictureTexture(const engine::PictureAsset& asset, int w, int h) {
        PictureKey key{&asset, w, h};
        auto it = pictures.find(key);
        if (it != pictures.end() && it->second.name == asset.name) {
            it->second.lastUsed = serial;
            return it->second.texture;
        }
        // At least one picture is rasterised in every frame, so that frames catch up.
        if (rasterisedThisFrame > 0 && Clock::now() > rasterDeadline) {
            if (PictureEntry* near = nearestSize(asset, w)) {
                near->lastUsed = serial;
                complete = false;
                return near->texture;
            }
        }
        SDL_Texture* tex = rasterise(asset, w, h);
        if (!tex) return nullptr;
        if (it != pictures.end()) dropPicture(it);
        std::size_t b = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        pictures[key] = PictureEntry{tex, asset.name, b, serial};
        bytes += b;
        return tex;
    }

    PictureEntry* nearestSize(const engine::PictureAsset& asset, int w) {
        PictureEntry* best = nullptr;
        int bestGap = 0;
        for (auto it = pictures.lower_bound(PictureKey{&asset, 0, 0});
             it != pictures.end() && it->first.asset == &asset; ++it) {
            if (it->second.name != asset.name) continue;
            int gap = std::abs(it->first.w - w);
            if (!best || gap < bestGap) best = &it->second, bestGap = gap;
        }
        return best;
    }

    void dropPicture(std::map<PictureKey, PictureEntry>::iterator it) {
        SDL_DestroyTexture(it->second.texture);
        bytes -= it->second.bytes;
        pictures.erase(it);
    }

#ifdef __EMSCRIPTEN__
    SDL_Texture* rasterise(const engine::PictureAsset& asset, int w, int h) {
        if (asset.bitmap) return resample(*asset.bitmap, w, h);
        std::vector<unsigned char> rgba;
        std::string why;
        switch (web::rasterisePicture(asset.name, asset.svg, w, h, rgba, why)) {
            case web::Raster::Waiting:
                complete = false;
                return nullptr;
            case web::Raster::Failed:
                brokenPictures.insert(asset.name);
                reportOnce("picture " + asset.name, why);
                return nullptr;
            case web::Raster::Ready:
                break;
        }
        SDL_Texture* tex =
            SDL_CreateTexture(target, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!tex) {
            complete = false;
            return nullptr;
        }
        SDL_UpdateTexture(tex, nullptr, rgba.data(), w * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        ++stats.rasterised;
        ++rasterisedThisFrame;
        return tex;
    }
#else
    RsvgHandle* document(const engine::PictureAsset& asset) {
        auto it = documents.find(&asset);
        if (it != documents.end() && it->second.name == asset.name) {
            it->second.lastUsed = serial;
            return it->second.handle;
        }
        if (it != documents.end()) {
            g_object_unref(it->second.handle);
            documents.erase(it);
        }
        std::string error;
        RsvgHandle* handle = parseSvg(asset, error);
        if (!handle) {
            brokenPictures.insert(asset.name);
            reportOnce("picture " + asset.name, error);
            return nullptr;
        }
        documents[&asset] = Document{handle, asset.name, serial};
        return handle;
    }

    SDL_Texture* rasterise(const engine::PictureAsset& asset, int w, int h) {
        if (asset.bitmap) return resample(*asset.bitmap, w, h);
        RsvgHandle* handle = document(asset);
        if (!handle) return nullptr;
        std::string error;
        cairo_surface_t* surface = rasteriseSvg(handle, asset, w, h, CAIRO_FORMAT_ARGB32, error);
        if (!surface) {
            if (error.empty()) {
                // Out of memory for this size: skip it this frame, but do not give up on it.
                complete = false;
            } else {
                brokenPictures.insert(asset.name);
                reportOnce("picture " + asset.name, error);
            }
            return nullptr;
        }
        SDL_Texture* tex = upload(surface);
        cairo_surface_destroy(surface);
        return tex;
    }
#endif

#ifdef __EMSCRIPTEN__
    // A picture of pixels on the page: its own pixels, scaled by the renderer as it is drawn
    // (the page has no cairo to resample it with).
    SDL_Texture* resample(const engine::Bitmap& bitmap, int, int) {
        if (bitmap.width() == 0 || bitmap.height() == 0) return nullptr;
        std::vector<std::uint32_t> pixels(
            bitmap.data(),
            bitmap.data() + std::size_t(bitmap.width()) * std::size_t(bitmap.height()));
        auto* data = reinterpret_cast<unsigned char*>(pixels.data());
        if (!premultiplied)
            unpremultiply(data, bitmap.width(), bitmap.height(), bitmap.width() * 4);
        SDL_Texture* tex =
            SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                              bitmap.width(), bitmap.height());
        if (!tex) {
            complete = false;
            return nullptr;
        }
        SDL_UpdateTexture(tex, nullptr, data, bitmap.width() * 4);
        SDL_SetTextureBlendMode(tex, premultiplied ? premultipliedBlend : SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        ++stats.rasterised;
        ++rasterisedThisFrame;
        return tex;
    }

#else
    // A picture of pixels at the size it is drawn: its own pixels when the sizes agree (as they
    // do for the snow's flakes on an unscaled window), else resampled once for this size.
    SDL_Texture* resample(const engine::Bitmap& bitmap, int w, int h) {
        if (bitmap.width() == 0 || bitmap.height() == 0) return nullptr;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            complete = false;
            return nullptr;
        }
        // cairo only reads the source here; it needs a mutable pointer all the same.
        auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.data()));
        cairo_surface_t* source = cairo_image_surface_create_for_data(
            data, CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height(), bitmap.width() * 4);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, static_cast<double>(w) / bitmap.width(),
                    static_cast<double>(h) / bitmap.height());
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(source);
        SDL_Texture* tex = upload(surface);
        cairo_surface_destroy(surface);
        return tex;
    }

    // Premultiplied cairo pixels into a texture that blends them right on this renderer.
    SDL_Texture* upload(cairo_surface_t* surface) {
        cairo_surface_flush(surface);
        int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        if (!premultiplied) unpremultiply(data, w, h, stride);
        SDL_Texture* tex =
            SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!tex) {
            complete = false;
            return nullptr;
        }
        SDL_UpdateTexture(tex, nullptr, data, stride);
        SDL_SetTextureBlendMode(tex, premultiplied ? premultipliedBlend : SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        ++stats.rasterised;
        ++rasterisedThisFrame;
        return tex;
    }

#endif

    TTF_Font* font(int size) {
        auto it = fonts.find(size);
        if (it != fonts.end()) {
            it->second.lastUsed = serial;
            return it->second.font;
        }
        if (!ttfReady) return nullptr;
        TTF_Font* f = openEmbeddedFont(size);
        if (!f) {
            reportOnce("font2 at " + std::to_string(size) + " px", TTF_GetError());
            return nullptr;
        }
        if (fonts.size() >= kMaxFonts) {
            auto oldest = std::min_element(fonts.begin(), fonts.end(), [](auto& x, auto& y) {
                return x.second.lastUsed < y.second.lastUsed;
            });
            TTF_CloseFont(oldest->second.font);
            fonts.erase(oldest);
        }
        fonts[size] = Font{f, serial};
        return f;
    }

    const TextEntry* textTexture(TTF_Font* f, const std::string& line, int size,
                                 std::uint32_t color) {
        TextKey key{line, size, color};
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.lastUsed = serial;
            return &it->second;
        }
        SDL_Color c{static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8),
                    static_cast<Uint8>(color), 255};
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), c);
        if (!s) {
            reportOnce("text \"" + line + "\"", TTF_GetError());
            return nullptr;
        }
        SDL_Texture* tex = SDL_CreateTextureFromSurface(target, s);
        int w = s->w, h = s->h;
        SDL_FreeSurface(s);
        if (!tex) return nullptr;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        ++stats.textsRendered;
        std::size_t b = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        bytes += b;
        return &(texts[std::move(key)] = TextEntry{tex, w, h, b, serial});
    }

    void drawText(const engine::TextField& field, const engine::Transform& t, double alpha) {
        const engine::TextStyle& style = field.style();
        if (field.text().empty()) return;
        double sx = std::abs(t.sx) * kx, sy = std::abs(t.sy) * ky;
        int size = static_cast<int>(std::lround(style.size * sy));
        if (size < 1 || sx <= 0) return;
        size = std::min(size, kMaxFontPixels);
        engine::Rect boxStage = t.apply(engine::Rect{0, 0, style.width, style.height});
        double boxX = boxStage.x * kx, boxY = boxStage.y * ky;
        double boxW = boxStage.w * kx, boxH = boxStage.h * ky;
        // A horizontally stretched window stretches the glyphs rendered at the vertical size.
        double stretch = sx / sy;
        TTF_Font* f = font(size);
        if (!f) return;
        auto widthAt = [&](TTF_Font* face, const std::string& line) {
            int w = 0, h = 0;
            if (line.empty() || TTF_SizeUTF8(face, line.c_str(), &w, &h) != 0) return 0.0;
            return w * stretch;
        };
        std::vector<std::string> lines;
        if (style.shrink) {
            lines = engine::splitLines(field.text());
            size = engine::shrinkToFit(size, boxW, [&](int s) {
                TTF_Font* face = font(s);
                double widest = 0;
                for (const auto& line : lines)
                    widest = std::max(widest, face ? widthAt(face, line) : 0.0);
                return widest;
            });
            f = font(size);
            if (!f) return;
        } else {
            lines = engine::wrapLines(field.text(), boxW,
                                      [&](const std::string& line) { return widthAt(f, line); });
        }
        int lineSkip = TTF_FontLineSkip(f), height = TTF_FontHeight(f);
        // Centred in the box; a wrapped block taller than the box starts at its top.
        double block = (static_cast<double>(lines.size()) - 1) * lineSkip + height;
        double top = boxY + (boxH - block) / 2;
        if (lines.size() > 1) top = std::max(top, boxY);
        Uint8 a8 = alphaByte(alpha);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            const TextEntry* e = textTexture(f, lines[i], size, style.color & 0xffffff);
            if (!e) continue;
            double w = e->w * stretch;
            double x = boxX;
            if (style.align == engine::TextAlign::Center) x = boxX + (boxW - w) / 2;
            if (style.align == engine::TextAlign::Right) x = boxX + boxW - w;
            int x0 = edge(x), y0 = edge(top + static_cast<double>(i) * lineSkip);
            IRect dest{x0, y0, x0 + std::max(1, edge(w)), y0 + e->h};
            if (!dest.intersects(clip)) continue;
            SDL_SetTextureAlphaMod(e->texture, a8);
            SDL_Rect d = dest.sdl();
            SDL_RenderCopy(target, e->texture, nullptr, &d);
            ++stats.drawnLastFrame;
        }
    }

    // Drops what this frame did not use, oldest first, until the cache is within its budget.
    void evict() {
        if (bytes > options.cacheBytes) {
            struct Victim {
                std::uint64_t lastUsed;
                bool picture;
                const void* key;
            };
            std::vector<Victim> victims;
            for (auto& [k, e] : pictures)
                if (e.lastUsed < serial) victims.push_back({e.lastUsed, true, &k});
            for (auto& [k, e] : texts)
                if (e.lastUsed < serial) victims.push_back({e.lastUsed, false, &k});
            std::sort(victims.begin(), victims.end(),
                      [](const Victim& x, const Victim& y) { return x.lastUsed < y.lastUsed; });
            for (const Victim& v : victims) {
                if (bytes <= options.cacheBytes) break;
                if (v.picture) {
                    dropPicture(pictures.find(*static_cast<const PictureKey*>(v.key)));
                } else {
                    auto it = texts.find(*static_cast<const TextKey*>(v.key));
                    SDL_DestroyTexture(it->second.texture);
                    bytes -= it->second.bytes;
                    texts.erase(it);
                }
            }
        }
#ifndef __EMSCRIPTEN__
        while (documents.size() > kMaxParsedDocuments) {
            auto oldest = std::min_element(
                documents.begin(), documents.end(),
                [](auto& x, auto& y) { return x.second.lastUsed < y.second.lastUsed; });
            g_object_unref(oldest->second.handle);
            documents.erase(oldest);
        }
#endif
        stats.pictureTextures = pictures.size();
        stats.textTextures = texts.size();
        stats.cacheBytes = bytes;
    }
};

Renderer::Renderer(SDL_Renderer* target, RendererOptions options)
    : impl_(std::make_unique<Impl>(target, options)) {}

Renderer::~Renderer() = default;

bool Renderer::draw(const engine::Stage& stage) {
    return impl_->draw(stage);
}

void Renderer::clearCache() {
    impl_->clearCache();
    impl_->evict();
}

bool Renderer::premultiplied() const {
    return impl_->premultiplied;
}

const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

}  // namespace frontend
