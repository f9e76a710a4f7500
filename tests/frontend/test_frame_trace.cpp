// The window's frame-time trace, from the real program on the display-less video driver, and
// the report made from it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An empty last cell is dropped: "a,b," gives two cells, not three. A trace row without a label
// therefore has 10 cells instead of 11.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
    return out;
}

TEST(FrameTrace, EveryFrameIsTimedWithWhatHappenedInItAndTheReportSortsThem) {
    // The process id keeps runs at the same time apart, and a folder left under the same name is
    // cleared first.
    fs::path dir = fs::temp_directory_path() / ("sixrooms-trace-test-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    {
        // Closed at the end of the block, so the program finds the whole script on disk.
        std::ofstream script(dir / "enter.run");
        script << "wait 5000\nwaitfor root.label \"playpage\" 15000\nclick play_btn\n"
                  "click next_btns\nclick Right_btn\nwait 800\nexpect root.label \"f1\"\n";
    }
    std::string trace = (dir / "trace.csv").string();
    // The change of folder makes the script, the trace and the data folder, all given as relative
    // paths, land in the test's own folder.
    std::string cmd = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy XDG_DATA_HOME=data '" +
                      SIXROOMS_BINARY + "' --no-adverts --script enter.run --frame-times trace.csv";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    std::ifstream in(trace);
    std::string header;
    std::getline(in, header);
    // The cells below are read by position, so the header is held to the exact order: 4 is
    // root_frames, 8 is rasterised, 10 is label.
    ASSERT_EQ(header,
              "t_ms,update_ms,draw_ms,present_ms,root_frames,jumps,clips_created,tweens,"
              "rasterised,texts,label");
    int frames = 0, rootFrames = 0, rasterised = 0, roomEntries = 0;
    double lastT = -1;
    for (std::string line; std::getline(in, line);) {
        auto c = split(line);
        ASSERT_GE(c.size(), 10u) << line;
        ++frames;
        double t = std::stod(c[0]);
        EXPECT_GE(t, lastT) << "frames in the order drawn";
        lastT = t;
        for (int i = 1; i <= 3; ++i) EXPECT_GE(std::stod(c[i]), 0) << line;
        rootFrames += std::stoi(c[4]);
        rasterised += std::stoi(c[8]);
        // Later rows may carry the label f1 as well, but with no root frame entered they do not
        // count. The size is tested first because a row without a label has no c[10].
        if (std::stoi(c[4]) > 0 && c.size() == 11 && c[10] == "f1") ++roomEntries;
    }
    EXPECT_GT(frames, 30) << "the fade of a room change alone is a dozen frames";
    EXPECT_GE(rootFrames, 3) << "the title, the first room, the next room";
    EXPECT_EQ(roomEntries, 1) << "the room was entered once, on one frame labelled with it";
    EXPECT_GT(rasterised, 10);

    std::string report = (dir / "report.txt").string();
    std::string page = (dir / "report.html").string();
    // The text report is taken from standard output, the page from the file named after --html;
    // the exit status must be 0 before either is read.
    ASSERT_EQ(
        std::system(("python3 '" + std::string(SIXROOMS_SOURCE_DIR) + "/tools/frame_report.py' '" +
                     trace + "' --html '" + page + "' >'" + report + "'")
                        .c_str()),
        0);
    std::ifstream r(report);
    std::string text((std::istreambuf_iterator<char>(r)), std::istreambuf_iterator<char>());
    // The blank after each name makes the whole name match, not just the start of a longer word.
    for (const char* row : {"all ", "room entered ", "pictures rasterised "})
        EXPECT_NE(text.find(row), std::string::npos) << row << " missing from\n" << text;
    std::ifstream h(page);
    std::string html((std::istreambuf_iterator<char>(h)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_NE(html.find("<circle"), std::string::npos);
    fs::remove_all(dir);
}

// A trace that cannot be written is said so, before any window opens.
TEST(FrameTrace, AnUnwritableFileIsAClearError) {
    std::string cmd = "SDL_VIDEODRIVER=dummy '" + std::string(SIXROOMS_BINARY) +
                      "' --frame-times /nonexistent-dir/t.csv --first-frame-exit 2>&1";
    // popen reads standard output only, so the command sends its errors there too.
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // Called once the output has been read to its end; it waits for the program and returns its
    // exit status.
    int status = pclose(p);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("cannot write the frame times to /nonexistent-dir/t.csv"), std::string::npos)
        << out;
}

}  // namespace
