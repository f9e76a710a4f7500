#pragma once
// font2, the game's one face (a bold sans), embedded in the binary by font_data.S.
#include <SDL_ttf.h>

#include <cstddef>
#include <span>

namespace frontend {

// The bytes of the embedded font file.
std::span<const unsigned char> embeddedFont();

// Opens font2 at a pixel size. Needs TTF_Init; returns null (with TTF_GetError set) on failure.
TTF_Font* openEmbeddedFont(int pixelSize);

}  // namespace frontend
