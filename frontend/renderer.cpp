#include "frontend/renderer.hpp"

#include "engine/text_layout.hpp"

#include "engine/library.hpp"
#include "frontend/font.hpp"
#include "frontend/raster_pool.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <cairo.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <compare>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace frontend {
namespace {

using Clock = std::chrono::steady_clock;

// Raster sizes are capped so that a picture blown up far past the screen cannot ask for
// gigabytes; beyond the cap it is stretched from the capped texture.
constexpr int kMaxRasterSide = 4096;
constexpr int kMaxFontPixels = 1024;
constexpr std::size_t kMaxFonts = 8;
// Texts laid out and kept; past this many (a clock's every second) they are laid out afresh.
constexpr std::size_t kMaxLayouts = 512;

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

// A rectangle that covers `inner` completely.
bool covers(const IRect& outer, const IRect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 &&
           outer.y1 >= inner.y1;
}

std::int64_t area(const IRect& r) {
    return static_cast<std::int64_t>(r.x1 - r.x0) * (r.y1 - r.y0);
}

}  // namespace

struct Renderer::Impl {
    struct PictureKey {
        const engine::PictureAsset* asset;
        int w, h;
        auto operator<=>(const PictureKey&) const = default;
    };
    struct PictureEntry {
        SDL_Texture* texture = nullptr;  // null when nothing of the picture shows
        std::string name;                // guards against a freed asset's address being reused
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;
        int w = 0, h = 0;  // the size it was rasterised at
        // The texture holds only the inked part of the raster: blending the empty margins of
        // a picture costs as much as blending its ink on the software renderer.
        IRect ink;
        bool opaque = false;                   // the ink covers what lies below completely
        std::shared_ptr<RasterPool::Job> job;  // being rasterised; no texture yet
        bool retry = false;  // could not be made this time: dropped at the end of the frame
    };
    struct TextKey {
        std::string text;
        int size;
        std::uint32_t color;
    };
    // Looks texts up by a view of the line, so that finding a line's texture copies nothing.
    struct TextKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const std::string_view at = a.text, bt = b.text;
            return std::tie(a.size, a.color, at) < std::tie(b.size, b.color, bt);
        }
    };
    struct TextKeyView {
        std::string_view text;
        int size;
        std::uint32_t color;
    };
    // A copy to make this frame, collected first so that copies hidden under opaque pictures
    // drawn later can be left out.
    struct Copy {
        PictureEntry* picture;  // null for a text line
        SDL_Texture* texture;
        IRect dest;  // a picture's whole place until its ink is known, then its ink's
        IRect clip;
        IRect seen;  // dest within clip
        Uint8 alpha;
        Uint8 flip;
        bool opaque = false;  // covers `seen` completely
        bool hidden = false;
        PictureEntry* standIn = nullptr;  // another size of a picture being made
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;
    };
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
    std::map<TextKey, TextEntry, TextKeyLess> texts;
    struct LayoutKey {
        std::string text;
        int size;
        long boxW, stretch;  // in 1/16 and 1/4096 pixel
        bool shrink;
    };
    struct LayoutKeyView {
        std::string_view text;
        int size;
        long boxW, stretch;
        bool shrink;
    };
    struct LayoutLess {
        using is_transparent = void;
        // Texts compared as views on both sides: a tuple of a string against one of a view
        // has no ordering in every standard library this builds with.
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const std::string_view at = a.text, bt = b.text;
            return std::tie(a.size, a.boxW, a.stretch, a.shrink, at) <
                   std::tie(b.size, b.boxW, b.stretch, b.shrink, bt);
        }
    };
    struct Layout {
        int size;
        std::vector<std::string> lines;
    };
    std::map<LayoutKey, Layout, LayoutLess> layouts;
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
    std::vector<Copy> copies;  // kept from frame to frame for its capacity

    RasterPool pool;
    std::size_t pending = 0;           // pictures being rasterised
    std::uint64_t foreseenSerial = 0;  // the stage's word on what comes, last taken

    // Workers beside the drawing thread, leaving one core to it, and a few at most: the
    // pictures of one screen are a dozen or two.
    static unsigned workerCount(int wanted) {
#ifdef __EMSCRIPTEN__
        (void)wanted;
        return 0;  // the page draws pictures on its one thread
#endif
        if (wanted >= 0) return static_cast<unsigned>(wanted);
        unsigned cores = std::thread::hardware_concurrency();
        return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
    }

    Impl(SDL_Renderer* r, RendererOptions o)
        : target(r), options(o), pool(workerCount(o.rasterWorkers)) {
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
        for (auto& [k, e] : pictures)
            if (e.texture) SDL_DestroyTexture(e.texture);
        for (auto& [k, e] : texts) SDL_DestroyTexture(e.texture);
        pictures.clear();  // jobs still running finish on their own and are dropped
        texts.clear();
        layouts.clear();
        bytes = 0;
        pending = 0;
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
        if (stage.foreseenSerial() != foreseenSerial) {
            foreseenSerial = stage.foreseenSerial();
            prepareForeseen(stage.foreseen());
        }
        if (pending) takeFinished();
        copies.clear();
        drawObject(stage.root(), engine::Transform{}, 1.0);
        hideCovered();
        for (Copy& c : copies) {
            if (c.hidden) continue;
            if (c.picture && !c.texture) {
                // Needed now: wait for it (or make it here if no worker has begun it); when
                // another size of it can stand in, only until the budget is spent.
                if (c.picture->job) {
                    Raster* r = c.standIn ? pool.waitUntil(*c.picture->job, rasterDeadline)
                                          : &pool.wait(*c.picture->job);
                    if (r) {
                        finish(*c.picture, *r);
                    } else {
                        c.picture = c.standIn;
                        c.standIn->lastUsed = serial;
                        complete = false;
                    }
                }
                place(c);
                if (c.hidden) continue;
            }
            setClip(c.clip);
            if (c.picture) {
                Uint8 m = premultiplied ? c.alpha : 255;
                SDL_SetTextureColorMod(c.texture, m, m, m);
                // Copying outright is several times faster than blending where nothing shows
                // through.
                SDL_SetTextureBlendMode(c.texture, c.opaque        ? SDL_BLENDMODE_NONE
                                                   : premultiplied ? premultipliedBlend
                                                                   : SDL_BLENDMODE_BLEND);
            }
            SDL_SetTextureAlphaMod(c.texture, c.alpha);
            SDL_Rect d = c.dest.sdl();
            if (c.flip)
                SDL_RenderCopyEx(target, c.texture, nullptr, &d, 0, nullptr,
                                 static_cast<SDL_RendererFlip>(c.flip));
            else
                SDL_RenderCopy(target, c.texture, nullptr, &d);
            ++stats.drawnLastFrame;
        }
        SDL_RenderSetClipRect(target, nullptr);
        evict();
        return complete;
    }

    // Starts rasterising the pictures of a frame the game is about to show, at the sizes it
    // will draw them (while a fade covers the screen, say), so that the frame need not wait.
    void prepareForeseen(const engine::Stage::Foreseen& f) {
        if (!f.cls) return;
        engine::Stage::forEachPictureShown(
            *f.cls, f.frame, f.at,
            [&](const engine::PictureAsset& asset, const engine::Transform& t) {
                if (!(asset.width > 0 && asset.height > 0) || asset.bitmap ||
                    brokenPictures.count(asset.name))
                    return;
                IRect dest = pixels(t.apply(engine::Rect{0, 0, asset.width, asset.height}));
                if (dest.empty() || !dest.intersects(output)) return;
                int w = std::min(dest.x1 - dest.x0, maxTextureW);
                int h = std::min(dest.y1 - dest.y0, maxTextureH);
                PictureKey key{&asset, w, h};
                auto it = pictures.find(key);
                if (it != pictures.end() && it->second.name == asset.name) return;
                if (it != pictures.end()) dropPicture(it);
                submit(asset, key);
            });
    }

    // A new entry for the picture at the key's size, rasterised by the pool.
    PictureEntry& submit(const engine::PictureAsset& asset, const PictureKey& key) {
        PictureEntry e;
        e.name = asset.name;
        e.w = key.w;
        e.h = key.h;
        e.lastUsed = serial;
        bool text = asset.svg.find("<text") != std::string::npos;
        if (options.pictureMade) options.pictureMade(asset);
        e.job = pool.submit(asset, key.w, key.h, premultiplied, text);
        ++pending;
        return pictures[key] = std::move(e);
    }

    // Walks the copies from the top down, keeping the largest opaque ones seen so far; a copy
    // that one of them covers would be painted over and is left out.
    void hideCovered() {
        constexpr std::size_t kOccluders = 8;
        IRect occluders[kOccluders];
        std::size_t count = 0;
        for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
            Copy& c = *it;
            if (c.seen.empty()) {
                c.hidden = true;
                continue;
            }
            for (std::size_t i = 0; i < count && !c.hidden; ++i)
                c.hidden = covers(occluders[i], c.seen);
            if (c.hidden || !c.opaque || c.alpha != 255) continue;
            if (count < kOccluders) {
                occluders[count++] = c.seen;
            } else {
                auto* smallest = std::min_element(
                    occluders, occluders + kOccluders,
                    [](const IRect& x, const IRect& y) { return area(x) < area(y); });
                if (area(*smallest) < area(c.seen)) *smallest = c.seen;
            }
        }
    }

    // Collects the copies of the object and what it holds, rasterising what is missing.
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
                    clip = cut;
                }
                for (const auto& child : c.children()) drawObject(*child, t, a);
                clip = saved;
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
        PictureEntry* e = pictureTexture(asset, w, h);
        if (!e) return;
        int flip = (t.sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (t.sy < 0 ? SDL_FLIP_VERTICAL : 0);
        copies.push_back(Copy{e, nullptr, dest, clip, dest.intersected(clip), alphaByte(alpha),
                              static_cast<Uint8>(flip)});
        // Until its ink is known, a picture being made hides nothing and may be hidden.
        if (!e->job)
            place(copies.back());
        else if (pool.workers())
            copies.back().standIn = nearestSize(asset, w);
    }

    // Narrows a picture's copy to the inked part of its texture, mirrored with the picture.
    void place(Copy& c) {
        const PictureEntry& e = *c.picture;
        if (!e.texture) {
            c.hidden = true;
            return;
        }
        bool flipX = c.flip & SDL_FLIP_HORIZONTAL, flipY = c.flip & SDL_FLIP_VERTICAL;
        double fx = static_cast<double>(c.dest.x1 - c.dest.x0) / e.w;
        double fy = static_cast<double>(c.dest.y1 - c.dest.y0) / e.h;
        int ix0 = flipX ? e.w - e.ink.x1 : e.ink.x0, ix1 = flipX ? e.w - e.ink.x0 : e.ink.x1;
        int iy0 = flipY ? e.h - e.ink.y1 : e.ink.y0, iy1 = flipY ? e.h - e.ink.y0 : e.ink.y1;
        c.dest = {c.dest.x0 + edge(ix0 * fx), c.dest.y0 + edge(iy0 * fy),
                  c.dest.x0 + edge(ix1 * fx), c.dest.y0 + edge(iy1 * fy)};
        c.texture = e.texture;
        c.seen = c.dest.intersected(c.clip);
        c.opaque = e.opaque && c.alpha == 255;
        c.hidden = c.seen.empty();
    }

    // Makes the textures of pictures whose pixels are ready.
    void takeFinished() {
        for (auto& [key, e] : pictures)
            if (e.job && pool.done(*e.job)) finish(e, pool.wait(*e.job));
    }

    // Turns a finished raster into the entry's texture (or into nothing to show).
    void finish(PictureEntry& e, Raster& r) {
        auto job = std::move(e.job);  // keeps r alive to the end
        --pending;
        settle(e, r);
    }

    void settle(PictureEntry& e, Raster& r) {
        e.w = r.width;
        e.h = r.height;
        if (r.status == Raster::Status::Broken) {
            brokenPictures.insert(e.name);
            reportOnce("picture " + e.name, r.error);
            return;
        }
        if (r.status != Raster::Status::Ready) {
            e.retry = true;
            complete = false;
            return;
        }
        e.ink = {r.inkX0, r.inkY0, r.inkX1, r.inkY1};
        e.opaque = r.opaque;
        int iw = e.ink.x1 - e.ink.x0, ih = e.ink.y1 - e.ink.y0;
        ++stats.rasterised;
        if (e.ink.empty()) return;
        // An opaque picture goes up without its alpha: faded, it is then blended with one alpha
        // for all of it, which the software renderer does ten times faster than blending pixel
        // by pixel (measured on 800 x 480: 0.5 ms against 4 to 6 ms).
        e.texture =
            SDL_CreateTexture(target, e.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STATIC, iw, ih);
        if (!e.texture) {
            e.retry = true;
            complete = false;
            return;
        }
        const std::uint32_t* inked =
            r.pixels.data() + static_cast<std::size_t>(e.ink.y0) * r.width + e.ink.x0;
        SDL_UpdateTexture(e.texture, nullptr, inked, r.width * 4);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        e.bytes = static_cast<std::size_t>(iw) * static_cast<std::size_t>(ih) * 4;
        bytes += e.bytes;
    }

    PictureEntry* pictureTexture(const engine::PictureAsset& asset, int w, int h) {
        PictureKey key{&asset, w, h};
        auto it = pictures.find(key);
        if (it != pictures.end() && it->second.name == asset.name) {
            it->second.lastUsed = serial;
            return &it->second;
        }
        // Without workers, at least one picture is rasterised in every frame, so that frames
        // catch up.
        if (!pool.workers() && rasterisedThisFrame > 0 && Clock::now() > rasterDeadline) {
            if (PictureEntry* near = nearestSize(asset, w)) {
                near->lastUsed = serial;
                complete = false;
                return near;
            }
        }
        if (it != pictures.end()) dropPicture(it);
        ++rasterisedThisFrame;
        if (asset.bitmap) {
            // Pixels made by the game: resampled here, at once.
            PictureEntry e;
            e.name = asset.name;
            e.lastUsed = serial;
            Raster r = resampled(*asset.bitmap, w, h);
            PictureEntry& made = pictures[key] = std::move(e);
            settle(made, r);
            return &made;
        }
        return &submit(asset, key);
    }

    // A picture of pixels at the size it is drawn (in the page, at its own size: the page has
    // no cairo to resample it with, and the renderer stretches it).
    Raster resampled(const engine::Bitmap& bitmap, int w, int h) {
        Raster r;
        r.status = Raster::Status::Broken;
        r.error = "a picture of no pixels";
        if (bitmap.width() == 0 || bitmap.height() == 0) return r;
#ifdef __EMSCRIPTEN__
        (void)w, (void)h;
        r.width = bitmap.width(), r.height = bitmap.height();
        r.pixels.assign(bitmap.data(), bitmap.data() + static_cast<std::size_t>(r.width) *
                                                           static_cast<std::size_t>(r.height));
#else
        r.width = w, r.height = h;
        r.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(r.pixels.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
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
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
#endif
        r.error.clear();
        settleRaster(r, premultiplied);
        return r;
    }

    PictureEntry* nearestSize(const engine::PictureAsset& asset, int w) {
        PictureEntry* best = nullptr;
        int bestGap = 0;
        for (auto it = pictures.lower_bound(PictureKey{&asset, 0, 0});
             it != pictures.end() && it->first.asset == &asset; ++it) {
            if (it->second.name != asset.name || !it->second.texture) continue;
            int gap = std::abs(it->first.w - w);
            if (!best || gap < bestGap) best = &it->second, bestGap = gap;
        }
        return best;
    }

    void dropPicture(std::map<PictureKey, PictureEntry>::iterator it) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        if (it->second.job) --pending;
        bytes -= it->second.bytes;
        pictures.erase(it);
    }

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

    const TextEntry* textTexture(TTF_Font* f, std::string_view view, int size,
                                 std::uint32_t color) {
        auto it = texts.find(TextKeyView{view, size, color});
        if (it != texts.end()) {
            it->second.lastUsed = serial;
            return &it->second;
        }
        TextKey key{std::string(view), size, color};
        const std::string& line = key.text;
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

    // Lines of the text in the box, and the size to draw them at: wrapped at the box's width,
    // or (shrink) the size lowered until the widest line fits.
    Layout layOut(const std::string& text, int size, double boxW, double stretch, bool shrink) {
        TTF_Font* f = font(size);
        if (!f) return {size, {}};
        auto widthAt = [&](TTF_Font* face, const std::string& line) {
            int w = 0, h = 0;
            if (line.empty() || TTF_SizeUTF8(face, line.c_str(), &w, &h) != 0) return 0.0;
            return w * stretch;
        };
        std::vector<std::string> lines;
        if (shrink) {
            lines = engine::splitLines(text);
            size = engine::shrinkToFit(size, boxW, [&](int s) {
                TTF_Font* face = font(s);
                double widest = 0;
                for (const auto& line : lines)
                    widest = std::max(widest, face ? widthAt(face, line) : 0.0);
                return widest;
            });
        } else {
            lines = engine::wrapLines(text, boxW,
                                      [&](const std::string& line) { return widthAt(f, line); });
        }
        return {size, std::move(lines)};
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
        // A text's lines are laid out once for its size and box and kept: laying out measures
        // every word, and a frame must not allocate.
        LayoutKeyView key{field.text(), size, std::lround(boxW * 16), std::lround(stretch * 4096),
                          style.shrink};
        auto found = layouts.find(key);
        if (found == layouts.end()) {
            if (layouts.size() >= kMaxLayouts) layouts.clear();
            Layout made = layOut(field.text(), size, boxW, stretch, style.shrink);
            found =
                layouts
                    .emplace(LayoutKey{field.text(), key.size, key.boxW, key.stretch, key.shrink},
                             std::move(made))
                    .first;
        }
        size = found->second.size;
        f = font(size);
        if (!f) return;
        const std::vector<std::string>& lines = found->second.lines;
        int lineSkip = TTF_FontLineSkip(f), height = TTF_FontHeight(f);
        // Centred in the box; a wrapped block taller than the box starts at its top.
        double block = (static_cast<double>(lines.size()) - 1) * lineSkip + height;
        double top = boxY + (boxH - block) / 2;
        if (lines.size() > 1) top = std::max(top, boxY);
        Uint8 a8 = alphaByte(alpha);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.empty()) continue;
            const TextEntry* e = textTexture(f, line, size, style.color & 0xffffff);
            if (!e) continue;
            double w = e->w * stretch;
            double x = boxX;
            if (style.align == engine::TextAlign::Center) x = boxX + (boxW - w) / 2;
            if (style.align == engine::TextAlign::Right) x = boxX + boxW - w;
            int x0 = edge(x), y0 = edge(top + static_cast<double>(i) * lineSkip);
            IRect dest{x0, y0, x0 + std::max(1, edge(w)), y0 + e->h};
            if (!dest.intersects(clip)) continue;
            copies.push_back(Copy{nullptr, e->texture, dest, clip, dest.intersected(clip), a8, 0});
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
                if (e.lastUsed < serial && !e.job) victims.push_back({e.lastUsed, true, &k});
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
        for (auto it = pictures.begin(); it != pictures.end();) {
            auto next = std::next(it);
            if (it->second.retry) dropPicture(it);
            it = next;
        }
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
