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
    // The args are appended as they stand, so a path in them must bring its own single quotes.
    return gametest::runCommand("timeout 60 '" + std::string(SIXROOMS_BINARY) + "' " + args,
                                output);
}

// A scratch folder that lives as long as its object and is removed with all it holds. The process
// id keeps test programs running side by side apart, and the counter does the same for the folders
// of one process: process 4321 gets sixrooms-outside-4321-0, then sixrooms-outside-4321-1.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("sixrooms-outside-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(counter()++));
    // An ofstream does not make missing folders, so pictures must be there before put writes into
    // it.
    Folder() { fs::create_directories(path / "pictures"); }
    ~Folder() { fs::remove_all(path); }
    static int& counter() {
        static int n = 0;
        return n;
    }
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // program is started.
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
    // Each row breaks one thing. 1e400 is above the largest double, about 1.8e308. 4294967297 is
    // 2^32 + 1 and would become 1, a valid count, if it were cut to 32 bits before the range
    // check. The broken picture closes a g while its rect is still open; for it only the file's
    // name is expected, not the parser's wording.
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
        // Status 1 is the program's own refusal; a hang would give 124.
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

// A script is read only from a file of a script's size; what cannot be one is refused with a
// message naming it, at once: a folder would read as nothing (a run that passes having run
// nothing), a device or an endless file would be read for ever.
TEST(OutsideInput, WhatCannotBeAScriptIsRefused) {
    Folder data;
    const fs::path huge = data.path / "huge.run";
    std::ofstream(huge).close();
    fs::resize_file(huge, std::uintmax_t(65) << 20);  // sparse: no time or disk to make it
    struct Case {
        std::string script;
        std::string says;
    };
    const std::vector<Case> cases = {
        {data.path.string(), ": it is a folder, not a script file"},
        {"/dev/zero", ": not a regular file"},
        {huge.string(), ": it is 65 MB, more than a script's 64 MB"},
        {(data.path / "none.run").string(), ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string out;
        EXPECT_EQ(run("--headless --script '" + c.script + "'", out), 1) << out;
        EXPECT_NE(out.find("cannot read script " + c.script + c.says), std::string::npos) << out;
    }
}

// Values from outside are refused where they enter, with what was wrong, and a script saved
// with a byte-order mark runs from its first command.
TEST(OutsideInput, ValuesAreTakenOrRefusedWhereTheyEnter) {
    Folder data;
    data.put("bom.run", "\xEF\xBB\xBFprint first\n");
    data.put("min.run", "wait 6000\nset field Ads.min \"" + std::string(1000000, '7') + "\"\n");
    data.put("sec.run", "wait 6000\nset field Ads.sec \"75\"\n");
    const std::string env = "XDG_DATA_HOME='" + data.path.string() + "' ";
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"--headless --script bom.run", 0, "first"},
        {"--headless --arch '' --script bom.run", 2, "--arch needs a value, not an empty text"},
        {"--headless --arch " + std::string(100, 'x') + " --script bom.run", 2,
         "--arch needs the name of a processor architecture, not 100 characters"},
        {"--headless --script min.run", 1,
         "field Ads.min cannot hold \"777777777777777777777777777777777777777... (1000002 "
         "characters) (it holds \"0\")"},
        {"--headless --script sec.run", 1, "field Ads.sec cannot hold \"75\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out;
        EXPECT_EQ(
            gametest::runCommand("cd '" + data.path.string() + "' && " + env + "timeout 60 '" +
                                     std::string(SIXROOMS_BINARY) + "' " + c.args,
                                 out),
            c.status)
            << out.substr(0, 2000);
        EXPECT_NE(out.find(c.says), std::string::npos) << out.substr(0, 2000);
    }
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
