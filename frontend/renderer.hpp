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
#include <vector>

struct SDL_Renderer;

namespace frontend {

struct RendererOptions {
    // Textures not used by the frame being drawn are dropped, least recently drawn first,
    // above this size or above `cacheScreens` outputs' worth of pixels, whichever is less.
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
    // Where the output keeps its pixels between draws (the software renderer's), a draw
    // repaints only the places where the frame differs from the last one. Off, every draw
    // repaints everything (to time whole draws, or to check the places against).
    bool redrawChangesOnly = true;
    // While a screen is shown and the workers are free, rasterise what its clips show in
    // their other frames (a close-up about to be opened), as long as the cache is a quarter
    // empty.
    bool warmUp = true;
    // A picture changing size from frame to frame is drawn, without waiting, from textures
    // made at a few steps of size; off, every frame's size is made (within the budget).
    bool resizeInSteps = true;
    // The cache's budget in outputs' worth of pixels: a screen, a close-up over it, the next
    // room foreseen, what they show in their other frames, and their text.
    double cacheScreens = 8;
};

// A place on the output, in its pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct RenderStats {
    std::size_t pictureTextures = 0;  // in the cache now
    std::size_t textTextures = 0;
    std::size_t cacheBytes = 0;
    std::uint64_t rasterised = 0;         // pictures rasterised since the renderer was made
    std::uint64_t textsRendered = 0;      // text lines rendered since the renderer was made
    std::size_t drawnLastFrame = 0;       // pictures and text lines the last frame is made of
    std::int64_t repaintedLastFrame = 0;  // pixels the last draw repainted (places may overlap)
    bool warming = false;  // pictures of the screen's other frames still to make (warmUp)
};

class Renderer {
public:
    // Does not own the SDL renderer, which must outlive this object.
    explicit Renderer(SDL_Renderer* target, RendererOptions options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the stage's tree over the whole output (no present): repaints the places where it
    // differs from the last draw, or all of it (see RendererOptions). Returns false
    // when some pictures were drawn from a texture of the wrong size to keep this frame short:
    // draw again soon to make them sharp.
    bool draw(const engine::Stage& stage);

    // Forgets every texture (after the renderer lost them, on a device reset).
    void clearCache();

    // The output's pixels were lost or never shown (a window uncovered or resized): the next
    // draw repaints everything.
    void invalidate();
    // The places the last draw repainted, in output pixels: none when nothing changed.
    const std::vector<PixelRect>& repainted() const;

    // True when pictures are blended as premultiplied pixels (the GL renderers); false when
    // they are un-premultiplied on upload (the software renderer).
    bool premultiplied() const;

    const RenderStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
