// The real program in a real window under Xvfb: a click from outside reaches the game, and the
// window shows the stage, anti-aliased.
#include "frontend/screenshot.hpp"
#include "x11_close.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

int luminance(std::uint32_t p) {
    return static_cast<int>(
        (((p >> 16) & 0xff) * 299 + ((p >> 8) & 0xff) * 587 + (p & 0xff) * 114) / 1000);
}

// Anti-aliased edges leave pixels part way between the two sides of a strong edge, at every
// depth of coverage; aliased drawing jumps from one side to the other, and what part-way
// pixels it has (a thin shadow beside an outline) sit at one or two depths.
struct Edges {
    int ramps = 0;
    std::set<int> levels;
    int depths[8] = {};
    int depthsUsed() const {
        int n = 0;
        for (int d : depths) n += ramps > 0 && d * 100 >= ramps * 3;
        return n;
    }
};
Edges edges(const frontend::Image& img, int x0 = 1, int y0 = 1, int x1 = 1 << 20,
            int y1 = 1 << 20) {
    Edges e;
    auto look = [&](std::uint32_t a, std::uint32_t m, std::uint32_t b) {
        int la = luminance(a), lm = luminance(m), lb = luminance(b);
        int lo = std::min(la, lb), hi = std::max(la, lb);
        if (hi - lo >= 80 && lm > lo && lm < hi) {
            ++e.ramps;
            e.levels.insert(lm);
            ++e.depths[std::min(7, 8 * (lm - lo) / (hi - lo))];
        }
    };
    for (int y = std::max(1, y0); y + 1 < img.height && y < y1; ++y)
        for (int x = std::max(1, x0); x + 1 < img.width && x < x1; ++x) {
            look(img.at(x - 1, y), img.at(x, y), img.at(x + 1, y));
            look(img.at(x, y - 1), img.at(x, y), img.at(x, y + 1));
        }
    return e;
}

// Share of pixels of `a` (at an offset) that match `b` within a tolerance per channel.
double sameShare(const frontend::Image& a, int ax, int ay, const frontend::Image& b) {
    long same = 0, all = 0;
    for (int y = 0; y < b.height && y + ay < a.height; ++y)
        for (int x = 0; x < b.width && x + ax < a.width; ++x) {
            std::uint32_t p = a.at(x + ax, y + ay), q = b.at(x, y);
            bool near = true;
            for (int s : {0, 8, 16})
                near = near && std::abs(static_cast<int>((p >> s) & 0xff) -
                                        static_cast<int>((q >> s) & 0xff)) <= 24;
            same += near;
            ++all;
        }
    return all ? static_cast<double>(same) / static_cast<double>(all) : 0;
}

// The program in a window under Xvfb running `script` from a fresh data folder; `onLine` sees
// each line it prints, with `x` to run an X tool on its display (output to a file, or a log).
struct WindowRun {
    fs::path dir;
    std::string x11;
    std::string display, auth;  // the X server's, as the program was given them
    std::vector<std::string> lines;
    int status = -1;
    std::string err;
    using X = std::function<int(const std::string&, const fs::path&)>;

