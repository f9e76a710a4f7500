/*
 * Drives the network watch against real kernel notices by switching an interface up and down in a
 * separate namespace. The watch posts its notices to a main queue, and the handlers run when the
 * test drains it. Destroying the watch while a notice is still queued must silence the handlers.
 */
#include "frontend/main_queue.hpp"
#include "frontend/network_linux.hpp"
#include "tests/support/netns.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using frontend::LinuxNetwork;
using frontend::MainQueue;

// --- The network watch, in a namespace of its own -----------------------------------------------

namespace {

using netns::run;

std::string describe(const std::vector<engine::NetInterface>& list) {
    std::string s;
    for (const auto& i : list) s += " " + i.name + (i.active ? "(active)" : "(inactive)");
    return s.empty() ? " none" : s;
}

// An interface that is not listed gives nullopt, which equals neither true nor false, so a missing
// one cannot pass for one that is down.
std::optional<bool> activeOf(const LinuxNetwork& net, const std::string& name) {
    for (const auto& i : net.interfaces())
        if (i.name == name) return i.active;
    return std::nullopt;
}

// Notices reach their handlers only through the queue, so it is drained while waiting.
bool waitFor(MainQueue& queue, const std::function<bool()>& done) {
    return netns::waitFor([&] { queue.drain(); }, done);
}

// Runs inside a fresh network namespace; the message explains a skip or a failure.
int watchInNamespace(std::string& message) {
    // The wake-up may come from another thread, hence the atomic; the plain counter of notices
    // changes only in drains on this thread.
    std::atomic<int> wakes{0};
    MainQueue queue([&] { ++wakes; });
    // Held by pointer so that the watch can be destroyed midway while the queue lives on.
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

    if (int code = netns::addInterface(message); code != 0) return code;
    if (!waitFor(queue, [&] { return notices > 0; })) {
        message = "no change notice after the interface was created";
        return 1;
    }

    const struct {
        const char* state;
        bool active;
    } steps[] = {{"up", true}, {"down", false}, {"up", true}};
    for (const auto& step : steps) {
        // Taken before the command, so a notice from an earlier step does not count. The state is
        // checked too, since one change may bring several notices.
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
    // This loop must not drain: the notice has to stay queued. The wake-up shows its arrival,
    // because the settled queue was empty before.
    while (wakes == wakesBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (wakes == wakesBefore) {
        message = "no notice queued after d0 went down again";
        return 1;
    }
    net.reset();
    // Runs the job left behind by the destroyed watch, which must not call the handler.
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
    std::string message;
    int code = netns::inFreshNamespace(watchInNamespace, message);
    // A machine that cannot provide the namespace or the interface skips the test instead of
    // failing it.
    if (code == netns::kSkip) GTEST_SKIP() << message;
    EXPECT_EQ(code, 0) << message;
    EXPECT_EQ(message, "ok");
}
