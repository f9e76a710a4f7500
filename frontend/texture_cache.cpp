/*
 * Keeps SDL textures for rasterised pictures and lines of text, so that a frame can draw again
 * what an earlier one made. A picture enters through add, usually with a job still running; finish
 * takes the job's raster and settle turns it into a texture, while text arrives as a finished
 * texture through keepText. Both kinds share one byte total, bytes_, and the frame number, from
 * which evict picks what to destroy. pending_ counts the entries with a job and retries_ those to
 * be asked for again, so whatever removes an entry must correct these totals too.
 */
#include "frontend/texture_cache.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace frontend {

namespace {
// A line of text not drawn for this many frames is dropped whatever the budget: making one
// again costs a fraction of a millisecond, and texts that change (the clock) would otherwise
// pile up until the budget is reached.
constexpr std::uint64_t kTextIdleFrames = 90;
}  // namespace

TextureCache::TextureCache(SDL_Renderer* target) : target_(target) {}

TextureCache::~TextureCache() {
    clear();
}

// reported_, broken_ and textureSerial_ outlive a clear: a failure is not reported twice, and a
// serial is not given out again.
void TextureCache::clear() {
    for (auto& [k, e] : pictures_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : texts_) SDL_DestroyTexture(e.texture);
    pictures_.clear();  // jobs still running finish on their own and are dropped
    texts_.clear();
    bytes_ = 0;
    pending_ = 0;
    retries_ = 0;
}

void TextureCache::reportOnce(const std::string& what, const std::string& why) {
    if (reported_.insert(what).second)
        std::fprintf(stderr, "sixrooms: %s cannot be drawn: %s\n", what.c_str(), why.c_str());
}

TextureCache::PictureEntry* TextureCache::picture(const PictureKey& key) {
    auto it = pictures_.find(key);
    // The key holds the asset's address, which another asset may come to occupy; the name tells a
    // stale entry from a current one.
    if (it == pictures_.end() || it->second.name != key.asset->name) return nullptr;
    it->second.lastUsed = frame_;
    return &it->second;
}

TextureCache::PictureEntry& TextureCache::add(const PictureKey& key,
                                              std::shared_ptr<RasterPool::Job> job) {
    // Overwriting in place would leak the old texture and leave its bytes and counts in the
    // totals.
    if (auto it = pictures_.find(key); it != pictures_.end()) drop(it);
    PictureEntry e;
    e.name = key.asset->name;
    e.w = key.w;
    e.h = key.h;
    e.lastUsed = frame_;
    if (job) ++pending_;
    e.job = std::move(job);
    return pictures_[key] = std::move(e);
}

void TextureCache::finish(PictureEntry& e, Raster& r) {
    // The move also empties e.job, so a later drop does not lower pending_ a second time.
    auto job = std::move(e.job);  // keeps r alive to the end
    --pending_;
    settle(e, r);
}

void TextureCache::settle(PictureEntry& e, Raster& r) {
    e.w = r.width;
    e.h = r.height;
    if (r.status == Raster::Status::Broken) {
        broken_.insert(e.name);
        reportOnce("picture " + e.name, r.error);
        return;
    }
    // The entry stays without a texture until evict drops it; the next lookup then misses and the
    // picture can be asked for again.
    if (r.status != Raster::Status::Ready) {
        e.retry = true;
        ++retries_;
        return;
    }
    e.ink = {r.inkX0, r.inkY0, r.inkX1, r.inkY1};
    e.opaque = r.opaque;
    int iw = e.ink.x1 - e.ink.x0, ih = e.ink.y1 - e.ink.y0;
    // Nothing to paint is a final result, not a failure: the entry stays without a texture and is
    // not marked for retry.
    if (e.ink.empty()) return;
    // An opaque picture goes up without its alpha: faded, it is then blended with one alpha
    // for all of it, which the software renderer does ten times faster than blending pixel
    // by pixel (measured on 800 x 480: 0.5 ms against 4 to 6 ms).
    e.texture =
        SDL_CreateTexture(target_, e.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                          SDL_TEXTUREACCESS_STATIC, iw, ih);
    if (!e.texture) {
        e.retry = true;
        ++retries_;
        return;
    }
    // Only the inked rectangle is uploaded, but rows are still a full raster apart. With a raster
    // 200 wide and ink from x 10, y 3, reading starts at pixel 3 * 200 + 10 = 610 and steps 800
    // bytes a row.
    const std::uint32_t* inked =
        r.pixels.data() + static_cast<std::size_t>(e.ink.y0) * r.width + e.ink.x0;
    SDL_UpdateTexture(e.texture, nullptr, inked, r.width * 4);
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    e.serial = ++textureSerial_;
    // RGB888 also takes four bytes a pixel in SDL, so one formula serves both formats.
    e.bytes = static_cast<std::size_t>(iw) * static_cast<std::size_t>(ih) * 4;
    bytes_ += e.bytes;
}

