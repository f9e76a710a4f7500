#include "frontend/svg_raster.hpp"

#include "frontend/hit_shapes.hpp"
#include "frontend/job_queue.hpp"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace frontend {

// The caller owns the returned handle and must release it with g_object_unref, as makeMask does.
RsvgHandle* parseSvg(const engine::PictureAsset& picture, std::string& error) {
    GError* e = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(picture.svg.data()), picture.svg.size(), &e);
    if (!handle) error = e ? e->message : "not an SVG document";
    if (e) g_error_free(e);
    return handle;
}

cairo_surface_t* rasteriseSvg(RsvgHandle* handle, const engine::PictureAsset& picture, int w, int h,
                              cairo_format_t format, std::string& error) {
    error.clear();
    cairo_surface_t* surface = cairo_image_surface_create(format, w, h);
    // cairo reports a failed creation through an error surface, never a null pointer, so the
    // status is checked and the surface still destroyed. `error` stays empty here.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    // Each axis has its own factor: a 200 x 100 picture on a 400 x 100 surface is scaled by 2 and
    // 1. The viewport below is in picture units, so after scaling it fills the surface. A zero
    // picture size would divide by zero; makeMask rules that out before calling.
    cairo_scale(cr, w / picture.width, h / picture.height);
    RsvgRectangle viewport{0, 0, picture.width, picture.height};
    GError* e = nullptr;
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &e);
    cairo_destroy(cr);
    if (!ok) {
        error = e ? e->message : "rendering failed";
        if (e) g_error_free(e);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Pending drawing must reach the pixels before a caller reads them directly.
    cairo_surface_flush(surface);
    return surface;
}

namespace {

std::optional<engine::AlphaMask> makeMask(const engine::PictureAsset& picture, int w, int h) {
    if (w <= 0 || h <= 0 || !(picture.width > 0 && picture.height > 0)) return std::nullopt;
    std::string error;
    RsvgHandle* handle = parseSvg(picture, error);
    if (!handle) return std::nullopt;
    cairo_surface_t* surface = rasteriseSvg(handle, picture, w, h, CAIRO_FORMAT_A8, error);
    g_object_unref(handle);
    if (!surface) return std::nullopt;
    engine::AlphaMask mask;
    mask.width = w;
    mask.height = h;
    mask.alpha.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Rows are copied one by one because cairo may pad them: at a width of 5 an A8 row takes 8
    // bytes, while the mask is packed without gaps.
    for (int y = 0; y < h; ++y)
        std::memcpy(&mask.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)],
                    data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(w));
    cairo_surface_destroy(surface);
    return mask;
}

}  // namespace

struct SvgShapes::Job {
    engine::PictureAsset picture;  // a copy: the art may go while the job runs
    int w = 0, h = 0;
    bool taken = false, finished = false;
    bool handedOut = false;  // the mask went to the engine; the entry keeps it from being remade
    std::optional<engine::AlphaMask> mask;
};

SvgShapes::SvgShapes(bool ahead) {
    if (ahead) worker_ = std::thread([this] { work(); });
}

SvgShapes::~SvgShapes() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// A running worker is part of the condition, so without one nothing is queued. The search finds
// "<text" anywhere in the source; a needless match only means the mask is made when asked for.
bool SvgShapes::madeAhead(const engine::PictureAsset& picture) const {
    return worker_.joinable() && !picture.bitmap && picture.width > 0 && picture.height > 0 &&
           picture.svg.find("<text") == std::string::npos;
}

bool SvgShapes::prepare(const engine::PictureAsset& picture) {
    if (!madeAhead(picture)) return false;
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(&picture);
    // The address alone does not identify a picture, since another may later occupy it, so the
    // name is compared too.
    if (it != jobs_.end() && it->second->picture.name == picture.name) return true;
    // Masks made and not yet asked for are kept; past this much, no more are made ahead.
    constexpr std::size_t kMaxKeptBytes = 32u << 20;
    auto job = std::make_shared<Job>();
    std::tie(job->w, job->h) = engine::HitShapes::maskSize(picture);
    std::size_t bytes = static_cast<std::size_t>(job->w) * static_cast<std::size_t>(job->h);
    // A mask takes one byte per pixel: at 800 x 480 that is 384,000 bytes, so 87 such masks fit in
    // the 33,554,432 allowed.
    if (keptBytes_ + bytes > kMaxKeptBytes) return false;
    keptBytes_ += bytes;
    job->picture.name = picture.name;
    job->picture.svg = picture.svg;
    job->picture.width = picture.width;
    job->picture.height = picture.height;
    jobs_[&picture] = job;
    queue_.push_back(std::move(job));
    wake_.notify_one();
    return true;
}

bool SvgShapes::ready(const engine::PictureAsset& picture, int w, int h) {
    if (!madeAhead(picture)) return true;
    {
        std::lock_guard lock(mutex_);
        auto it = jobs_.find(&picture);
        if (it != jobs_.end() && it->second->picture.name == picture.name && it->second->w == w &&
            it->second->h == h && !it->second->handedOut)
            return it->second->finished;
        // Handed out and since forgotten by the engine (it keeps only so many): made again.
        if (it != jobs_.end()) jobs_.erase(it);
    }
    // Not asked for yet (a close-up that opened this turn, not drawn yet): made from now on,
    // unless there is no room to keep it, and then it is made when asked.
    return !prepare(picture);
}

std::optional<engine::AlphaMask> SvgShapes::alphaMask(const engine::PictureAsset& picture, int w,
                                                      int h) {
    std::shared_ptr<Job> job;
    {
        std::unique_lock lock(mutex_);
        auto it = jobs_.find(&picture);
        if (it != jobs_.end() && it->second->handedOut) jobs_.erase(it);
        it = jobs_.find(&picture);
        if (it != jobs_.end() && it->second->picture.name == picture.name && it->second->w == w &&
            it->second->h == h) {
            job = it->second;
            // Handed out once: the engine keeps the shape. The entry stays, so that the
            // picture is not prepared again.
            if (!job->taken) {
                job->taken = true;
                queue_.erase(std::find(queue_.begin(), queue_.end(), job));
                lock.unlock();
                job->mask = makeMask(job->picture, w, h);
                lock.lock();
                job->finished = true;
            }
            finished_.wait(lock, [&] { return job->finished; });
            keptBytes_ -= static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
            job->handedOut = true;
            return std::move(job->mask);
        }
    }
    return makeMask(picture, w, h);
}

void SvgShapes::work() {
    // The mask is written before the job is marked finished, which is all a reader waits for.
    serveJobs(mutex_, wake_, finished_, queue_, stopping_, [](Job& job) {
        job.mask = makeMask(job.picture, job.w, job.h);
        // The entry stays in the map, but only its name and size are compared from now on, so the
        // source text's memory is given back.
        job.picture.svg.clear();
        job.picture.svg.shrink_to_fit();
    });
}

}  // namespace frontend
