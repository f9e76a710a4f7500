#include "frontend/font.hpp"

extern "C" {
extern const unsigned char sixrooms_font_start[];
extern const unsigned char sixrooms_font_end[];
}

namespace frontend {

std::span<const unsigned char> embeddedFont() {
    return {sixrooms_font_start, static_cast<std::size_t>(sixrooms_font_end - sixrooms_font_start)};
}

TTF_Font* openEmbeddedFont(int pixelSize) {
    auto bytes = embeddedFont();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    // TrueType sizes are in points at 72 dpi, which makes a point one pixel.
    return TTF_OpenFontRW(rw, 1, pixelSize);
}

}  // namespace frontend
