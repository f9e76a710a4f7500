#pragma once
// Loads the bytes of a picture from a file or the web on a worker thread, decodes them there
// when they are a picture, and hands the result to the main loop.
#include "engine/platform.hpp"
#include "engine/scheduler.hpp"
#include "frontend/main_queue.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace frontend {

class CurlPictureLoader : public engine::PictureLoader {
public:
    struct Limits {
        std::size_t maxBytes = 16 * 1024 * 1024;
        long timeoutMs = 20000;     // for one whole download, connection included
        int maxPictureSide = 2048;  // larger pictures are decoded smaller, keeping their shape
    };

    // Results are posted on `queue`, which must outlive this object.
    // `library`: the download library, opened on the first web address; until then, and when
    // it cannot be opened, nothing of it is loaded (a web address then fails with a message).
    explicit CurlPictureLoader(MainQueue& queue) : CurlPictureLoader(queue, Limits{}) {}
    CurlPictureLoader(MainQueue& queue, Limits limits, std::string library = "libcurl.so.4");
    // Stops at once: a download under way is cut off, and loads not yet finished never report.
    ~CurlPictureLoader() override;
    CurlPictureLoader(const CurlPictureLoader&) = delete;
    CurlPictureLoader& operator=(const CurlPictureLoader&) = delete;

    // A path, a file:// address or an http:// or https:// address. Loads run one after another.
    void load(const std::string& address,
              std::function<void(const engine::LoadedPicture&)> done) override;

    // While held, loads wait: the window holds them until its first frame is up, so that an
    // advert's picture asked for at the start does not take a core from it.
    void hold(bool held);

private:
    struct Job {
        std::string address;
        std::function<void(const engine::LoadedPicture&)> done;
    };
    void work();

    MainQueue& queue_;
    Limits limits_;
    std::string library_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool held_ = false;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

// For headless runs on the virtual clock: loads files (never the web, whose timing no script
// could rely on) at once, and hands each result over as the clock's next event, as the main
// loop would.
class FilePictureLoader : public engine::PictureLoader {
public:
    explicit FilePictureLoader(engine::Scheduler& scheduler, CurlPictureLoader::Limits limits = {})
        : scheduler_(scheduler), limits_(limits) {}
    void load(const std::string& address,
              std::function<void(const engine::LoadedPicture&)> done) override;

private:
    engine::Scheduler& scheduler_;
    CurlPictureLoader::Limits limits_;
};

}  // namespace frontend
