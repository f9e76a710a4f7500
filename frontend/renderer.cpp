#include "frontend/renderer.hpp"

#include "engine/text_layout.hpp"

#include "engine/library.hpp"
#include "frontend/damage.hpp"
#include "frontend/font.hpp"
#include "frontend/raster_pool.hpp"
#include "frontend/texture_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#if defined(__linux__)
#include <sched.h>
#endif
#ifndef __EMSCRIPTEN__
#include <cairo.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <compare>
#include <cstdio>
#include <deque>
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

SDL_Rect sdl(const IRect& r) {
    return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
}

Uint8 alphaByte(double a) {
    return static_cast<Uint8>(std::lround(std::clamp(a, 0.0, 1.0) * 255.0));
}

}  // namespace

// The drawing: the display tree walked into copies of textures, the copies hidden under opaque
// ones left out, and the places the damage names repainted from them.
struct Renderer::Impl {
    using PictureKey = TextureCache::PictureKey;
    using PictureEntry = TextureCache::PictureEntry;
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
        bool waitless = false;            // the stand-in serves at once if it is not made yet
        std::uint64_t serial = 0;         // the texture's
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
    using Layout = engine::TextLines;
    std::map<LayoutKey, Layout, LayoutLess> layouts;
    std::map<int, Font> fonts;

    // Per draw.
    double kx = 1, ky = 1;
    IRect output;
    IRect clip;
    std::size_t budget = 0;  // of the cache, for the output's size
    Clock::time_point rasterDeadline;
    int rasterisedThisFrame = 0;
    bool complete = true;
    std::vector<Copy> copies;  // kept from frame to frame for its capacity

    IRect lastPlace;                     // the stage's place on the output at the last draw
    bool barsPainted = false;            // the last draw painted the bars beside the stage
    std::vector<PixelRect> damageRects;  // as handed out

    RasterPool pool;
    TextureCache cache;
    Damage damage;
    std::vector<PictureKey> inFlight;  // of the entries being rasterised, and a few done
    std::uint64_t foreseenSerial = 0;  // the stage's word on what comes, last taken

    // Warming up: while a screen is shown, the workers rasterise what its clips show in their
    // other frames (a close-up, a drawer opened, a lock's digits), at the sizes they would be
    // drawn, so that a press that opens one does not wait for its pictures. Clips are visited
    // a few at a time from the root down, again whenever the root changes frame.
    int warmRootFrame = 0;
    std::deque<std::weak_ptr<const engine::DisplayObject>> warmClips;
    int warmFrame = 0;  // the front clip's next frame to look at; 0: its children not listed
    struct WarmPicture {
        const engine::PictureAsset* asset;
        std::string name;  // as with the cache's entries: the asset's address may come back
        int w, h;
    };
    std::deque<WarmPicture> warmPictures;

    // Workers beside the drawing thread, leaving one core to it, and a few at most: the
    // pictures of one screen are a dozen or two.
    static unsigned workerCount(int wanted) {
#ifdef __EMSCRIPTEN__
        (void)wanted;
        return 0;  // the page draws pictures on its one thread
#endif
        if (wanted >= 0) return static_cast<unsigned>(wanted);
        // The cores this process may run on (a phone's big cores, or a pinned run), not the
        // machine's: more workers than cores only take turns with the drawing thread.
        unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            cores = static_cast<unsigned>(CPU_COUNT(&set));
#endif
        return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
    }

    static bool softwareTarget(SDL_Renderer* r) {
        SDL_RendererInfo info;
        return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    }

    static bool takesPremultiplied(SDL_Renderer* r, SDL_BlendMode blend) {
#ifdef __EMSCRIPTEN__
        (void)r, (void)blend;
        return false;  // the browser hands out straight alpha
#else
        bool taken = false;
        if (SDL_Texture* probe =
                SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
            taken = SDL_SetTextureBlendMode(probe, blend) == 0;
            SDL_DestroyTexture(probe);
        }
        return taken;
#endif
    }

