// The art's library.json, read from a folder that holds the real clip files and pictures: it
// loads (and then plays) or is refused with an ArtError, never anything else.
#include "fuzz/common.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        auto f = fuzz::scratch() / "art";
        std::filesystem::create_directories(f);
        fuzz::linkArt(f, "pictures");
        fuzz::linkArt(f, "clips");
        return f;
    }();
    fuzz::write(folder / "library.json", reinterpret_cast<const char*>(data), size);
    fuzz::loadAndPlay(folder);
    return 0;
}
