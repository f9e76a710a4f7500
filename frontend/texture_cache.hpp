#pragma once
// The renderer's textures: pictures rasterised at the sizes they are drawn at and lines of
// text, kept while they are drawn and given back, least recently drawn first, once the cache
// is over its budget. The budget follows the output: a few screens' worth of pixels at the
// size it is now, so that a phone's small screen keeps a small cache and a window made small
// again gives back what it took when it was large.
#include "engine/library.hpp"
#include "frontend/pixel_rect.hpp"
#include "frontend/raster_pool.hpp"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;

namespace frontend {

class TextureCache {
public:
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
        bool retry = false;          // could not be made this time: dropped at the end of the frame
        std::uint64_t serial = 0;    // of the texture: a freed texture's address can come back
        int drawnW = 0, drawnH = 0;  // the size it was last drawn at
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;
        std::uint64_t serial = 0;
    };
    using Pictures = std::map<PictureKey, PictureEntry>;

    explicit TextureCache(SDL_Renderer* target);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Starts a frame: what is looked up from now on counts as drawn in it.
    void nextFrame() { ++frame_; }
    std::uint64_t frame() const { return frame_; }

    // The picture at that size, made or being made, marked as drawn; null when there is none.
    PictureEntry* picture(const PictureKey& key);
    // The entry of a picture about to be made; `job` rasterises it (none: settle() follows).
    PictureEntry& add(const PictureKey& key, std::shared_ptr<RasterPool::Job> job);
    // Turns a finished raster into the entry's texture (or into nothing to show).
    void finish(PictureEntry& e, Raster& r);
    void settle(PictureEntry& e, Raster& r);
    // Of the picture's textures, the one made nearest to width w.
    PictureEntry* nearestSize(const engine::PictureAsset& asset, int w);
    void drop(Pictures::iterator it);
    const Pictures& pictures() const { return pictures_; }
    Pictures& pictures() { return pictures_; }
    std::size_t pending() const { return pending_; }
    // A picture that cannot be drawn is told once, and never tried again.
    bool broken(const std::string& name) const { return broken_.count(name) != 0; }

    // The texture of a line of text in that colour, at that pixel size; rendered (by `render`,
    // which returns a new texture and its size, or null) when it is not kept.
    template <class Render>
    const TextEntry* text(std::string_view line, int size, std::uint32_t color, Render&& render);

    // Gives back, least recently drawn first, what this frame did not draw until the cache is
    // within `budget` bytes; drops text lines not drawn for a while (a clock's every second
    // must not pile up while the player stands still); drops what failed this frame.
    void evict(std::size_t budget);
    // Forgets every texture.
    void clear();
    std::size_t bytes() const { return bytes_; }
    std::size_t textCount() const { return texts_.size(); }

    void reportOnce(const std::string& what, const std::string& why);

private:
    struct TextKey {
        std::string text;
        int size;
        std::uint32_t color;
    };
    struct TextKeyView {
        std::string_view text;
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
    const TextEntry* keepText(std::string_view line, int size, std::uint32_t color,
                              SDL_Texture* texture, int w, int h);

    SDL_Renderer* target_;
    Pictures pictures_;
    std::map<TextKey, TextEntry, TextKeyLess> texts_;
    std::set<std::string> reported_;  // each failure is told once
    std::set<std::string> broken_;    // pictures, by name
    std::size_t bytes_ = 0;
    std::size_t pending_ = 0;  // pictures being rasterised
    std::size_t retries_ = 0;  // entries to drop at the end of the frame
    std::uint64_t frame_ = 0;
    std::uint64_t textureSerial_ = 0;
};

template <class Render>
const TextureCache::TextEntry* TextureCache::text(std::string_view line, int size,
                                                  std::uint32_t color, Render&& render) {
    auto it = texts_.find(TextKeyView{line, size, color});
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    int w = 0, h = 0;
    SDL_Texture* texture = render(w, h);
    if (!texture) return nullptr;
    return keepText(line, size, color, texture, w, h);
}

}  // namespace frontend
