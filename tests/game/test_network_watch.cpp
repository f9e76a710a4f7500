// The no-connection freeze and popup on the desktop's real network watch, in a network
// namespace of its own: the kernel's notices about an interface going up and down reach the
// game, whose clock stays virtual so that every delay is exact.
#include "frontend/main_queue.hpp"
#include "frontend/network_linux.hpp"
#include "harness.hpp"
#include "tests/support/netns.hpp"

#include <gtest/gtest.h>

#include <string>

using gametest::Game;

namespace {

int watchInNamespace(std::string& message) {
    frontend::MainQueue queue;
    frontend::LinuxNetwork net(queue);
    if (!net.watching()) {
        message = "the kernel's change notices cannot be watched";
        return 1;
    }
    gametest::Device d;
    d.network = &net;
    Game g(d);
    auto popup = [&] { return g.at("popUp")->visible(); };
    auto fail = [&](const std::string& what) {
        message = what + " (popup " + (popup() ? "shown" : "hidden") + ", monVal " +
                  (MyVar::networkLost ? "true" : "false") + ", " +
                  std::to_string(g.ads().clock().playSeconds) + " s counted)";
        return 1;
    };
    // Real time passes while the game's clock stands still, until the notice has been taken.
    auto settle = [&](bool connected) {
        return netns::waitFor([&] { queue.drain(); },
                              [&] { return MyVar::networkLost != connected; });
    };
    auto link = [&](const char* state) {
        return netns::run({"ip", "link", "set", "d0", state}) == 0;
    };

    g.newGame();
    if (!MyVar::networkLost)
        return fail("entering the first room with only loopback did not freeze");
    g.wait(1999);
    if (popup()) return fail("the popup came before 2000 ms");
    g.wait(1);
    if (!popup()) return fail("no popup 2000 ms after entering the first room");
    if (int code = netns::addInterface(message); code != 0) return code;
    g.wait(3000);
    if (g.ads().clock().playSeconds != 0) return fail("the clock counted without a connection");

    // Back while the popup shows: it goes, and the clock counts again.
    if (!link("up") || !settle(true)) return fail("d0 came up, but the game stayed frozen");
    if (popup()) return fail("the connection came back, the popup stayed");
    g.wait(1000);
    if (g.ads().clock().playSeconds != 1) return fail("the clock did not count again");

    // Lost, and back within 2000 ms: frozen meanwhile, no popup.
    if (!link("down") || !settle(false)) return fail("d0 went down, but the game did not freeze");
    g.wait(1500);
    if (g.ads().clock().playSeconds != 1) return fail("the clock counted while frozen");
    if (!link("up") || !settle(true)) return fail("d0 came up again, the game stayed frozen");
    g.wait(2000);
    if (popup()) return fail("a connection back within 2000 ms still raised the popup");
    if (g.ads().clock().playSeconds != 3)
        return fail("the clock did not count on after the short loss");
    message = "ok";
    return 0;
}

TEST(NetworkWatch, AFreshNamespaceFreezesThePopupComesAndGoesWithAnInterface) {
    std::string message;
    int code = netns::inFreshNamespace(watchInNamespace, message);
    if (code == netns::kSkip) GTEST_SKIP() << message;
    EXPECT_EQ(code, 0) << message;
    EXPECT_EQ(message, "ok");
}

}  // namespace
