// A picture file as a slide show or a house advert brings it, read and decoded by the game's own
// file loader: a picture no larger than the loader's limit on a side, or a message naming the
// file. The pixels of a size the file only declares are never allocated (scripts/fuzz.sh runs
// this target with a limit on any one allocation).
#include "engine/scheduler.hpp"
#include "frontend/picture_loader.hpp"
#include "fuzz/common.hpp"

#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = (fuzz::scratch() / "picture").string();
    fuzz::write(file, reinterpret_cast<const char*>(data), size);
    engine::Scheduler scheduler(30);
    const frontend::CurlPictureLoader::Limits limits;
    frontend::FilePictureLoader loader(scheduler, limits);
    std::optional<engine::LoadedPicture> got;
    loader.load(file, [&](const engine::LoadedPicture& r) { got = r; });
    scheduler.advanceBy(0);
    if (!got) fuzz::broken("a load that never reported");
    if (const auto& b = got->bitmap) {
        if (b->width() < 1 || b->height() < 1 || b->width() > limits.maxPictureSide ||
            b->height() > limits.maxPictureSide)
            fuzz::broken("a picture decoded at " + std::to_string(b->width()) + " x " +
                         std::to_string(b->height()));
        if (!got->error.empty()) fuzz::broken("a picture with an error: " + got->error);
    } else if (got->error.find(file) == std::string::npos) {
        fuzz::broken("a file refused without a message naming it: " + got->error);
    }
    return 0;
}
