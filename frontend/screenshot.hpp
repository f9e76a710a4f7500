#pragma once
// Pictures of the stage drawn in memory: no window and no video driver needed, so the headless
// runner can take screenshots on any machine.
#include "engine/stage.hpp"
#include "frontend/renderer.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Renderer;

namespace frontend {

// Pixels as 0xAARRGGBB, row after row from the top-left.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// A software renderer on a surface in memory. Keeping one for many pictures keeps its
// rasterised pictures too.
class OffscreenCanvas {
public:
    OffscreenCanvas(int width, int height, RendererOptions options = {});
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // Empty when the canvas is ready; otherwise why it could not be made.
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Draws the stage stretched over the canvas; see Renderer::draw.
    bool draw(const engine::Stage& stage);
    Image image() const;
    // Writes the canvas as an opaque PNG; returns an error message, empty on success.
    std::string savePng(const std::string& path) const;
    Renderer* renderer() const { return renderer_.get(); }

private:
    int width_, height_;
    std::string error_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

// Draws the stage at width x height pixels (0: the stage's own size) and writes a PNG.
// Returns an error message, empty on success.
std::string saveScreenshot(const engine::Stage& stage, const std::string& pngPath, int width = 0,
                           int height = 0);

// Reads a PNG into 0xAARRGGBB pixels (not premultiplied). Returns an error message, empty on
// success.
std::string loadPng(const std::string& path, Image& out);

}  // namespace frontend
