#pragma once
// Pictures rasterised on worker threads, so that the pictures a frame needs are made side by
// side, and pictures hidden this frame (behind a fade) are made while frames go on. Only the
// pixels are made here: textures are made by the thread that draws.
#include "engine/library.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace frontend {

// A picture's pixels (0xAARRGGBB rows of width * 4 bytes) and the part of them with any ink.
struct Raster {
    // Later: not this time (out of memory for this size; in the page, still being decoded).
    enum class Status { Pending, Ready, Broken, Later } status = Status::Pending;
    std::string error;  // why it is Broken
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;  // half-open; empty when nothing shows
    bool opaque = false;                             // every inked pixel covers completely
};

// Finds the inked part of premultiplied pixels and un-premultiplies it unless `premultiplied`.
void settleRaster(Raster& r, bool premultiplied);

// The rasteriser the build was made with (the desktop's SVG library, or the page's browser):
// draws the picture's document at r.width x r.height into `r` and settles it.
void rasterise(const engine::PictureAsset& picture, bool premultiplied, Raster& r);
// A small document whose first rasterising sets up the fonts of documents with text; null
// when the rasteriser has nothing to set up.
const engine::PictureAsset* fontSetUpPicture();

class RasterPool {
public:
    struct Job;
    // threads: the workers; 0 makes every picture on the thread that waits for it.
    explicit RasterPool(unsigned threads);
    ~RasterPool();
    RasterPool(const RasterPool&) = delete;
    RasterPool& operator=(const RasterPool&) = delete;

    // Rasterises the picture's SVG document at width x height pixels, un-premultiplied unless
    // `premultiplied`. `here`: only on the waiting thread (documents with text, whose font
    // machinery is not to be shared between threads).
    std::shared_ptr<Job> submit(const engine::PictureAsset& picture, int width, int height,
                                bool premultiplied, bool here);
    // The first document with text in the process sets up the rasteriser's fonts: 10 ms and
    // more, in whatever frame first shows one. Called once the first frame is up, a worker
    // pays for it then; the thread that draws text later pays only for its own few
    // milliseconds.
    void setUpFonts();
    bool done(const Job& job) const;
    // The job's result; runs the job on this thread if no worker has taken it yet.
    Raster& wait(Job& job);
    // The job's result if a worker finishes it by the deadline; null otherwise.
    Raster* waitUntil(Job& job, std::chrono::steady_clock::time_point deadline);
    unsigned workers() const { return static_cast<unsigned>(workers_.size()); }

private:
    void work();
    void run(Job& job);

    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

}  // namespace frontend