    void run(const std::string& script, const std::string& env,
             const std::function<void(const std::string& line, const X& x)>& onLine) {
        dir = fs::temp_directory_path() /
              ("sixrooms-window-test-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        std::string errFile = (dir / "stderr.txt").string();
        // The first line tells where the X server is, so that xdotool and import can reach it.
        // A fresh data folder: no save record, so the title is the plain one.
        // Sanitized builds: what the desktop libraries keep at exit is not the program's leak.
        std::string suppressions =
            std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts-window/lsan.supp";
        // The mixer plays for real, into no speaker.
        std::string command =
            "cd " + shellQuoted(dir.string()) + " && " + env +
            " SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + shellQuoted((dir / "data").string()) +
            " LSAN_OPTIONS=suppressions=" + shellQuoted(suppressions) +
            " xvfb-run -a -s '-screen 0 800x480x24' sh -c "
            "'echo \"x11 $DISPLAY $XAUTHORITY\"; exec \"$0\" --script \"$1\"' " +
            shellQuoted(SIXROOMS_BINARY) + " " + shellQuoted(script) + " 2>" + shellQuoted(errFile);
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        X x = [this](const std::string& cmd, const fs::path& to) {
            std::string log = shellQuoted((dir / "tools.txt").string());
            std::string target = to.empty() ? log : shellQuoted(to.string());
            return std::system((x11 + " " + cmd + " >>" + target + " 2>>" + log).c_str());
        };
        char buf[4096];
        while (std::fgets(buf, sizeof buf, out)) {
            std::string line(buf);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            lines.push_back(line);
            std::istringstream in(line);
            std::string word, display, auth;
            in >> word;
            if (word == "x11") {
                in >> display >> auth;
                this->display = display;
                this->auth = auth;
                x11 = "DISPLAY=" + shellQuoted(display) +
                      (auth.empty() ? "" : " XAUTHORITY=" + shellQuoted(auth));
                continue;
            }
            onLine(line, x);
        }
        status = pclose(out);
        std::ifstream errIn(errFile);
        err.assign(std::istreambuf_iterator<char>(errIn), std::istreambuf_iterator<char>());
    }
    bool passed() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    std::string output() const {
        std::string all;
        for (auto& l : lines) all += l + "\n";
        return all + "stderr:\n" + err;
    }
    // The window's id and place, asked of the X server.
    bool geometry(const X& x, std::string& id, int& wx, int& wy) {
        fs::path file = dir / "geometry.txt";
        x("xdotool search --sync --onlyvisible --name 'Six Rooms' getwindowgeometry --shell", file);
        std::ifstream g(file);
        for (std::string kv; std::getline(g, kv);) {
            if (kv.rfind("WINDOW=", 0) == 0) id = kv.substr(7);
            if (kv.rfind("X=", 0) == 0) wx = std::stoi(kv.substr(2));
            if (kv.rfind("Y=", 0) == 0) wy = std::stoi(kv.substr(2));
        }
        return !id.empty();
    }
    static inline int runs = 0;
};

bool haveXTools() {
    for (const char* tool : {"xvfb-run", "xdotool", "import"})
        if (!haveTool(tool)) return false;
    return true;
}

TEST(Window, ClickFromOutsideReachesTheGameAndTheWindowShowsTheStage) {
    if (!haveXTools()) GTEST_SKIP() << "xvfb-run, xdotool or import is not installed";
    std::string script = std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts-window/title-play.run";
    WindowRun w;
    std::string windowId;
    int clickX = -1, clickY = -1, winX = 0, winY = 0;
    bool clicked = false, shot = false;
    w.run(script, "", [&](const std::string& line, const WindowRun::X& x) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "play_btn") {
            double px, py;
            if (in >> px >> py)
                clickX = static_cast<int>(std::lround(px)),
                clickY = static_cast<int>(std::lround(py));
        } else if (line == "ready" && clickX >= 0) {
            w.geometry(x, windowId, winX, winY);
            x("import -window root " + shellQuoted((w.dir / "title.png").string()), {});
            // The stage is 800 x 480 and so is the window: stage coordinates are window ones.
            clicked = !windowId.empty() &&
                      x("xdotool mousemove --window " + windowId + " " + std::to_string(clickX) +
                            " " + std::to_string(clickY) + " click 1",
                        {}) == 0;
        } else if (line == "changed") {
            shot =
                x("import -window root " + shellQuoted((w.dir / "window.png").string()), {}) == 0;
        }
    });
    fs::path dir = w.dir;
    std::string all = w.output(), err;
    ASSERT_TRUE(clicked) << "never got to click play_btn; output:\n" << all << "stderr:\n" << err;
    ASSERT_TRUE(w.passed()) << "the script did not see the click's effect; output:\n"
                            << all << "stderr:\n"
                            << err;
    ASSERT_TRUE(shot) << "no picture of the screen was taken";

    frontend::Image title, window, stage;
    ASSERT_EQ(frontend::loadPng((dir / "title.png").string(), title), "");
    ASSERT_EQ(frontend::loadPng((dir / "window.png").string(), window), "");
    ASSERT_EQ(frontend::loadPng((dir / "instructions-stage.png").string(), stage), "");

    Edges e = edges(window);
    std::cout << "[ info     ] window edges: " << e.ramps << " part-way pixels at "
              << e.levels.size() << " grey levels, " << e.depthsUsed() << " of 8 depths\n";
    EXPECT_GE(e.ramps, 500) << "edges look aliased";
    EXPECT_GE(e.levels.size(), 20u) << "too few grey levels at edges";
    EXPECT_GE(e.depthsUsed(), 6) << "edge pixels sit at few depths: aliased";
    // The middle of the play control holds only its label: the text is anti-aliased too.
    Edges label = edges(title, winX + clickX - 50, winY + clickY - 12, winX + clickX + 50,
                        winY + clickY + 12);
    std::cout << "[ info     ] play label edges: " << label.ramps << " part-way pixels, "
              << label.depthsUsed() << " of 8 depths\n";
    EXPECT_GE(label.ramps, 40) << "the label of play_btn looks aliased";
    EXPECT_GE(label.depthsUsed(), 5) << "the label of play_btn looks aliased";
    // The window shows the stage the program holds, in place and at its size...
    double shown = sameShare(window, winX, winY, stage);
    EXPECT_GT(shown, 0.95);
    // ...and the click changed it (the title is further from it than the window is).
    EXPECT_LT(sameShare(title, winX, winY, stage), shown - 0.01);
    fs::remove_all(dir);
}

