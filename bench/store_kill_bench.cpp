// 1,000 SIGKILLs at random points of a child flushing the save record over and over. After each
// kill the record on disk must be the last flush that returned, or the one under way when the
// kill fell; anything else is counted:
//   torn    the file is not one whole record (or a record was set aside as corrupt)
//   lost    the file is missing, or older than a flush that had returned
//   future  the file is newer than the flush under way
// Usage: store_kill_bench [KILLS] [FOLDER]  (default 1000, in /dev/shm where it exists; give a
// folder on a disk to measure the syncs too). Exits 1 when anything was counted.
#include "tests/frontend/store_kill.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 1000;
    fs::path base = argc > 2 ? fs::path(argv[2])
                    : fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0
                        ? "/dev/shm"
                        : fs::temp_directory_path();
    std::string pattern = (base / "sixrooms-kill-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path dir = pattern, file = dir / "quorblind.json";
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 8000);

    long lastReturned = 0;  // the newest flush that returned, over every child
    int torn = 0, lost = 0, future = 0, exact = 0, underWay = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kills; ++i) {
        int ready[2], report[2];
        if (::pipe(ready) != 0 || ::pipe2(report, O_NONBLOCK) != 0) return 2;
        pid_t child = ::fork();
        if (child < 0) return 2;
        if (child == 0) {
            ::close(ready[0]);
            ::close(report[0]);
            storekill::flushForever(dir, ready[1], report[1]);
        }
        ::close(ready[1]);
        ::close(report[1]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) {
            std::fprintf(stderr, "the flushing child did not start\n");
            return 2;
        }
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            std::fprintf(stderr, "the flushing child ended by itself, status %d\n", status);
            return 2;
        }
        // Every counter whose flush returned before the kill; a partial counter cannot be
        // written (8 bytes are below the pipe's atomic size).
        long counter = 0;
        while (::read(report[0], &counter, sizeof counter) == sizeof counter)
            lastReturned = std::max(lastReturned, counter);
        ::close(report[0]);

        if (const auto copies = frontend::FileStore::setAsideCopies(file); !copies.empty()) {
            ++torn;
            for (const auto& copy : copies) fs::remove(copy);
        }
        if (!fs::exists(file)) {
            if (lastReturned > 0) ++lost;
            continue;
        }
        std::string problem;
        long found = storekill::checkRecord(file, problem);
        if (found < 0) {
            ++torn;
            std::fprintf(stderr, "kill %d: %s\n", i, problem.c_str());
            fs::remove(file);
            lastReturned = 0;
        } else if (found < lastReturned) {
            ++lost;
        } else if (found > lastReturned + 1) {
            ++future;
        } else {
            ++(found == lastReturned ? exact : underWay);
        }
        if (found > lastReturned) lastReturned = found;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%d kills in %.1f s in %s (seed %u): %ld flushes returned; the record was the "
        "last returned %d times, the one under way %d times; torn %d, lost %d, from the "
        "future %d\n",
        kills, seconds, dir.c_str(), seed, lastReturned, exact, underWay, torn, lost, future);
    fs::remove_all(dir);
    return torn + lost + future == 0 ? 0 : 1;
}
