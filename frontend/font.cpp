/*
 * Opens the font linked into the program straight from its bytes in memory and measures text with
 * it through SDL_ttf. Each measure asks `at` for the font of its size, which is opened once and
 * kept until the measurer goes; without a font the measures come out as 0 or false.
 */
#include "frontend/font.hpp"

#include "frontend/font_measure.hpp"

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

FontMeasure::FontMeasure() : ready_(TTF_Init() == 0) {}

FontMeasure::~FontMeasure() {
    // Fonts must be closed before TTF_Quit ends the library they belong to.
    for (auto& [size, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ready_) TTF_Quit();
}

TTF_Font* FontMeasure::at(int size) {
    auto it = fonts_.find(size);
    // A failed open is kept as null too, so that size is not tried again.
    if (it == fonts_.end())
        it = fonts_.emplace(size, ready_ ? openEmbeddedFont(size) : nullptr).first;
    return it->second;
}

double FontMeasure::width(const std::string& line, int size) {
    int w = 0, h = 0;
    TTF_Font* f = at(size);
    if (!f || line.empty() || TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

double FontMeasure::lineSkip(int size) {
    TTF_Font* f = at(size);
    return f ? TTF_FontLineSkip(f) : 0;
}

double FontMeasure::height(int size) {
    TTF_Font* f = at(size);
    return f ? TTF_FontHeight(f) : 0;
}

bool FontMeasure::hasGlyph(char32_t c) {
    // Which glyphs the face has does not depend on the size, so one size answers for all.
    TTF_Font* f = at(20);
    return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)) != 0;
}

}  // namespace frontend
