/*
 * Checks how jobs pass from worker threads to the loop that drains the queue, and how machine
 * names become processor families. Posting stores a job and wakes the loop if the queue was empty;
 * draining runs the stored jobs on the calling thread and returns their number.
 */
#include "frontend/architecture.hpp"
#include "frontend/main_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using frontend::MainQueue;

// --- Handing work from workers to the main loop -------------------------------------------------

TEST(MainQueue, RunsJobsInOrderAndLeavesJobsPostedWhileDrainingForTheNextDrain) {
    MainQueue queue;
    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.post([&] {
        ran.push_back(2);
        // This post comes from inside a drain, so it must not block on it. The first drain runs 1,
        // 2 and 3 and returns 3; job 4 waits for the second, so jobs that repost themselves cannot
        // keep a drain going forever.
        queue.post([&] { ran.push_back(4); });
    });
    queue.post([&] { ran.push_back(3); });
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue.empty());
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainQueue, JobsFromManyThreadsAllArriveInEachThreadsOrderWithOneWakeUpPerEmptyQueue) {
    std::atomic<int> wakes{0};
    MainQueue queue([&] { ++wakes; });
    constexpr int kThreads = 4, kJobs = 2000;
    // Jobs write here only while this thread drains, so no lock is needed.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kJobs; ++i) queue.post([&seen, t, i] { seen[t].push_back(i); });
        });
    for (auto& p : posters) p.join();
    // Nothing has been drained yet, so 8000 posts make one wake-up.
    EXPECT_EQ(wakes, 1) << "the loop needs waking only when the queue turns non-empty";
    EXPECT_EQ(queue.drain(), static_cast<std::size_t>(kThreads * kJobs));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kJobs));
        for (int i = 0; i < kJobs; ++i) ASSERT_EQ(seen[t][i], i);
    }
    // The drain emptied the queue, so this post wakes again.
    queue.post([] {});
    EXPECT_EQ(wakes, 2);
}

// --- What the platform reports ------------------------------------------------------------------

TEST(Architecture, MachineNamesMapToTheFamilyTheGameExpects) {
    // Unknown names pass through unchanged, even "ia64" and "i86pc", which resemble known ones.
    const struct {
        const char* machine;
        const char* family;
    } cases[] = {
        {"aarch64", "ARM"},     {"aarch64_be", "ARM"}, {"armv7l", "ARM"},  {"armv6l", "ARM"},
        {"arm64", "ARM"},       {"i386", "x86"},       {"i686", "x86"},    {"x86_64", "x64"},
        {"riscv64", "riscv64"}, {"ia64", "ia64"},      {"i86pc", "i86pc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frontend::architectureOfMachine(c.machine), c.family) << c.machine;
    EXPECT_FALSE(frontend::processorArchitecture().empty());
}
