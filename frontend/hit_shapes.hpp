#pragma once
// The hit shapes of the pictures, drawn by the same rasteriser as the screen's, so that a press
// lands where the player sees paint. Needs no window: the headless runner uses it too.
#include "engine/hit_shape.hpp"
#include "engine/library.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace frontend {

class SvgShapes : public engine::ShapeSource {
public:
    // Ahead: masks asked for with prepare() are made on a thread of its own, so that the first
    // press on a room's background (20 to 30 ms to shape) does not hold up a frame. Otherwise
    // each is made when it is first asked for, as a run on the virtual clock wants.
    explicit SvgShapes(bool ahead = false);
    ~SvgShapes() override;
    SvgShapes(const SvgShapes&) = delete;
    SvgShapes& operator=(const SvgShapes&) = delete;

    // Starts making the picture's mask, unless it is made, being made, or was handed out.
    // Pictures of pixels and documents with text (whose font machinery stays on one thread)
    // are left to be made when asked for.
    // Returns whether the mask is made or being made ahead.
    bool prepare(const engine::PictureAsset& picture);
    bool ready(const engine::PictureAsset& picture, int w, int h) override;

    // The same mask whether it was made ahead or now; waits for one being made.
    std::optional<engine::AlphaMask> alphaMask(const engine::PictureAsset& picture, int w,
                                               int h) override;

    struct Job;

private:
    bool madeAhead(const engine::PictureAsset& picture) const;
    void work();

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    // By picture; the name guards against a freed picture's address being reused.
    std::map<const engine::PictureAsset*, std::shared_ptr<Job>> jobs_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::size_t keptBytes_ = 0;  // of the masks made ahead and not handed out yet
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace frontend