TextureCache::PictureEntry* TextureCache::nearestSize(const engine::PictureAsset& asset, int w) {
    PictureEntry* best = nullptr;
    int bestGap = 0;
    // Relies on keys being ordered by asset first, which puts all sizes of one picture side by
    // side.
    for (auto it = pictures_.lower_bound(PictureKey{&asset, 0, 0});
         it != pictures_.end() && it->first.asset == &asset; ++it) {
        if (it->second.name != asset.name || !it->second.texture) continue;
        int gap = std::abs(it->first.w - w);
        // Only widths are compared, and a tie keeps the entry met first. For a width of 100,
        // entries 90 and 130 wide have gaps of 10 and 30, so the first is chosen.
        if (!best || gap < bestGap) best = &it->second, bestGap = gap;
    }
    return best;
}

void TextureCache::drop(Pictures::iterator it) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    if (it->second.job) --pending_;
    if (it->second.retry) --retries_;
    bytes_ -= it->second.bytes;
    pictures_.erase(it);
}

// The cache owns the texture from here on; the returned pointer holds until the entry is evicted
// or cleared.
const TextureCache::TextEntry* TextureCache::keepText(std::string_view line, int size,
                                                      std::uint32_t color, SDL_Texture* texture,
                                                      int w, int h) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    std::size_t b = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    bytes_ += b;
    return &(texts_[TextKey{std::string(line), size, color}] =
                 TextEntry{texture, w, h, b, frame_, ++textureSerial_});
}

void TextureCache::evict(std::size_t budget) {
    for (auto it = texts_.begin(); it != texts_.end();) {
        // A line last used in frame 10 survives frame 100 (10 + 90 is not below 100) and goes in
        // frame 101.
        if (it->second.lastUsed + kTextIdleFrames < frame_) {
            SDL_DestroyTexture(it->second.texture);
            bytes_ -= it->second.bytes;
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    if (bytes_ > budget) {
        struct Victim {
            std::uint64_t lastUsed;
            bool picture;
            const void* key;
        };
        // Entries used in this frame or still waiting for a job are not candidates, so the total
        // may stay above the budget.
        std::vector<Victim> victims;
        for (auto& [k, e] : pictures_)
            if (e.lastUsed < frame_ && !e.job) victims.push_back({e.lastUsed, true, &k});
        for (auto& [k, e] : texts_)
            if (e.lastUsed < frame_) victims.push_back({e.lastUsed, false, &k});
        std::sort(victims.begin(), victims.end(),
                  [](const Victim& x, const Victim& y) { return x.lastUsed < y.lastUsed; });
        for (const Victim& v : victims) {
            if (bytes_ <= budget) break;
            if (v.picture) {
                drop(pictures_.find(*static_cast<const PictureKey*>(v.key)));
            } else {
                auto it = texts_.find(*static_cast<const TextKey*>(v.key));
                SDL_DestroyTexture(it->second.texture);
                bytes_ -= it->second.bytes;
                texts_.erase(it);
            }
        }
    }
    for (auto it = pictures_.begin(); retries_ && it != pictures_.end();) {
        // Taken before the drop, which invalidates the iterator it erases.
        auto next = std::next(it);
        if (it->second.retry) drop(it);
        it = next;
    }
}

}  // namespace frontend
