#pragma once
// Whole programs run from a benchmark: started, their output read as it comes, their memory
// read from /proc meanwhile.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A figure of /proc/PID/status in MiB ("VmHWM:" the peak resident set, "VmRSS:" the resident
// set now), or 0 once the process is gone.
inline double statusMiB(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string name = field;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0) return std::atof(line.c_str() + name.size()) / 1024;
    return 0;
}

// The program measured: this build's, or another build's named by $SIXROOMS_BINARY (to set two
// builds side by side).
inline std::string gameBinary() {
    const char* other = std::getenv("SIXROOMS_BINARY");
    return other && *other ? other : SIXROOMS_BINARY;
}

struct Run {
    bool ok = false;
    std::string out;
    double firstFrameMs = -1;  // from the spawn to "first frame" arriving on its output
    double peakMiB = 0;        // the most it was resident, as last read while it ran
};

// Runs the program to its end. `watch`, called every 20 ms and whenever output arrives, is
// given the process, the milliseconds since its start and its output so far.
inline Run spawn(const std::vector<std::string>& args,
                 const std::function<void(pid_t, double, const std::string&)>& watch = {}) {
    Run run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    pollfd pfd{fds[0], POLLIN, 0};
    char buf[256];
    for (;;) {
        int ready = poll(&pfd, 1, 20);
        if (double m = statusMiB(pid, "VmHWM:"); m > 0) run.peakMiB = m;
        if (watch) watch(pid, msSince(start), run.out);
        if (ready <= 0) continue;
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        run.out.append(buf, static_cast<std::size_t>(n));
        if (run.firstFrameMs < 0 && run.out.find("first frame ") != std::string::npos)
            run.firstFrameMs = msSince(start);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace bench