// A use done with the real pointer: the blade pressed in the bar, moved and let go over the
// chest of "f1", once with the mouse and once with the mouse's moves delivered as touches.
TEST(Window, ADragWithTheRealPointerUsesTheBladeOnTheChest) {
    if (!haveXTools()) GTEST_SKIP() << "xvfb-run, xdotool or import is not installed";
    std::string script = std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts-window/drag-use.run";
    for (const char* env : {"", "SDL_MOUSE_TOUCH_EVENTS=1"}) {
        SCOPED_TRACE(env);
        WindowRun w;
        double fromX = -1, fromY = -1, toX = -1, toY = -1;
        bool dragged = false;
        w.run(script, env, [&](const std::string& line, const WindowRun::X& x) {
            std::istringstream in(line);
            std::string word;
            in >> word;
            if (word == "pannals.content.md20") in >> fromX >> fromY;
            if (word == "dor2.dor.m3.box.hit") in >> toX >> toY;
            if (line != "ready" || fromX < 0 || toX < 0) return;
            std::string id;
            int wx = 0, wy = 0;
            if (!w.geometry(x, id, wx, wy)) return;
            auto at = [&](double px, double py) {
                return "mousemove --window " + id + " " + std::to_string(std::lround(px)) + " " +
                       std::to_string(std::lround(py));
            };
            std::string moves;
            for (int k = 1; k <= 6; ++k)
                moves += " " + at(fromX + (toX - fromX) * k / 6, fromY + (toY - fromY) * k / 6) +
                         " sleep 0.05";
            dragged =
                x("xdotool " + at(fromX, fromY) + " mousedown 1 sleep 0.1" + moves + " mouseup 1",
                  {}) == 0;
        });
        EXPECT_TRUE(dragged) << w.output();
        EXPECT_TRUE(w.passed()) << "the drop did not use the blade:\n" << w.output();
        fs::remove_all(w.dir);
    }
}

// The same use with the keyboard alone, sent to the real window: Tab (and Shift+Tab) to the
// blade, Return to hold it, the keypad's Enter to let it go on the ringed chest.
TEST(Window, KeysSentToTheWindowUseTheBladeOnTheChest) {
    if (!haveXTools()) GTEST_SKIP() << "xvfb-run, xdotool or import is not installed";
    std::string script = std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts-window/keys-use.run";
    WindowRun w;
    bool sent = false, held = false;
    w.run(script, "", [&](const std::string& line, const WindowRun::X& x) {
        std::string id;
        int wx = 0, wy = 0;
        if ((line != "ready" && line != "ringed") || !w.geometry(x, id, wx, wy)) return;
        const std::string keys = "xdotool windowfocus --sync " + id + " key --delay 150 ";
        if (line == "ready")
            // In the close-up the ring reads the bar's up arrow (its tap area reaches the top
            // of the screen) and then the blade; one Tab past it and back exercises Shift+Tab.
            sent = x(keys + "Tab Tab Tab shift+Tab", {}) == 0;
        else
            held = x(keys + "Return sleep 0.5 key KP_Enter", {}) == 0;
    });
    EXPECT_TRUE(sent && held) << w.output();
    EXPECT_TRUE(w.passed()) << "the keys did not use the blade:\n" << w.output();
    fs::remove_all(w.dir);
}

// The window's close request, as its close button sends it, in the middle of a game: the game
// is saved before the program ends, and the next run continues with what it had.
TEST(Window, ClosingTheWindowMidGameSavesItSoTheNextRunContinuesWithItsFlags) {
    if (!haveTool("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (xvfb)";
    std::string scripts = std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts-window/";
    WindowRun w;
    std::string closeError = "never got ready";
    w.run(scripts + "close-mid-game.run", "", [&](const std::string& line, const WindowRun::X&) {
        if (line == "ready") closeError = x11test::closeWindow(w.display, w.auth, "Six Rooms");
    });
    ASSERT_EQ(closeError, "") << w.output();
    ASSERT_TRUE(w.passed()) << w.output();
    ASSERT_TRUE(fs::is_regular_file(w.dir / "data" / "sixrooms" / "sixrooms" / "quorblind.json"));

    std::string check = "XDG_DATA_HOME=" + shellQuoted((w.dir / "data").string()) + " " +
                        shellQuoted(SIXROOMS_BINARY) + " --headless --script " +
                        shellQuoted(scripts + "continue-after-close.run") + " 2>&1";
    FILE* next = popen(check.c_str(), "r");
    ASSERT_NE(next, nullptr);
    std::string said;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, next)) said += buf;
    int status = pclose(next);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    fs::remove_all(w.dir);
}

}  // namespace