    // Cairo hands out premultiplied pixels. Renderers that take a custom blend mode blend
    // them as they are; the others (software) get them un-premultiplied.
    Impl(SDL_Renderer* r, RendererOptions o)
        : target(r),
          options(o),
          premultipliedBlend(SDL_ComposeCustomBlendMode(
              SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
              SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD)),
          pool(workerCount(o.rasterWorkers)),
          cache(r),
          damage(o.redrawChangesOnly && softwareTarget(r)) {
        premultiplied = takesPremultiplied(r, premultipliedBlend);
        damageRects.reserve(16);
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
    }

    ~Impl() {
        cache.clear();
        for (auto& [size, f] : fonts) TTF_CloseFont(f.font);
        if (ttfReady) TTF_Quit();
    }

    void clearCache() {
        cache.clear();
        layouts.clear();
        damage.invalidate();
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
            SDL_Rect s = sdl(r);
            SDL_RenderSetClipRect(target, &s);
        }
    }

    // The cache's budget: a few screens' worth of pixels at the output's size, within the
    // ceiling the options set.
    std::size_t budgetFor(int w, int h) const {
        double screens = options.cacheScreens * static_cast<double>(std::max(w, 0)) *
                         static_cast<double>(std::max(h, 0)) * 4;
        return static_cast<std::size_t>(std::min(static_cast<double>(options.cacheBytes), screens));
    }

    bool draw(const engine::Stage& stage) {
        cache.nextFrame();
        rasterisedThisFrame = 0;
        complete = true;
        int fullW = 0, fullH = 0;
        SDL_GetRendererOutputSize(target, &fullW, &fullH);
        // The stage's place on the output: all of it, or between bars. Everything below draws
        // in the place's own pixels, the renderer's viewport.
        engine::Rect box = stage.placeOn(fullW, fullH);
        IRect place{edge(box.x), edge(box.y), edge(box.right()), edge(box.bottom())};
        bool barred = place != IRect{0, 0, fullW, fullH};
        SDL_RenderSetViewport(target, nullptr);
        SDL_RenderSetClipRect(target, nullptr);
        if (place != lastPlace || SDL_GetRenderTarget(target)) damage.invalidate();
        lastPlace = place;
        barsPainted = barred && damage.whole();
        if (barsPainted) {
            SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
            SDL_RenderClear(target);
        }
        if (barred) {
            SDL_Rect v = sdl(place);
            SDL_RenderSetViewport(target, &v);
        }
        int ow = place.x1 - place.x0, oh = place.y1 - place.y0;
        output = {0, 0, ow, oh};
        clip = output;
        budget = budgetFor(ow, oh);
        SDL_RenderSetClipRect(target, nullptr);
        copies.clear();
        bool shown = stage.started() && ow > 0 && oh > 0 && stage.width() > 0 && stage.height() > 0;
        if (shown) {
            kx = ow / stage.width();
            ky = oh / stage.height();
            rasterDeadline =
                Clock::now() +
                std::chrono::microseconds(static_cast<std::int64_t>(options.rasterBudgetMs * 1000));
            if (cache.pending()) takeFinished();
            drawObject(stage.root(), engine::Transform{}, 1.0);
            hideCovered();
            makeReady();
            // What comes next is queued behind what this frame shows: on two cores, the
            // first frame would otherwise wait for the title's pictures.
            if (stage.foreseenSerial() != foreseenSerial) {
                foreseenSerial = stage.foreseenSerial();
                prepareForeseen(stage.foreseen());
            }
        }
        std::vector<Damage::Drawn>& drawn = damage.frame();
        for (const Copy& c : copies)
            if (!c.hidden) drawn.push_back({c.serial, c.dest, c.seen, c.alpha, c.flip});
        const std::vector<IRect>& places = damage.find(output);
        for (const IRect& r : places) paint(r);
        damageRects.clear();
        // Repainted places are told in the output's pixels; painted bars make it all.
        if (barsPainted)
            damageRects.push_back({0, 0, fullW, fullH});
        else
            for (const IRect& r : places)
                damageRects.push_back({r.x0 + place.x0, r.y0 + place.y0, r.x1 - r.x0, r.y1 - r.y0});
        SDL_RenderSetClipRect(target, nullptr);
        if (barred) SDL_RenderSetViewport(target, nullptr);
        clip = output;
        stats.drawnLastFrame = damage.drawnLastFrame();
        stats.repaintedLastFrame = 0;
        for (const IRect& r : places) stats.repaintedLastFrame += area(r);
        if (shown) {
            evict();
            warmUp(stage);
        }
        stats.warming = cache.pending() || !warmClips.empty() || !warmPictures.empty();
        // Not before: on two cores it would take one from the first frame's pictures.
        if (shown && complete) pool.setUpFonts();
        return complete;
    }

    void warmUp(const engine::Stage& stage) {
        constexpr std::size_t kInFlight = 2;     // the screen's own pictures come first
        constexpr int kMostFramesOfAClip = 200;  // past this, a long animation's frames
        if (!pool.workers() || !options.warmUp) return;
        const engine::Clip& root = stage.root();
        if (root.currentFrame() != warmRootFrame) {
            warmRootFrame = root.currentFrame();
            warmClips.clear();
            warmPictures.clear();
            warmClips.push_back(root.weak_from_this());
            warmFrame = 0;
        }
        // A cache three quarters full keeps its room for what is drawn: the rest of this
        // screen's other frames are made when they show.
        if (cache.bytes() >= budget / 4 * 3) {
            warmClips.clear();
            warmPictures.clear();
            return;
        }
        auto deadline = Clock::now() + std::chrono::microseconds(300);
        while (cache.pending() < kInFlight && cache.bytes() < budget / 4 * 3 &&
               Clock::now() < deadline) {
            if (!warmPictures.empty()) {
                WarmPicture p = std::move(warmPictures.front());
                warmPictures.pop_front();
                // Met again since it was listed: made by then, or the art changed under it.
                PictureKey key{p.asset, p.w, p.h};
                auto it = cache.pictures().find(key);
                if ((it != cache.pictures().end() && it->second.name == p.name) ||
                    cache.broken(p.name) || p.asset->name != p.name)
                    continue;
                if (it != cache.pictures().end()) cache.drop(it);
                submit(*p.asset, key);
                continue;
            }
            if (warmClips.empty()) break;
            // One frame of one clip at a time, so that the budget holds for a clip of many
            // frames too: the next frame resumes where this one stopped.
            auto held = warmClips.front().lock();
            const engine::Clip* clip = held ? held->asClip() : nullptr;
            if (clip && warmFrame == 0) {
                for (const auto& child : clip->children())
                    if (child->asClip()) warmClips.push_back(child);
                warmFrame = 1;
            }
            // The root's other frames are the other screens: the game foresees the one it goes
            // to, and making them all would fill the cache with rooms not entered yet.
            if (!clip || clip == &root ||
                warmFrame > std::min(clip->clipClass().frames, kMostFramesOfAClip)) {
                warmClips.pop_front();
                warmFrame = 0;
                continue;
            }
            int f = warmFrame++;
            if (f == clip->currentFrame()) continue;
            engine::Stage::forEachPictureShown(
                clip->clipClass(), f, clip->stageTransform(),
                [&](const engine::PictureAsset& asset, const engine::Transform& t) {
                    // Documents with text are made only on this thread: not ahead.
                    if (asset.svg.find("<text") != std::string::npos) return;
                    if (std::optional<PictureKey> key = missing(asset, t))
                        warmPictures.push_back({&asset, asset.name, key->w, key->h});
                });
        }
    }

    // Gives every copy still being made its texture: waits for it, or (when another size of
    // it can stand in) only until the frame's budget is spent.
    void makeReady() {
        for (Copy& c : copies) {
            if (c.hidden || !c.picture || c.texture) continue;
            if (c.picture->job) {
                Raster* r = c.standIn ? pool.waitUntil(*c.picture->job,
                                                       c.waitless ? Clock::now() : rasterDeadline)
                                      : &pool.wait(*c.picture->job);
                if (r) {
                    finish(*c.picture, *r);
                } else {
                    c.picture = c.standIn;
                    c.standIn->lastUsed = cache.frame();
                    complete = false;
                }
            }
            place(c);
        }
    }

    // Repaints one place: black, then every copy that reaches into it, in order.
    void paint(const IRect& r) {
        bool covered = false;
        for (const Copy& c : copies)
            if (!c.hidden && c.opaque && c.alpha == 255 && covers(c.seen, r)) covered = true;
        if (!covered) {
            setClip(r);
            SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
            SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
            SDL_Rect whole = sdl(r);
            SDL_RenderFillRect(target, &whole);
        }
        for (Copy& c : copies) {
            if (c.hidden || !c.seen.intersects(r)) continue;
            setClip(c.clip.intersected(r));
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
            SDL_Rect d = sdl(c.dest);
            if (c.flip)
                SDL_RenderCopyEx(target, c.texture, nullptr, &d, 0, nullptr,
                                 static_cast<SDL_RendererFlip>(c.flip));
            else
                SDL_RenderCopy(target, c.texture, nullptr, &d);
        }
    }

    // Starts rasterising the pictures of a frame the game is about to show, at the sizes it
    // will draw them (while a fade covers the screen, say), so that the frame need not wait.
    void prepareForeseen(const engine::Stage::Foreseen& f) {
        if (!f.cls) return;
        engine::Stage::forEachPictureShown(
            *f.cls, f.frame, f.at,
            [&](const engine::PictureAsset& asset, const engine::Transform& t) {
                std::optional<PictureKey> key = missing(asset, t);
                if (!key) return;
                submit(asset, *key);
            });
    }

    // The key of a document picture drawn with the transform, unless it would not show or its
    // texture is made or being made.
    std::optional<PictureKey> missing(const engine::PictureAsset& asset,
                                      const engine::Transform& t) const {
        if (!(asset.width > 0 && asset.height > 0) || asset.bitmap || cache.broken(asset.name))
            return std::nullopt;
        IRect dest = pixels(t.apply(engine::Rect{0, 0, asset.width, asset.height}));
        if (dest.empty() || !dest.intersects(output)) return std::nullopt;
        PictureKey key{&asset, std::min(dest.x1 - dest.x0, maxTextureW),
                       std::min(dest.y1 - dest.y0, maxTextureH)};
        auto it = cache.pictures().find(key);
        if (it != cache.pictures().end() && it->second.name == asset.name) return std::nullopt;
        return key;
    }

    // A new entry for the picture at the key's size, rasterised by the pool.
    PictureEntry& submit(const engine::PictureAsset& asset, const PictureKey& key) {
        bool text = asset.svg.find("<text") != std::string::npos;
        if (options.pictureMade) options.pictureMade(asset);
        inFlight.push_back(key);
        return cache.add(key, pool.submit(asset, key.w, key.h, premultiplied, text));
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
                const IRect saved = clip;
                const IRect cut = c.mask() ? clip.intersected(pixels(t.apply(*c.mask()))) : clip;
                for (const auto& child : c.children()) {
                    const bool masked = c.masks(*child);
                    if (masked && cut.empty()) continue;
                    clip = masked ? cut : saved;
                    drawObject(*child, t, a);
                }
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
        if (cache.broken(asset.name)) return;
        const int dw = dest.x1 - dest.x0, dh = dest.y1 - dest.y0;
        int w = std::min(dw, maxTextureW);
        int h = std::min(dh, maxTextureH);
        // A picture that changes size from frame to frame (a zoom, a chart unrolling) is drawn
        // from textures made at a few steps of size, each a little larger than drawn, rather
        // than rasterised afresh for every frame's size; once it rests, at its own size.
        bool resizing = options.resizeInSteps && pool.workers() && resized(asset, dw, dh);
        if (resizing) {
            w = std::min(sizeStep(w), maxTextureW);
            h = std::min(sizeStep(h), maxTextureH);
        }
        PictureEntry* e = pictureTexture(asset, w, h);
        if (!e) return;
        e->drawnW = dw, e->drawnH = dh;
        int flip = (t.sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (t.sy < 0 ? SDL_FLIP_VERTICAL : 0);
        copies.push_back(Copy{e, nullptr, dest, clip, dest.intersected(clip), alphaByte(alpha),
                              static_cast<Uint8>(flip)});
        // Until its ink is known, a picture being made hides nothing and may be hidden.
        if (!e->job) {
            place(copies.back());
        } else if (pool.workers()) {
            copies.back().standIn = cache.nearestSize(asset, w);
            copies.back().waitless = resizing;
        }
    }

    // Whether the picture was drawn in the last frame, at another size than now, and not at
    // this one. Entries made ahead and not drawn yet (foreseen, warmed up) do not count.
    bool resized(const engine::PictureAsset& asset, int dw, int dh) const {
        bool before = false;
        for (auto it = cache.pictures().lower_bound(PictureKey{&asset, 0, 0});
             it != cache.pictures().end() && it->first.asset == &asset; ++it) {
            const PictureEntry& e = it->second;
            if (e.name != asset.name || e.drawnW == 0 || e.lastUsed + 1 < cache.frame()) continue;
            if (e.drawnW == dw && e.drawnH == dh) return false;
            before = true;
        }
        return before;
    }

    // The size a resizing picture is made at: the next step up, steps an eighth to a quarter
    // apart.
    static int sizeStep(int v) {
        int step = 8;
        while (step * 8 <= v) step *= 2;
        return (v + step - 1) / step * step;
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
        c.serial = e.serial;
        c.seen = c.dest.intersected(c.clip);
        c.opaque = e.opaque && c.alpha == 255;
        c.hidden = c.seen.empty();
    }

    // Makes the textures of pictures whose pixels are ready, for a millisecond or two at most:
    // pictures made ahead can finish together, and what this frame needs is waited for later
    // on its own.
    void takeFinished() {
        auto stop = Clock::now() + std::chrono::microseconds(1500);
        for (std::size_t i = 0; i < inFlight.size() && Clock::now() < stop;) {
            auto it = cache.pictures().find(inFlight[i]);
            bool waiting = it != cache.pictures().end() && it->second.job;
            if (waiting && pool.done(*it->second.job)) {
                finish(it->second, pool.wait(*it->second.job));
                waiting = false;
            }
            if (waiting) {
                ++i;
            } else {
                inFlight[i] = inFlight.back();  // finished, dropped, or waited for in a frame
                inFlight.pop_back();
            }
        }
    }

    PictureEntry* pictureTexture(const engine::PictureAsset& asset, int w, int h) {
        PictureKey key{&asset, w, h};
        if (PictureEntry* kept = cache.picture(key)) return kept;
        // Without workers, at least one picture is rasterised in every frame, so that frames
        // catch up.
        if (!pool.workers() && rasterisedThisFrame > 0 && Clock::now() > rasterDeadline) {
            if (PictureEntry* near = cache.nearestSize(asset, w)) {
                near->lastUsed = cache.frame();
                complete = false;
                return near;
            }
        }
        ++rasterisedThisFrame;
        if (asset.bitmap) {
            // Pixels made by the game: resampled here, at once.
            Raster r = resampled(*asset.bitmap, w, h);
            PictureEntry& made = cache.add(key, nullptr);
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

    TTF_Font* font(int size) {
        auto it = fonts.find(size);
        if (it != fonts.end()) {
            it->second.lastUsed = cache.frame();
            return it->second.font;
        }
        if (!ttfReady) return nullptr;
        TTF_Font* f = openEmbeddedFont(size);
        if (!f) {
            cache.reportOnce("font2 at " + std::to_string(size) + " px", TTF_GetError());
            return nullptr;
        }
        if (fonts.size() >= kMaxFonts) {
            auto oldest = std::min_element(fonts.begin(), fonts.end(), [](auto& x, auto& y) {
                return x.second.lastUsed < y.second.lastUsed;
            });
            TTF_CloseFont(oldest->second.font);
            fonts.erase(oldest);
        }
        fonts[size] = Font{f, cache.frame()};
        return f;
    }

    const TextureCache::TextEntry* textTexture(TTF_Font* f, std::string_view line, int size,
                                               std::uint32_t color) {
        return cache.text(line, size, color, [&](int& w, int& h) -> SDL_Texture* {
            const std::string text(line);
            SDL_Color c{static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8),
                        static_cast<Uint8>(color), 255};
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), c);
            if (!s) {
                cache.reportOnce("text \"" + text + "\"", TTF_GetError());
                return nullptr;
            }
            SDL_Texture* tex = SDL_CreateTextureFromSurface(target, s);
            w = s->w, h = s->h;
            SDL_FreeSurface(s);
            if (tex) ++stats.textsRendered;
            return tex;
        });
    }

    // Lines of the text in the box, and the size to draw them at: wrapped at the box's width,
    // or (shrink) the size lowered until the widest line fits.
    Layout layOut(const std::string& text, int size, double boxW, double stretch, bool shrink) {
        if (!font(size)) return {size, {}};
        return engine::layOutText(text, size, boxW, shrink, [&](const std::string& line, int s) {
            TTF_Font* face = font(s);
            int w = 0, h = 0;
            if (!face || line.empty() || TTF_SizeUTF8(face, line.c_str(), &w, &h) != 0) return 0.0;
            return w * stretch;
        });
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
        double block = engine::blockHeight(lines.size(), lineSkip, height);
        double top = boxY + (boxH - block) / 2;
        if (lines.size() > 1) top = std::max(top, boxY);
        Uint8 a8 = alphaByte(alpha);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.empty()) continue;
            const TextureCache::TextEntry* e = textTexture(f, line, size, style.color & 0xffffff);
            if (!e) continue;
            double w = e->w * stretch;
            double x = boxX;
            if (style.align == engine::TextAlign::Center) x = boxX + (boxW - w) / 2;
            if (style.align == engine::TextAlign::Right) x = boxX + boxW - w;
            int x0 = edge(x), y0 = edge(top + static_cast<double>(i) * lineSkip);
            IRect dest{x0, y0, x0 + std::max(1, edge(w)), y0 + e->h};
            if (!dest.intersects(clip)) continue;
            copies.push_back(Copy{nullptr, e->texture, dest, clip, dest.intersected(clip), a8, 0});
            copies.back().serial = e->serial;
        }
    }

    void finish(PictureEntry& e, Raster& r) {
        auto job = e.job;  // the raster is the job's: kept until it is counted
        cache.finish(e, r);
        counted(e, r);
    }

    void settle(PictureEntry& e, Raster& r) {
        cache.settle(e, r);
        counted(e, r);
    }

    void counted(const PictureEntry& e, const Raster& r) {
        if (e.retry) complete = false;
        if (r.status == Raster::Status::Ready && !e.retry) ++stats.rasterised;
    }

    void evict() {
        cache.evict(budget);
        stats.pictureTextures = cache.pictures().size();
        stats.textTextures = cache.textCount();
        stats.cacheBytes = cache.bytes();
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

void Renderer::invalidate() {
    impl_->damage.invalidate();
}

const std::vector<PixelRect>& Renderer::repainted() const {
    return impl_->damageRects;
}

bool Renderer::premultiplied() const {
    return impl_->premultiplied;
}

const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

}  // namespace frontend
