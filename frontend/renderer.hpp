#pragma once
// Draws the engine's display tree into an SDL renderer, the stage stretched over the whole
// output (both directions, no aspect kept, anchored top-left).
//
// Pictures are SVG, or pixels made by the game: each is rasterised (or resampled) at the pixel
// size it is drawn at, once, and kept as a texture until the cache needs the room. Text is drawn
// with the embedded font at its on-screen pixel size, so both stay sharp at any window size.
#include "engine/stage.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct SDL_Renderer;

namespace frontend {

struct RendererOptions {
    // Textures not used by the frame being drawn are dropped, oldest first, above this size.
    std::size_t cacheBytes = 96u << 20;
    // Rasterising stops after this long in one frame when a picture can be drawn, blurred,
    // from a texture of another size instead (a window being resized, a picture growing in a
    // tween); later frames catch up.
    double rasterBudgetMs = 4;
    // Threads that rasterise beside the drawing one; -1: one fewer than the processor's cores,
    // four at most. With none, pictures are made as frames need them, and once the budget is
    // spent a frame makes no more than one.
    int rasterWorkers = -1;
    // Called with each document picture the first time one of its sizes is rasterised (the
    // window has its hit shape made ahead then).
    std::function<void(const engine::PictureAsset&)> pictureMade;
};

struct RenderStats {
    std::size_t pictureTextures = 0;  // in the cache now
    std::size_t textTextures = 0;
    std::size_t cacheBytes = 0;
    std::uint64_t rasterised = 0;     // pictures rasterised since the renderer was made
    std::uint64_t textsRendered = 0;  // text lines rendered since the renderer was made
    std::size_t drawnLastFrame = 0;   // pictures and text lines copied in the last draw
};

class Renderer {
public:
    // Does not own the SDL renderer, which must outlive this object.
    explicit Renderer(SDL_Renderer* target, RendererOptions options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output and draws the stage's tree over all of it (no present). Returns false
    // when some pictures were drawn from a texture of the wrong size to keep this frame short:
    // draw again soon to make them sharp.
    bool draw(const engine::Stage& stage);

    // Forgets every texture (after the renderer lost them, on a device reset).
    void clearCache();

    // True when pictures are blended as premultiplied pixels (the GL renderers); false when
    // they are un-premultiplied on upload (the software renderer).
    bool premultiplied() const;

    const RenderStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
