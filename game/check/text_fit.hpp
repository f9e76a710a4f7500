#pragma once
// Whether every text of every language fits where it shows, laid out as the renderer lays it
// out (engine/text_layout), and whether the game's font draws every character of it:
// - a wrapping field whose lines stand taller than its box, or hold a word wider than it;
// - a shrinking field that would draw its text under the smallest readable size: 60% of the
//   art's size, and never under 11 px;
// - the texts the game composes (captions, the hint line, the rating prompt) in the fields
//   that show them, with their longest fillings;
// - a character of a catalogue that the font has no glyph for.
#include "engine/catalogue.hpp"
#include "engine/library.hpp"

#include <functional>
#include <string>
#include <vector>

namespace game {

// The font's measures, from whatever draws the text (SDL_ttf with the embedded face).
struct TextMetrics {
    std::function<double(const std::string& line, int size)> width;
    std::function<double(int size)> lineSkip;  // from one line's top to the next one's
    std::function<double(int size)> height;    // one line's
    std::function<bool(char32_t)> hasGlyph;
};

// The smallest size a shrinking field of art size `size` may draw at.
int smallestReadable(double size);

struct Language {
    std::string code;                                    // "en", "de"
    std::shared_ptr<const engine::Catalogue> catalogue;  // null for English, the art's own
};

// Every text that does not fit or cannot be drawn, one line each naming the language, the
// entry (its context) and the field.
std::vector<std::string> checkTextFit(const engine::Library& art,
                                      const std::vector<Language>& languages,
                                      const TextMetrics& metrics);

}  // namespace game
