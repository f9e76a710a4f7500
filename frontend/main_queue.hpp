#pragma once
// Workers (the network watch, picture downloads) never call into the game: they post a job
// here, and the main loop runs the jobs on the game's one thread.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace frontend {

class MainQueue {
public:
    using Job = std::function<void()>;

    // wake is called on the posting thread whenever the queue turns non-empty, so a main loop
    // that sleeps until the next event can be woken (the window pushes an SDL user event).
    explicit MainQueue(std::function<void()> wake = {});
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // Safe from any thread.
    void post(Job job);

    // Main thread only. Runs, in order, every job posted before the call; jobs those jobs post
    // wait for the next drain, so a job that re-posts itself cannot stall the loop.
    // Returns how many jobs ran.
    std::size_t drain();

    bool empty() const;

private:
    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
};

}  // namespace frontend
