#pragma once
// Running a piece of a test inside a fresh network namespace (only loopback), where the test
// may make and break interfaces with `ip` without touching the machine's own network.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace netns {

// The exit status of a body that could not do its work here (no namespaces, no `ip`).
constexpr int kSkip = 77;

// Runs a program with its output thrown away; returns its exit status, or -1.
inline int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lets the kernel's notices arrive: runs `drain` (the main loop's turn) until `done` holds, for
// up to 15 real seconds.
inline bool waitFor(const std::function<void()>& drain, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Makes the interface "d0", down. A dummy interface carries a link as soon as it is up; kernels
// without the dummy driver get a pair of virtual ethernet ends ("d0" and its peer "d1", which
// is brought up here), which carry one once both are up.
inline int addInterface(std::string& message) {
    if (run({"ip", "link", "add", "d0", "type", "dummy"}) == 0) return 0;
    if (run({"ip", "link", "add", "d0", "type", "veth", "peer", "name", "d1"}) != 0) {
        message = "cannot create a virtual interface (neither dummy nor veth) with ip";
        return kSkip;
    }
    if (run({"ip", "link", "set", "d1", "up"}) != 0) {
        message = "cannot bring up the veth peer";
        return 1;
    }
    return 0;
}

// Runs body in a forked child inside a fresh network namespace. The body returns 0, kSkip or
// a failure status, and says why in `message`; returns that status (kSkip as well where no
// namespace can be made, -1 when the child died).
inline int inFreshNamespace(const std::function<int(std::string&)>& body, std::string& message) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        message = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    pid_t child = ::fork();
    if (child < 0) {
        message = std::string("fork: ") + std::strerror(errno);
        return -1;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string said;
        int code = kSkip;
        if (::unshare(CLONE_NEWNET) != 0)
            said = std::string("cannot make a network namespace here: ") + std::strerror(errno);
        else
            code = body(said);
        (void)!::write(pipeFds[1], said.data(), said.size());
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    message.clear();
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        message += " (the namespace child died, status " + std::to_string(status) + ")";
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace netns
