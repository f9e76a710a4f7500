// The real program given bad files from outside: each is refused with a message naming the
// file and what is wrong, in moments, never a crash, a hang or a silent success.
#include "program.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the program (cut off after 60 s, which shows as status 124); returns its exit status.
int run(const std::string& args, std::string& output) {
    return gametest::runCommand("timeout 60 '" + std::string(SIXROOMS_BINARY) + "' " + args,
                                output);
}

struct Folder {
    fs::path path = fs::temp_directory_path() / ("sixrooms-outside-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(counter()++));
    Folder() { fs::create_directories(path / "pictures"); }
    ~Folder() { fs::remove_all(path); }
    static int& counter() {
        static int n = 0;
        return n;
    }
    void put(const std::string& rel, const std::string& text) const {
        std::ofstream(path / rel, std::ios::binary) << text;
    }
};

const char* kGoodSquare =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
    "height='10'/></svg>";

TEST(OutsideInput, BrokenArtIsRefusedByTheCheck) {
    struct Case {
        const char* name;
        std::string library;
        std::string picture;
        std::string expect;
    };
    auto lib = [](const std::string& stage, const std::string& root) {
        return R"({"root": "Root", "stage": )" + stage + R"(, "clips": {"Root": )" + root + "}}";
    };
    const std::string placed = R"({"items": [{"picture": "sq.svg"}]})";
    std::vector<Case> cases = {
        {"number too large for a double", lib(R"({"width": 1e400})", placed), kGoodSquare,
         "library.json: cannot be read (number overflow parsing '1e400')"},
        {"frame rate that stalls the clock", lib(R"({"frameRate": 1e-300})", placed), kGoodSquare,
         "library.json: stage.frameRate: must be a number from 1 to 240"},
        {"frame count past an int", lib("{}", R"({"frames": 4294967297})"), kGoodSquare,
         "clips.Root.frames: must be a whole number from 1 to 100000"},
        {"picture whose body is broken", lib("{}", placed),
         "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10'></g>"
         "</svg>",
         "pictures/sq.svg: "},
    };
    for (const auto& c : cases) {
        Folder art;
        art.put("library.json", c.library);
        art.put("pictures/sq.svg", c.picture);
        std::string out;
        EXPECT_EQ(run("--check-art '" + art.path.string() + "'", out), 1) << c.name << ": " << out;
        EXPECT_NE(out.find("bad art: "), std::string::npos) << c.name << ": " << out;
        EXPECT_NE(out.find(c.expect), std::string::npos) << c.name << ": " << out;
    }
    // The same library with a sound picture passes, so the check refuses the fault, not the art.
    Folder art;
    art.put("library.json", lib("{}", placed));
    art.put("pictures/sq.svg", kGoodSquare);
    std::string out;
    EXPECT_EQ(run("--check-art '" + art.path.string() + "'", out), 0) << out;
    EXPECT_NE(out.find("art ok: 1 clip classes, 1 pictures"), std::string::npos) << out;
}

TEST(OutsideInput, TheGameArtPassesTheWholeCheck) {
    std::string out;
    EXPECT_EQ(run("--check-art '" + std::string(SIXROOMS_SOURCE_DIR) + "/art'", out), 0) << out;
}

TEST(OutsideInput, AFolderGivenAsTheScriptIsRefused) {
    Folder data;
    std::string out;
    EXPECT_EQ(run("--headless --script '" + data.path.string() + "'", out), 1) << out;
    EXPECT_NE(out.find("cannot read script " + data.path.string() +
                       ": it is a folder, not a script file"),
              std::string::npos)
        << out;
}

}  // namespace

namespace {

// A command line asks for one run: two modes, or an option the mode does nothing with, are
// refused with the usage before anything loads, never one of them dropped silently.
TEST(OutsideInput, ACommandLineOfTwoRunsOrAStrayOptionIsRefused) {
    struct Case {
        const char* args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"--solve --monkey 5", "--solve and --monkey are two different runs"},
        {"--check-art art --monkey 5", "--check-art and --monkey are two different runs"},
        {"--solve --check-targets", "--solve and --check-targets are two different runs"},
        {"--headless --script x.run --monkey 5", "--headless and --monkey are two different runs"},
        {"--check-saves --solve", "--solve and --check-saves are two different runs"},
        {"--solve --offline", "--offline does nothing with --solve"},
        {"--monkey 3 --known k.txt", "--known does nothing with --monkey"},
        {"--minutes 3", "--minutes does nothing with the window"},
        {"--headless --script x.run --frame-times t.csv", "--frame-times does nothing with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out;
        EXPECT_EQ(run(c.args, out), 2) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_NE(out.find("usage:"), std::string::npos) << out;
    }
}

}  // namespace
