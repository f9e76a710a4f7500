#include "web/svg_raster.hpp"

#include <emscripten.h>

// clang-format off
// A picture's state: 0 waiting its turn, 1 decoding, 2 ready, 3 broken. Decoding an SVG image
// takes the page's main thread for several milliseconds, so only a few decode at once, between
// frames, and a picture that is being drawn goes first.
EM_JS(void, sixrooms_prepare_picture, (const char* name, const char* svg, int length), {
    let pics = Module.sixroomsPictures;
    if (!pics) {
        // stats: what decoding and drawing cost, for the page's figures.
        pics = Module.sixroomsPictures = {byName: new Map(), queue: [], decoding: 0,
            stats: {decoded: 0, decodeMs: 0, decodeMaxMs: 0, rasterised: 0, rasterMs: 0,
                    rasterMaxMs: 0, rasterPixels: 0}};
        pics.start = (entry) => {
            if (entry.state !== 0) return;
            entry.state = 1;
            ++pics.decoding;
            const url = URL.createObjectURL(new Blob(
                [HEAPU8.slice(entry.svg, entry.svg + entry.length)], {type: "image/svg+xml"}));
            entry.image = new Image();
            const began = performance.now();
            const done = (state) => {
                const ms = performance.now() - began;
                pics.stats.decoded++;
                pics.stats.decodeMs += ms;
                pics.stats.decodeMaxMs = Math.max(pics.stats.decodeMaxMs, ms);
                entry.state = state;
                URL.revokeObjectURL(url);
                --pics.decoding;
                pics.pump();
            };
            entry.image.onload = () => done(2);
            entry.image.onerror = () => done(3);
            entry.image.src = url;
        };
        pics.pump = () => {
            while (pics.decoding < 2 && pics.queue.length) pics.start(pics.queue.shift());
        };
    }
    const key = UTF8ToString(name);
    if (pics.byName.has(key)) return;
    const entry = {image: null, state: 0, svg: svg, length: length};
    pics.byName.set(key, entry);
    if (pics.queue.push(entry) === 1) setTimeout(pics.pump, 0);
});

EM_JS(int, sixrooms_rasterise_picture, (const char* name, int width, int height, unsigned char* out), {
    const pics = Module.sixroomsPictures;
    const entry = pics && pics.byName.get(UTF8ToString(name));
    if (!entry) return 1;
    if (entry.state === 0) pics.start(entry);
    if (entry.state === 1) return 1;
    if (entry.state === 3) return 2;
    const began = performance.now();
    // One canvas for every picture: kept on the processor, as it is read back at once.
    let canvas = Module.sixroomsRasterCanvas;
    if (!canvas) {
        canvas = Module.sixroomsRasterCanvas = document.createElement("canvas");
        Module.sixroomsRasterContext = canvas.getContext("2d", {willReadFrequently: true});
    }
    if (canvas.width < width) canvas.width = width;
    if (canvas.height < height) canvas.height = height;
    const context = Module.sixroomsRasterContext;
    context.clearRect(0, 0, width, height);
    // Stretched to the box in each direction on its own, as the stage is.
    context.drawImage(entry.image, 0, 0, width, height);
    HEAPU8.set(context.getImageData(0, 0, width, height).data, out);
    const ms = performance.now() - began;
    pics.stats.rasterised++;
    pics.stats.rasterMs += ms;
    pics.stats.rasterMaxMs = Math.max(pics.stats.rasterMaxMs, ms);
    pics.stats.rasterPixels += width * height;
    return 0;
});
// clang-format on

namespace web {

void preparePicture(const std::string& name, const std::string& svg) {
    sixrooms_prepare_picture(name.c_str(), svg.data(), static_cast<int>(svg.size()));
}

Raster rasterisePicture(const std::string& name, const std::string& svg, int width, int height,
                        std::vector<unsigned char>& rgba, std::string& error) {
    preparePicture(name, svg);
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    switch (sixrooms_rasterise_picture(name.c_str(), width, height, rgba.data())) {
        case 0:
            return Raster::Ready;
        case 1:
            return Raster::Waiting;
        default:
            error = "the browser cannot read it as an SVG document";
            return Raster::Failed;
    }
}

}  // namespace web
