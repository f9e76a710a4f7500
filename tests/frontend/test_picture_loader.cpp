/*
 * Runs the picture loader against real files and a small web server on loopback. A load starts at
 * once, but its result is posted to the main queue and reaches the callback only when the test
 * drains that queue. Results carry either the raw bytes or an error text that names the cause. The
 * server works on its own thread, so what it shares with a test must outlive it, and its client
 * must hang up before it can be destroyed. Size, time and the download library are limited or
 * replaced through the loader's constructor.
 */
#include "frontend/main_queue.hpp"
#include "frontend/picture_loader.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using engine::LoadedPicture;
using frontend::CurlPictureLoader;
using frontend::MainQueue;

namespace {

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::path(testing::TempDir()) / "pictures-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so it needs a writable
        // string.
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload with an error code does not throw when removal fails, as an exception
        // leaving a destructor would end the program.
        fs::remove_all(path, ec);
    }
};

// Used to compare error texts whatever their capitals. The parameter is unsigned char because
// tolower is undefined for negative values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Loads one address and runs the main loop until its result arrives.
LoadedPicture loadAndWait(CurlPictureLoader& loader, MainQueue& queue, const std::string& address) {
    LoadedPicture result;
    bool done = false;
    std::thread::id deliveredOn;
    loader.load(address, [&](const LoadedPicture& r) {
        result = r;
        done = true;
        deliveredOn = std::this_thread::get_id();
    });
    EXPECT_FALSE(done) << "the result must come later, from the main loop";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline turns a result that never comes into a failed check instead of a hang. The
    // queue is drained here because nothing else runs the callback.
    while (!done && std::chrono::steady_clock::now() < deadline) {
        queue.drain();
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(done) << "no result for " << address;
    // The callback must run on the thread that drains the queue, not on one that downloads.
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    return result;
}

// Answers each connection on loopback with what `respond` makes of the request's first line.
class TinyHttpServer {
public:
    // Listens before the constructor returns, so a client can connect right away. An empty
    // response from `respond` means that the server stays silent.
    explicit TinyHttpServer(std::function<std::string(const std::string&)> respond,
                            int connections = 1)
        : respond_(std::move(respond)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 4);
        // The port was left at 0, so the kernel picked a free one when binding; it is read back
        // here for url().
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, because the thread uses the listener and the response function, which must
        // be set by then.
        thread_ = std::thread([this, connections] {
            for (int i = 0; i < connections; ++i)
                if (!serveOne()) break;
        });
    }
    // Shutting the listener down wakes a thread that still waits for a connection. The descriptor
    // is closed only after the join, so its number cannot be reused while the thread works with
    // it. A silent connection ends only when the client hangs up, and the join waits for that.
    ~TinyHttpServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Set on the server's thread and read by the test, hence atomic.
    std::atomic<bool> accepted{false};

private:
    // Serves one connection. False means that none came within 30 seconds or that the listener was
    // shut down, and it ends the thread's loop.
    bool serveOne() {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0 || !(p.revents & POLLIN)) return false;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return false;
        accepted = true;
        std::string request;
        char buffer[4096];
        // A request may arrive in pieces, so reading goes on until the empty line that ends its
        // headers, or until the client closes.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        std::string response = respond_(request.substr(0, request.find("\r\n")));
        if (response.empty()) {
            // Say nothing and wait for the client to give up.
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
        } else {
            // One send may take only part of the response, so the rest is sent again from where it
            // stopped. MSG_NOSIGNAL matters when the client hangs up early, as it may for a body
            // that is too large: the signal would otherwise end the test program.
            for (std::size_t sent = 0; sent < response.size();) {
                ssize_t n =
                    ::send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        }
        ::close(fd);
        return true;
    }

    std::function<std::string(const std::string&)> respond_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Extra headers must bring their own line ending, because the empty line before the body follows
// them directly.
std::string httpResponse(int status, const std::string& body,
                         const std::string& extraHeaders = "") {
    return "HTTP/1.1 " + std::to_string(status) +
           " Whatever\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// The length 16 is given because the literal contains zero bytes, at which a plain C string would
// stop. With the filler the picture has 3016 bytes, which is above the limit of 1000 and below the
// limit of 4000 used in the tests.
const std::string kPicture =
    std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(3000, '\x7f');

class PictureLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        // The loopback server must be reached directly, whatever proxy the machine is set up with.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(name);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it.
        std::ofstream(dir.path / "pic.png", std::ios::binary) << kPicture;
        std::ofstream(dir.path / "with space.png", std::ios::binary) << kPicture;
    }
    TempFolder dir;
    MainQueue queue;
};

}  // namespace

TEST_F(PictureLoaderTest, LocalAddresses) {
    const std::string pic = (dir.path / "pic.png").string();
    const std::string missing = (dir.path / "nope.png").string();
    // A file address may name no host or "localhost", its scheme may be in capitals, and %20
    // stands for a space. Another host is refused even though the path looks usable, and so are
    // schemes other than the supported ones.
    const struct {
        std::string address;
        bool ok;
        std::string errorHas;
    } cases[] = {
        {pic, true, ""},
        {"file://" + pic, true, ""},
        {"file://localhost" + pic, true, ""},
        {"FILE://" + pic, true, ""},
        {"file://" + (dir.path / "with%20space.png").string(), true, ""},
        {missing, false, "not found: " + missing},
        {"file://" + missing, false, "not found: " + missing},
        {dir.path.string(), false, "not a regular file"},
        {"file://elsewhere/pic.png", false, "another machine"},
        {"ftp://127.0.0.1/pic.png", false, "ftp://"},
        {"gopher://127.0.0.1/pic.png", false, "gopher://"},
        {"", false, "no picture address"},
    };
    CurlPictureLoader loader(queue);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        LoadedPicture r = loadAndWait(loader, queue, c.address);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) {
            EXPECT_EQ(r.bytes, kPicture);
        } else {
            // A failed load hands over no bytes, so a caller cannot mistake a partial picture for
            // a whole one.
            EXPECT_TRUE(r.bytes.empty());
            EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
        }
    }
}

