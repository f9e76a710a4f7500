#include "frontend/main_queue.hpp"

#include <utility>

namespace frontend {

MainQueue::MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

void MainQueue::post(Job job) {
    if (!job) return;
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = jobs_.empty();
        jobs_.push_back(std::move(job));
    }
    // Outside the lock: the wake-up may itself take locks (SDL's event queue).
    if (wasEmpty && wake_) wake_();
}

std::size_t MainQueue::drain() {
    std::unique_lock lock(mutex_);
    // Most turns find nothing; a deque allocates as soon as it is made, so none is made then.
    if (jobs_.empty()) return 0;
    std::deque<Job> batch;
    batch.swap(jobs_);
    lock.unlock();
    for (auto& job : batch) job();
    return batch.size();
}

bool MainQueue::empty() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty();
}

}  // namespace frontend
