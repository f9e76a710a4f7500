#include "frontend/main_queue.hpp"
#include "frontend/network_linux.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using frontend::LinuxNetwork;
using frontend::MainQueue;

// --- The network watch, in a namespace of its own -----------------------------------------------

namespace {

int run(std::vector<std::string> args) {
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

std::string describe(const std::vector<engine::NetInterface>& list) {
    std::string s;
    for (const auto& i : list) s += " " + i.name + (i.active ? "(active)" : "(inactive)");
    return s.empty() ? " none" : s;
}

std::optional<bool> activeOf(const LinuxNetwork& net, const std::string& name) {
    for (const auto& i : net.interfaces())
        if (i.name == name) return i.active;
    return std::nullopt;
}

bool waitFor(MainQueue& queue, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        queue.drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

constexpr int kSkip = 77;

// Runs in a forked child inside a fresh network namespace; the message explains a skip or a
// failure.
int watchInNamespace(std::string& message) {
    if (::unshare(CLONE_NEWNET) != 0) {
        message = std::string("cannot make a network namespace here: ") + std::strerror(errno);
        return kSkip;
    }
    std::atomic<int> wakes{0};
    MainQueue queue([&] { ++wakes; });
    auto net = std::make_unique<LinuxNetwork>(queue);
    if (!net->watching()) {
        message = "the kernel's change notices cannot be watched";
        return 1;
    }
    int notices = 0;
    net->onChange([&] { ++notices; });

    if (!net->interfaces().empty()) {
        message = "a fresh namespace (loopback only) listed:" + describe(net->interfaces());
        return 1;
    }

    // A dummy interface carries a link as soon as it is up; kernels without the dummy driver
    // get a pair of virtual ethernet ends, which do once both are up.
    std::vector<std::string> alsoUp;
    if (run({"ip", "link", "add", "d0", "type", "dummy"}) != 0) {
        if (run({"ip", "link", "add", "d0", "type", "veth", "peer", "name", "d1"}) != 0) {
            message = "cannot create a virtual interface (neither dummy nor veth) with ip";
            return kSkip;
        }
        if (run({"ip", "link", "set", "d1", "up"}) != 0) {
            message = "cannot bring up the veth peer";
            return 1;
        }
    }
    if (!waitFor(queue, [&] { return notices > 0; })) {
        message = "no change notice after the interface was created";
        return 1;
    }

    const struct {
        const char* state;
        bool active;
    } steps[] = {{"up", true}, {"down", false}, {"up", true}};
    for (const auto& step : steps) {
        int before = notices;
        if (run({"ip", "link", "set", "d0", step.state}) != 0) {
            message = std::string("ip link set d0 ") + step.state + " failed";
            return 1;
        }
        if (!waitFor(queue,
                     [&] { return notices > before && activeOf(*net, "d0") == step.active; })) {
            message = std::string("after d0 went ") + step.state + ": " +
                      std::to_string(notices - before) + " notices, interfaces" +
                      describe(net->interfaces());
            return 1;
        }
    }

    // A notice still queued when the watch is gone must not reach the old handlers.
    // Let the last burst of notices arrive first, so the next one comes from the step below.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < settle) {
        queue.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int wakesBefore = wakes;
    int before = notices;
    run({"ip", "link", "set", "d0", "down"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (wakes == wakesBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (wakes == wakesBefore) {
        message = "no notice queued after d0 went down again";
        return 1;
    }
    net.reset();
    queue.drain();
    if (notices != before) {
        message = "a handler ran after the network watch was destroyed";
        return 1;
    }
    message = "ok";
    return 0;
}

}  // namespace

TEST(LinuxNetwork, ReportsInterfacesAndTheirChangesInAFreshNamespace) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string message;
        int code = watchInNamespace(message);
        (void)!::write(pipeFds[1], message.data(), message.size());
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the namespace child died, status " << status;
    if (WEXITSTATUS(status) == kSkip) GTEST_SKIP() << message;
    EXPECT_EQ(WEXITSTATUS(status), 0) << message;
    EXPECT_EQ(message, "ok");
}
