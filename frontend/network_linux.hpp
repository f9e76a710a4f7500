#pragma once
// Network interfaces as the kernel reports them, and a watch on the kernel's routing socket
// that tells the game when they may have changed.
#include "engine/platform.hpp"
#include "frontend/main_queue.hpp"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace frontend {

class LinuxNetwork : public engine::Network {
public:
    // Change notices are posted on `queue`, which must outlive this object. When the kernel's
    // notices cannot be watched, a line on stderr says so and interfaces() still works.
    explicit LinuxNetwork(MainQueue& queue);
    ~LinuxNetwork() override;
    LinuxNetwork(const LinuxNetwork&) = delete;
    LinuxNetwork& operator=(const LinuxNetwork&) = delete;

    // Every interface but loopback; active when it is up and running (has a carrier).
    std::vector<engine::NetInterface> interfaces() const override;
    // Handlers run on the main loop, in the order they were added.
    void onChange(std::function<void()> handler) override;

    bool watching() const { return netlink_ >= 0; }

private:
    struct Handlers;
    void watch(std::weak_ptr<Handlers> handlers);

    MainQueue& queue_;
    // Shared with the jobs posted on the queue, which may run after this object is gone.
    std::shared_ptr<Handlers> handlers_;
    int netlink_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::thread worker_;
};

}  // namespace frontend
