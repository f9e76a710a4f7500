#pragma once
// The loop of a worker thread serving a queue of jobs: it sleeps until a job is queued or the
// owner stops, marks the job it takes as taken (an owner may still do a job itself while it is
// queued), runs it without the lock, and marks it finished for whoever waits on it. `Job` has
// `taken` and `finished`, both guarded by `mutex`.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace frontend {

template <class Job, class Run>
void serveJobs(std::mutex& mutex, std::condition_variable& wake, std::condition_variable& finished,
               std::deque<std::shared_ptr<Job>>& queue, const bool& stopping, Run run) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || !queue.empty(); });
        if (stopping) return;
        std::shared_ptr<Job> job = std::move(queue.front());
        queue.pop_front();
        job->taken = true;
        lock.unlock();
        run(*job);
        lock.lock();
        job->finished = true;
        finished.notify_all();
    }
}

}  // namespace frontend
