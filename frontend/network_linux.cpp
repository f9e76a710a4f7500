/*
 * Lists the machine's network interfaces on request and watches the kernel's routing socket for
 * changes to them. A worker thread sleeps on that socket and on a pipe. When a burst of messages
 * includes a link or address change, it posts one job on the main queue, and that job calls the
 * registered handlers. The notice carries no details, so a handler that wants the new state asks
 * for the list again. The destructor writes to the pipe to end the thread.
 */
#include "frontend/network_linux.hpp"

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace frontend {

struct LinuxNetwork::Handlers {
    std::vector<std::function<void()>> list;
};

LinuxNetwork::LinuxNetwork(MainQueue& queue)
    : queue_(queue), handlers_(std::make_shared<Handlers>()) {
    // Non-blocking because the watch reads until nothing is left: a blocking read would hang there
    // and miss the stop byte.
    netlink_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (netlink_ < 0) {
        std::fprintf(stderr, "sixrooms: cannot watch network changes (netlink socket: %s)\n",
                     std::strerror(errno));
        return;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(netlink_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "sixrooms: cannot watch network changes (%s)\n", std::strerror(errno));
        ::close(netlink_);
        // Back to -1 so that watching() reports false and the destructor does not close the
        // descriptor a second time.
        netlink_ = -1;
        return;
    }
    worker_ =
        std::thread([this, handlers = std::weak_ptr<Handlers>(handlers_)] { watch(handlers); });
}

LinuxNetwork::~LinuxNetwork() {
    if (worker_.joinable()) {
        char stop = 1;
        // A signal can interrupt the write before the byte is sent; without the retry the join
        // below could wait forever. The descriptors are closed only after the join, as the worker
        // polls them until it returns.
        while (::write(stopPipe_[1], &stop, 1) < 0 && errno == EINTR) {
        }
        worker_.join();
    }
    for (int fd : {netlink_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0) ::close(fd);
    // A notice still on the queue holds only a weak reference: it finds no handlers to call.
}

void LinuxNetwork::watch(std::weak_ptr<Handlers> handlers) {
    alignas(nlmsghdr) char buffer[16384];
    for (;;) {
        pollfd fds[2] = {{netlink_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "sixrooms: network watch stopped (%s)\n", std::strerror(errno));
            return;
        }
        // Looked at before the socket, so a stop wins over changes that are still unread.
        if (fds[1].revents) return;
        if (!(fds[0].revents & (POLLIN | POLLERR))) continue;

        // Read the whole burst (one change brings several messages) and post one notice for it.
        bool changed = false;
        for (;;) {
            ssize_t n = ::recv(netlink_, buffer, sizeof buffer, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                // ENOBUFS: the kernel dropped notices because we were slow; something changed.
                if (errno == ENOBUFS) changed = true;
                // Usually EAGAIN, meaning the burst has been read to its end.
                break;
            }
            if (n == 0) break;
            int len = static_cast<int>(n);
            // The kernel's NLMSG_OK compares a __u32 with the int length it takes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, len);
                 h = NLMSG_NEXT(h, len)) {
#pragma GCC diagnostic pop
                switch (h->nlmsg_type) {
                    case RTM_NEWLINK:
                    case RTM_DELLINK:
                    case RTM_NEWADDR:
                    case RTM_DELADDR:
                        changed = true;
                        break;
                    default:
                        break;
                }
            }
        }
        if (!changed) continue;
        queue_.post([handlers] {
            auto h = handlers.lock();
            if (!h) return;
            // A handler may add another; it hears the next notice, not this one.
            auto list = h->list;
            for (auto& handler : list) handler();
        });
    }
}

std::vector<engine::NetInterface> LinuxNetwork::interfaces() const {
    std::vector<engine::NetInterface> result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        std::fprintf(stderr, "sixrooms: cannot list network interfaces (%s)\n",
                     std::strerror(errno));
        return result;
    }
    // getifaddrs gives one entry per address; an interface appears once in the result.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name || (a->ifa_flags & IFF_LOOPBACK)) continue;
        bool active = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        // An interface with an IPv4 and an IPv6 address has several entries: the first adds it,
        // the later ones only merge into its active flag.
        auto it = std::find_if(result.begin(), result.end(), [&](const engine::NetInterface& i) {
            return i.name == a->ifa_name;
        });
        if (it == result.end())
            result.push_back({a->ifa_name, active});
        else
            it->active = it->active || active;
    }
    ::freeifaddrs(list);
    return result;
}

void LinuxNetwork::onChange(std::function<void()> handler) {
    // No lock guards the list: the worker passes on only a weak reference, and the list is read in
    // the posted job, so handlers must be added on the main loop's thread.
    if (handler) handlers_->list.push_back(std::move(handler));
}

}  // namespace frontend
