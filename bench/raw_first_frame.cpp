// A bare SDL2 program that opens the same window as the game, rasterises the pictures of one
// screen with librsvg and draws them at the given places: the yardstick for the game's start-up
// time and memory. It reads lines of "SVG-FILE SVG-W SVG-H X Y W H ALPHA" (pixels; alpha 0..255)
// from the list file, draws them in order, presents, prints "first frame N ms" and exits.
//
//     raw_first_frame LIST
#include "bench/raw_sdl.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const auto kProcessStart = std::chrono::steady_clock::now();

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: raw_first_frame LIST [LINGER-MS]\n");
        return 2;
    }
    int linger = argc == 3 ? std::atoi(argv[2]) : 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "raw_first_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("raw", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          800, 480, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) {
        std::fprintf(stderr, "raw_first_frame: %s\n", SDL_GetError());
        return 1;
    }
    std::ifstream list(argv[1]);
    std::vector<raw::Sprite> sprites;
    std::string file;
    double svgW = 0, svgH = 0;
    int x, y, w, h, alpha;
    while (list >> file >> svgW >> svgH >> x >> y >> w >> h >> alpha) {
        std::ifstream in(file, std::ios::binary);
        std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SDL_Texture* tex = raw::rasterise(r, svg, svgW, svgH, w, h);
        if (!tex) {
            std::fprintf(stderr, "raw_first_frame: cannot draw %s\n", file.c_str());
            return 1;
        }
        sprites.push_back({tex, {x, y, w, h}, static_cast<Uint8>(alpha)});
    }
    raw::drawFrame(r, sprites);
    SDL_RenderPresent(r);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart)
            .count();
    std::printf("first frame %.1f ms (%zu pictures)\n", ms, sprites.size());
    std::fflush(stdout);
    // Kept up a moment, as a program showing its title would be, so that its memory can be
    // read from outside.
    if (linger > 0) SDL_Delay(static_cast<Uint32>(linger));
    for (auto& s : sprites) SDL_DestroyTexture(s.texture);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
