// The page's rasteriser for the renderer's pictures: the browser draws each document.
#include "frontend/raster_pool.hpp"
#include "web/svg_raster.hpp"

namespace frontend {

void rasterise(const engine::PictureAsset& picture, bool, Raster& r) {
    // The browser draws it, straight alpha already.
    std::vector<unsigned char> rgba;
    switch (web::rasterisePicture(picture.name, picture.svg, r.width, r.height, rgba, r.error)) {
        case web::Raster::Waiting:
            r.status = Raster::Status::Later;
            return;
        case web::Raster::Failed:
            r.status = Raster::Status::Broken;
            return;
        case web::Raster::Ready:
            break;
    }
    r.pixels.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (std::size_t i = 0; i < r.pixels.size(); ++i) {
        const unsigned char* p = &rgba[i * 4];
        r.pixels[i] =
            std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
    settleRaster(r, true);
}

// The browser's fonts need no setting up by the program.
const engine::PictureAsset* fontSetUpPicture() {
    return nullptr;
}

}  // namespace frontend
