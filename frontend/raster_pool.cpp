/*
 * Turns pictures into pixel buffers, either on worker threads or on the thread that asks for them.
 * A job made by submit goes into the queue unless it is bound to the waiting thread; wait takes
 * over a job nobody has started, or sleeps until its worker is done. The queue and the jobs'
 * progress flags are shared under one mutex, while the rasterising itself runs outside it.
 */
#include "frontend/raster_pool.hpp"

#include "frontend/job_queue.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace frontend {

struct RasterPool::Job {
    engine::PictureAsset picture;  // a copy: the art may go while the job runs
    bool premultiplied, here;
    bool taken = false;  // a thread is running it (under the pool's mutex)
    // Set under the mutex; the result is read only once this is true.
    bool finished = false;
    Raster result;
};

namespace {

// Divides colour by alpha, rounding to nearest: alpha 128 with channel 64 gives (64 * 255 + 64) /
// 128 = 128. The cap keeps a channel larger than its alpha from spilling into the next one.
void unpremultiply(std::uint32_t* row, int count) {
    for (int x = 0; x < count; ++x) {
        std::uint32_t p = row[x];
        std::uint32_t a = p >> 24;
        if (a == 0 || a == 255) continue;
        auto un = [a](std::uint32_t c) {
            return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
        };
        row[x] =
            (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
    }
}

// Finds the inked part and whether it is opaque; premultiplied or not, alpha is the top byte.
void measureInk(Raster& r) {
    // The bounds start inside out, so a picture without ink returns below with its ink rectangle
    // untouched.
    int x0 = r.width, y0 = r.height, x1 = 0, y1 = 0;
    for (int y = 0; y < r.height; ++y) {
        const std::uint32_t* row = r.pixels.data() + static_cast<std::size_t>(y) * r.width;
        int first = -1, last = -1;
        for (int x = 0; x < r.width; ++x) {
            if ((row[x] >> 24) == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (x1 <= x0 || y1 <= y0) return;
    r.inkX0 = x0, r.inkY0 = y0, r.inkX1 = x1, r.inkY1 = y1;
    r.opaque = true;
    // One see-through pixel inside the rectangle is enough to make it not opaque.
    for (int y = y0; y < y1 && r.opaque; ++y) {
        const std::uint32_t* row = r.pixels.data() + static_cast<std::size_t>(y) * r.width;
        r.opaque = std::all_of(row + x0, row + x1, [](std::uint32_t p) { return p >> 24 == 255; });
    }
}

}  // namespace

RasterPool::RasterPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

void RasterPool::setUpFonts() {
    // Once a process: the set-up is the process's, and workers never draw text later.
    static std::atomic<bool> fontsSetUp{false};
    // The worker check comes first, so a pool without workers does not use up the process's one
    // set-up.
    if (!workers_.empty() && !fontsSetUp.exchange(true))
        if (const engine::PictureAsset* text = fontSetUpPicture())
            submit(*text, static_cast<int>(text->width), static_cast<int>(text->height), true,
                   false);
}

RasterPool::~RasterPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The threads use the members, so they must end before those are destroyed.
    for (auto& t : workers_) t.join();
}

std::shared_ptr<RasterPool::Job> RasterPool::submit(const engine::PictureAsset& picture, int width,
                                                    int height, bool premultiplied, bool here) {
    auto job = std::make_shared<Job>();
    job->picture.name = picture.name;
    job->picture.svg = picture.svg;
    job->picture.width = picture.width;
    job->picture.height = picture.height;
    job->premultiplied = premultiplied;
    // Without workers nobody would take the job from the queue.
    job->here = here || workers_.empty();
    job->result.width = width;
    job->result.height = height;
    if (!job->here) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(job);
        }
        wake_.notify_one();
    }
    return job;
}

bool RasterPool::done(const Job& job) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return job.finished;
}

Raster& RasterPool::wait(Job& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!job.taken) {
        job.taken = true;
        auto it = std::find_if(queue_.begin(), queue_.end(),
                               [&](const auto& j) { return j.get() == &job; });
        // A job bound to the waiting thread was never queued, so it may not be found.
        if (it != queue_.end()) queue_.erase(it);
        // Rasterising is slow: holding the mutex would stall the workers and done.
        lock.unlock();
        run(job);
        lock.lock();
        job.finished = true;
    }
    finished_.wait(lock, [&] { return job.finished; });
    return job.result;
}

Raster* RasterPool::waitUntil(Job& job, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (job.here) {
        // The deadline does not apply here, as no worker will finish this job. wait locks the
        // mutex itself, so it is released first.
        lock.unlock();
        return &wait(job);
    }
    // A deadline already past just polls; after null the job can still be waited for.
    return finished_.wait_until(lock, deadline, [&] { return job.finished; }) ? &job.result
                                                                              : nullptr;
}

void RasterPool::work() {
    serveJobs(mutex_, wake_, finished_, queue_, stopping_, [this](Job& job) { run(job); });
}

void settleRaster(Raster& r, bool premultiplied) {
    // Measured first because only the inked part is converted; alpha stays as it is, so the opaque
    // flag still holds.
    measureInk(r);
    if (!premultiplied)
        for (int y = r.inkY0; y < r.inkY1; ++y)
            unpremultiply(r.pixels.data() + static_cast<std::size_t>(y) * r.width + r.inkX0,
                          r.inkX1 - r.inkX0);
    r.status = Raster::Status::Ready;
}

void RasterPool::run(Job& job) {
    rasterise(job.picture, job.premultiplied, job.result);
}

}  // namespace frontend
