/*
 * Checks which addresses SystemBrowser agrees to open and how it passes them on. One test asks the
 * check alone; the other puts a recording script named xdg-open first on PATH, opens refused and
 * accepted addresses, and compares what the script wrote down. The script runs in a process of its
 * own, so the test has to poll its file.
 */
#include "frontend/browser.hpp"
#include "frontend/sound.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using frontend::SystemBrowser;

// The scheme is matched whatever its case and needs something after it. A space or line break
// refuses the whole address, and so does a leading option such as --help.
TEST(SystemBrowser, OpensOnlyWebAndMailAddresses) {
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://example.com/", true},
        {"https://example.com/dev?id=1&x=2", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com", true},
        {"https://", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--version", false},
        {"httpsx://example.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemBrowser::opens(c.url), c.opened) << c.url;
}

namespace {

// A file that does not exist yet gives an empty list, which the polling below relies on until the
// script first runs.
std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace

TEST(SystemBrowser, HandsTheAddressToTheDesktopOpenerAsOneArgument) {
    std::string pattern = (fs::path(testing::TempDir()) / "browser-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a string that can be
    // changed.
    const fs::path dir = ::mkdtemp(pattern.data());
    const fs::path record = dir / "opened.txt";
    {
        // The block closes the script before it is run: its text must be written out, and a file
        // still open for writing may refuse to execute.
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> '" << record.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied, because setenv may invalidate the pointer getenv returned.
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);

    SystemBrowser browser;
    testing::internal::CaptureStderr();
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/"})
        browser.open(refused);
    std::string err = testing::internal::GetCapturedStderr();
    // One line of complaint for each refused address.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    EXPECT_NE(err.find("file:///etc/passwd"), std::string::npos) << err;

    // Quotes, dollars and semicolons reach the opener untouched: no shell stands between.
    const std::string page =
        "https://example.com/a?b=1&c=$(touch${IFS}" + (dir / "x").string() + ");d='e'\"f\"`g`";
    const std::string mail = "mailto:someone@example.com?subject=Hi%20there";
    browser.open(page);
    browser.open(mail);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lines(record).size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The opener runs detached; give a stray third call a moment to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<std::string> opened = lines(record);
    // The two openers run independently and may write in either order.
    std::sort(opened.begin(), opened.end());
    std::vector<std::string> expected{"1:" + page, "1:" + mail};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
    // A shell would have run the touch inside the address and made this file; ${IFS} serves as its
    // space, since a real one is refused.
    EXPECT_FALSE(fs::exists(dir / "x")) << "something ran the address through a shell";

    ::setenv("PATH", savedPath.c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
