#pragma once
// Text measured without drawing it, in the game's embedded font.
#include <map>
#include <string>

struct _TTF_Font;  // SDL_ttf's font, kept out of the users' includes

namespace frontend {

// font2's measures at any size, for laying text out without drawing it (the art check). Starts
// SDL_ttf itself; `ready()` is false when it could not.
class FontMeasure {
public:
    FontMeasure();
    ~FontMeasure();
    FontMeasure(const FontMeasure&) = delete;
    FontMeasure& operator=(const FontMeasure&) = delete;
    bool ready() const { return ready_; }
    double width(const std::string& line, int size);
    double lineSkip(int size);
    double height(int size);
    bool hasGlyph(char32_t c);

private:
    _TTF_Font* at(int size);
    bool ready_ = false;
    std::map<int, _TTF_Font*> fonts_;
};

}  // namespace frontend