TEST_F(PictureLoaderTest, ALocalFileAboveTheSizeLimitIsRefused) {
    CurlPictureLoader loader(queue, {.maxBytes = 1000, .timeoutMs = 5000});
    LoadedPicture r = loadAndWait(loader, queue, (dir.path / "pic.png").string());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("larger than 1000 bytes"), std::string::npos) << r.error;
}

TEST_F(PictureLoaderTest, WebAddresses) {
    // The bodies of 5000 bytes exceed the limit of 4000 with and without a stated length, so the
    // loader has to count what arrives as well. The expected texts are in small letters because
    // the error is lowered before the search.
    const struct {
        const char* name;
        std::string response;
        bool ok;
        const char* errorHas;
    } cases[] = {
        {"found", httpResponse(200, kPicture), true, ""},
        {"not found", httpResponse(404, "no such picture"), false, "http 404"},
        {"server error", httpResponse(500, "oops"), false, "http 500"},
        {"redirect to a local file", httpResponse(302, "", "Location: file:///etc/hostname\r\n"),
         false, "file"},
        {"too large", httpResponse(200, std::string(5000, 'x')), false, "larger than 4000 bytes"},
        {"too large, no length given",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'x'), false,
         "larger than 4000 bytes"},
        {"silent server", "", false, "no complete answer within 500 ms"},
    };
    // One loader goes through the whole table, so a refused or timed-out download must not spoil
    // the next one.
    CurlPictureLoader loader(queue, {.maxBytes = 4000, .timeoutMs = 500});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the server, whose thread writes it, so that it outlives that thread.
        std::string requestLine;
        TinyHttpServer server([&](const std::string& line) {
            requestLine = line;
            return c.response;
        });
        LoadedPicture r = loadAndWait(loader, queue, server.url("/art/pic.png"));
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) {
            EXPECT_EQ(r.bytes, kPicture);
            EXPECT_EQ(requestLine, "GET /art/pic.png HTTP/1.1");
        } else {
            EXPECT_TRUE(r.bytes.empty());
            EXPECT_NE(lower(r.error).find(c.errorHas), std::string::npos) << r.error;
            // Searched in the original text, so the message must quote the address unchanged.
            EXPECT_NE(r.error.find(server.url("/art/pic.png")), std::string::npos) << r.error;
        }
    }
}

// The download library is opened only for the first web address: without it, or with another
// library in its place, web pictures fail with a message and files still load.
TEST_F(PictureLoaderTest, WithoutTheDownloadLibraryWebAddressesFailAndFilesStillLoad) {
    // The first name cannot be opened at all; the second is a real library that lacks the download
    // functions. The message has to tell the two apart.
    const struct {
        const char* library;
        const char* errorHas;
    } cases[] = {
        {"libsixrooms-no-such-download-library.so.4", "cannot open shared object file"},
        {"libm.so.6", "it has no curl_global_init"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        CurlPictureLoader loader(queue, {}, c.library);
        // The second attempt must give the same message, so a failed opening must not leave the
        // loader believing that the library is ready.
        for (int attempt = 0; attempt < 2; ++attempt) {
            LoadedPicture web = loadAndWait(loader, queue, "http://127.0.0.1:9/pic.png");
            EXPECT_FALSE(web.ok);
            EXPECT_NE(web.error.find("cannot load http://127.0.0.1:9/pic.png: the download "
                                     "library " +
                                     std::string(c.library) + " cannot be used"),
                      std::string::npos)
                << web.error;
            EXPECT_NE(web.error.find(c.errorHas), std::string::npos) << web.error;
        }
        // Files do not go through the download library, so the same loader still reads them after
        // the failures.
        LoadedPicture file = loadAndWait(loader, queue, (dir.path / "pic.png").string());
        EXPECT_TRUE(file.ok) << file.error;
        EXPECT_EQ(file.bytes, kPicture);
    }
}

TEST_F(PictureLoaderTest, ARefusedConnectionSaysSo) {
    // A port that was just free, and is closed now.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one. The socket never listens and is closed before the
    // load, so connecting to that port is refused.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);

    CurlPictureLoader loader(queue);
    LoadedPicture r = loadAndWait(
        loader, queue, "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/p.png");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(lower(r.error).find("refused"), std::string::npos) << r.error;
}

TEST_F(PictureLoaderTest, DestroyingTheLoaderCutsOffADownloadAndNeverReports) {
    // The loader would wait ten minutes for this server; destruction must not.
    TinyHttpServer server([](const std::string&) { return std::string(); });
    bool reported = false;
    {
        // This block ends the loader's life before the server's. Destroying the loader drops the
        // connection, which lets the silent server's thread finish and be joined.
        CurlPictureLoader loader(queue, {.maxBytes = 1000, .timeoutMs = 600000});
        loader.load(server.url("/slow.png"), [&](const LoadedPicture&) { reported = true; });
        // A file is loaded as well, so that a result which may already wait in the queue is
        // covered along with the unfinished download.
        loader.load((dir.path / "pic.png").string(),
                    [&](const LoadedPicture&) { reported = true; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Waits until the download is really under way. The queue is not drained here, as that
        // could report the file's result while the loader still lives.
        while (!server.accepted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(server.accepted);
    }
    // Jobs left in the queue run now, after the loader is gone, and must not reach the callbacks.
    queue.drain();
    EXPECT_FALSE(reported);
}
