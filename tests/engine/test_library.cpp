/*
 * Feeds whole and broken art to the library loader and checks either the loaded classes, pictures
 * and sounds or the message of the ArtError. Broken art stands in tables, where a row pairs it
 * with a piece of the message that must appear, so the place and the cause are both held fixed.
 * Some tests hand over JSON text; others write a folder under the system's temporary directory,
 * load it and remove it at the end. Such a folder is reused within its test, so the files a load
 * depends on must be rewritten before it.
 */
#include "support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace testlib;

namespace {

// Returns the loader's message, or "" when the art loads. The callers look for a text that is not
// empty, so art that loads by mistake fails them too. Another kind of exception is not caught here
// and fails the test by itself.
std::string loadError(const std::string& clips, const std::string& root = "Root") {
    try {
        library(clips, root);
    } catch (const engine::ArtError& e) {
        return e.what();
    }
    return "";
}

// The message must give the path to the fault inside the JSON, such as clips.Root.items[0].alpha,
// so that whoever writes the art can find it. A root that names no class is reported as "root",
// since no clip is at fault.
TEST(Library, MalformedArtNamesFileAndPlace) {
    struct Case {
        const char* clips;
        const char* root;
        // A piece of the message, not the whole: some rows begin with the file name, others hold
        // only the last part.
        const char* expect;
    };
    // The large whole numbers are picked for what a narrowing would make of them: 4294967297 is
    // 2^32 + 1 and would turn into a valid frame 1 if cut to 32 bits, and 18446744073709551615 is
    // the largest unsigned 64-bit value, which reads as -1 when taken as signed. 1e400 does not
    // fit a double, so the JSON parser refuses it and the message can name only the file. A stop
    // is held to the clip's own count, here 3, not to the general limit of 100000.
    std::vector<Case> cases = {
        {R"("Root": {"items": [{"clip": "Nope"}]})", "Root",
         R"(test.json: clips.Root.items[0]: unknown clip class "Nope")"},
        {R"("Root": {"items": [{"picture": "missing.svg"}]})", "Root",
         "clips.Root.items[0]: missing picture \"missing.svg\""},
        {R"("Root": {"items": [{"picture": "../../etc/passwd"}]})", "Root",
         "must be a path inside pictures/"},
        {R"("Root": {"items": [{"picture": "sq", "clip": "Root"}]})", "Root", "exactly one of"},
        {R"("Root": {"items": [{"picture": "sq", "alpha": 2}]})", "Root",
         "clips.Root.items[0].alpha: must be a number from 0 to 1"},
        {R"("Root": {"items": [{"text": "hi"}]})", "Root", "a text needs \"width\" and \"height\""},
        {R"("Root": {"items": [{"text": "hi", "width": 9, "height": 9, "color": "red"}]})", "Root",
         ".color: must be"},
        {R"("Root": {"layers": [{"keys": [{"frame": 3}, {"frame": 2}]}]})", "Root",
         "clips.Root.layers[0].keys[1].frame: keyframes must come in rising frame order"},
        {R"("Root": {"frames": 2, "labels": {"x": 5}})", "Root",
         "clips.Root.frames: 2 frames, but a keyframe or label uses frame 5"},
        {R"("Root": {"items": [{"text": "hi", "width": 9, "height": 9, "fit": "squash"}]})", "Root",
         "clips.Root.items[0].fit: must be \"wrap\" or \"shrink\""},
        {R"("Root": {"items": [{"picture": "sq", "fit": "shrink"}]})", "Root",
         "clips.Root.items[0].fit: unknown key"},
        {R"("Root": {"itmes": []})", "Root", "clips.Root.itmes: unknown key"},
        {R"("Root": {"items": [{"name": "a.b", "picture": "sq"}]})", "Root",
         "a name cannot hold a dot"},
        {R"("Root": {})", "Other", R"(root: unknown clip class "Other")"},
        {R"("Root": {"items": [{"picture": "sq", "settings": {}}]})", "Root",
         "clips.Root.items[0].settings: unknown key"},
        {R"("Root": {"items": [{"clip": "C", "settings": [1]}]}, "C": {})", "Root",
         "clips.Root.items[0].settings: must be an object"},
        {R"("Root": {"items": [{"clip": "C", "settings": {"a": [1, "x"]}}]}, "C": {})", "Root",
         "clips.Root.items[0].settings.a: must be a number, true or false, a text or a list"},
        {R"("Root": {"items": [{"clip": "C", "settings": {"a": {"b": 1}}}]}, "C": {})", "Root",
         "settings.a: must be"},
        // Numbers past what they can mean are refused where they stand, not wrapped or kept.
        {R"("Root": {"items": [{"picture": "sq", "x": 1e400}]})", "Root",
         "test.json: cannot be read (number overflow parsing '1e400')"},
        {R"("Root": {"frames": 4294967297})", "Root",
         "clips.Root.frames: must be a whole number from 1 to 100000"},
        {R"("Root": {"layers": [{"keys": [{"frame": 4294967297}]}]})", "Root",
         "clips.Root.layers[0].keys[0].frame: must be a frame number from 1 to 100000"},
        {R"("Root": {"labels": {"end": 18446744073709551615}})", "Root",
         "clips.Root.labels.end: must be a frame number from 1 to 100000"},
        {R"("Root": {"frames": 3, "stops": [4294967297]})", "Root",
         "clips.Root.stops[0]: must be a frame number from 1 to 3"},
        {R"("Root": {"items": [{"picture": "sq", "x": 1e300}]})", "Root",
         "clips.Root.items[0].x: must be a number from -1000000 to 1000000"},
        {R"("Root": {"items": [{"picture": "sq", "scale": -1e9}]})", "Root",
         "clips.Root.items[0].scale: must be a number from -1000 to 1000"},
        {R"("Root": {"mask": [0, 0, -5, 10]})", "Root",
         "clips.Root.mask[2]: must be a number from 0 to 1000000"},
        {R"("Root": {"items": [{"text": "hi", "width": 9, "height": 9, "size": 0}]})", "Root",
         "clips.Root.items[0].size: must be a number above 0 up to 1024"},
    };
    for (const auto& c : cases) {
        auto msg = loadError(c.clips, c.root);
        EXPECT_NE(msg.find(c.expect), std::string::npos) << "got: " << msg;
    }
}

// A setting keeps the type it had in the JSON. std::get throws when the variant holds another
// type, so these lines check the type along with the value.
TEST(Library, ComponentsGetTheirSettings) {
    auto lib = library(
        R"("Root": {"items": [{"clip": "C", "settings": {"n": 4.5, "on": true, "s": "t",
                                                         "l": ["a", "b"], "e": []}}]}, "C": {})");
    // Items written straight on a class, without layers, are found in the first keyframe of the
    // first layer. The reference points into the library, so lib has to outlive it.
    const auto& settings = lib->find("Root")->layers[0].keys[0].items[0].settings;
    EXPECT_EQ(std::get<double>(settings.at("n")), 4.5);
    EXPECT_EQ(std::get<bool>(settings.at("on")), true);
    EXPECT_EQ(std::get<std::string>(settings.at("s")), "t");
    EXPECT_EQ(std::get<std::vector<std::string>>(settings.at("l")),
              (std::vector<std::string>{"a", "b"}));
    // An empty list has no element to show its type; it is held as a list of texts.
    EXPECT_TRUE(std::get<std::vector<std::string>>(settings.at("e")).empty());
}

// The limits themselves are allowed: a frame rate of 240 with a width of 16384 loads. 1e-300 is
// above zero and still refused, because the lowest rate is 1. The picture's side is read from the
// SVG text, where 1e7 means 10000000 pixels.
TEST(Library, TheStageAndPictureSizesAreBounded) {
    struct Case {
        const char* stage;
        const char* picture;
        const char* expect;  // empty: loads
    };
    const char* sq = testlib::kSquare;
    std::vector<Case> cases = {
        {R"({"frameRate": 1e300})", sq, "stage.frameRate: must be a number from 1 to 240"},
        {R"({"frameRate": 1e-300})", sq, "stage.frameRate: must be a number from 1 to 240"},
        {R"({"frameRate": 0})", sq, "stage.frameRate: must be a number from 1 to 240"},
        {R"({"width": 1e9})", sq, "stage.width: must be a number from 1 to 16384"},
        {R"({"fps": 30})", sq, "stage.fps: unknown key"},
        {R"({"frameRate": 240, "width": 16384})", sq, ""},
        {"{}", "<svg xmlns='http://www.w3.org/2000/svg' width='1e7' height='10'/>",
         "pictures.sq: picture \"sq\" is 10000000 x 10 pixels; a side may be at most 16384"},
    };
    for (const auto& c : cases) {
        // A braced list made up of name and value pairs becomes a JSON object, and other lists
        // become arrays. The extra braces round the picture therefore make "items" an array
        // holding one object.
        nlohmann::json lib = {{"root", "Root"},
                              {"stage", nlohmann::json::parse(c.stage)},
                              {"pictures", {{"sq", c.picture}}},
                              {"clips", {{"Root", {{"items", {{{"picture", "sq"}}}}}}}}};
        std::string error;
        try {
            engine::Library::fromJson(lib.dump(), {}, "test.json");
        } catch (const engine::ArtError& e) {
            error = e.what();
        }
        // An empty text is found in any message, so the rows that must load need a comparison of
        // their own.
        if (*c.expect)
            EXPECT_NE(error.find(c.expect), std::string::npos) << c.stage << " gave: " << error;
        else
            EXPECT_EQ(error, "") << c.stage;
    }
}

TEST(Library, ErrorsInFilesNameTheFileAndLine) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    auto dir =
        std::filesystem::temp_directory_path() / ("sixrooms-lib-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "clips");
    // The unnamed stream is closed at the end of its statement, so the whole text is on disk
    // before the library is loaded.
    std::ofstream(dir / "library.json")
        << R"({"root": "Root", "clips": ["clips/a.json", "clips/b.json"]})";
    std::ofstream(dir / "clips/a.json") << R"({"clips": {"Root": {"items": []}}})";
    // The line break in the text puts the stray bracket on the second line of the file, which the
    // message has to name.
    std::ofstream(dir / "clips/b.json") << "{\"clips\": {\n  \"X\": {\"items\": [}\n}}";
    try {
        engine::Library::loadDirectory(dir);
        // Reports the failure without leaving the test, so the later steps and the removal of the
        // folder still run.
        ADD_FAILURE() << "loaded a broken library";
    } catch (const engine::ArtError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("clips/b.json: line 2"), std::string::npos) << m;
    }
    // Now b.json is sound JSON but defines Root, as a.json does, so the load gets past parsing and
    // reaches the check for a class defined twice.
    std::ofstream(dir / "clips/b.json") << R"({"clips": {"Root": {"items": []}}})";
    try {
        engine::Library::loadDirectory(dir);
        ADD_FAILURE() << "loaded a class defined twice";
    } catch (const engine::ArtError& e) {
        EXPECT_NE(std::string(e.what()).find("class defined twice"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(dir);
    // With the folder gone, a missing library must also come out as an ArtError, not as an error
    // of the file system.
    EXPECT_THROW(engine::Library::loadDirectory(dir), engine::ArtError);
}

// Clip files and pictures are read side by side; the fault told is still the first one met in
// the order of the clip list, then of the items.
TEST(Library, TheFirstFaultInTheListIsTheOneTold) {
    auto dir =
        std::filesystem::temp_directory_path() / ("sixrooms-order-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "clips");
    std::filesystem::create_directories(dir / "pictures");
    std::ofstream(dir / "pictures/ok.svg") << testlib::kSquare;
    // It has no width, height or viewBox, so no size can be worked out for it.
    std::ofstream(dir / "pictures/sizeless.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    const std::string good = R"({"clips": {"A": {"items": [{"picture": "ok.svg"}]}}})";
    const std::string goodB = R"({"clips": {"B": {"items": [{"picture": "ok.svg"}]}}})";
    // The texts a and b are the contents of the two clip files. Both are written for each row,
    // even where the clip list names only one of them.
    const struct {
        const char* clipList;
        std::string a, b;
        // Most broken rows hold two faults or more, and only the one named here may be told. In
        // the first two rows the entry 5 and the missing file change places, and the fault told
        // changes with them. A class defined twice stands apart: it is told from b.json although
        // a.json holds an unknown key. Within one item an unknown class comes before bad settings.
        const char* expect;  // empty: loads
    } cases[] = {
        {R"(["clips/a.json", "clips/nothing.json", 5])", good, "", "nothing.json: cannot be read"},
        {R"(["clips/a.json", 5, "clips/nothing.json"])", good, "", "clips[1]: must be a file name"},
        {R"(["clips/a.json", "clips/b.json"])",
         R"({"clips": {"A": {"items": [{"picture": "gone.svg"}, {"picture": "ok.svg", "z": 1}]}}})",
         R"({"clips": {"B": {"itmes": []}}})", "a.json: clips.A.items[0]: missing picture"},
        {R"(["clips/a.json", "clips/b.json"])",
         R"({"clips": {"A": {"items": [{"picture": "ok.svg"}, {"picture": "ok.svg", "z": 1}]}}})",
         R"({"clips": {"B": {"items": [{"picture": "gone.svg"}]}}})",
         "a.json: clips.A.items[1].z: unknown key"},
        {R"(["clips/a.json", "clips/b.json"])", good,
         R"({"clips": {"B": {"items": [{"picture": "sizeless.svg"}, {"picture": "gone.svg"}]}}})",
         "b.json: clips.B.items[0]: picture \"sizeless.svg\" has no usable width and height"},
        {R"(["clips/a.json", "clips/b.json"])", good,
         R"({"clips": {"B": {"items": [{"picture": "ok.svg"}]}}})", ""},
        {R"(["clips/a.json", "clips/b.json"])",
         R"({"clips": {"A": {"itmes": []}, "X": {"items": []}}})",
         R"({"clips": {"X": {"items": []}}})", "b.json: clips.X: class defined twice"},
        // A class is found by name once every file is loaded; not finding it is a fault of the
        // item that placed it, in its turn.
        {R"(["clips/a.json", "clips/b.json"])",
         R"({"clips": {"A": {"items": [{"clip": "Nope"}, {"picture": "gone.svg"}]}}})",
         R"({"clips": {"B": {"items": [{"picture": "gone.svg"}]}}})",
         "a.json: clips.A.items[0]: unknown clip class \"Nope\""},
        {R"(["clips/a.json", "clips/b.json"])",
         R"({"clips": {"A": {"items": [{"picture": "gone.svg"}, {"clip": "Nope"}]}}})", goodB,
         "a.json: clips.A.items[0]: missing picture"},
        {R"(["clips/a.json", "clips/b.json"])",
         R"({"clips": {"A": {"items": [{"clip": "Nope", "settings": [1]}]}}})", goodB,
         "a.json: clips.A.items[0]: unknown clip class"},
        {R"(["clips/a.json", "clips/b.json"])",
         R"({"clips": {"A": {"items": [{"clip": "A"}, {"picture": "ok.svg", "alpha": 2}]}}})",
         goodB, "a.json: clips.A.items[1].alpha: must be a number"},
    };
    for (const auto& c : cases) {
        // Opening a file this way empties it first, so nothing of the row before is left in the
        // three files.
        std::ofstream(dir / "library.json") << R"({"root": "A", "clips": )" << c.clipList << "}";
        std::ofstream(dir / "clips/a.json") << c.a;
        std::ofstream(dir / "clips/b.json") << c.b;
        std::string error;
        try {
            auto lib = engine::Library::loadDirectory(dir);
            // A picture named in both files is one, read once, with its size.
            EXPECT_EQ(lib->pictures().size(), 1u);
            const auto& ok = *lib->pictures().at("ok.svg");
            EXPECT_EQ(ok.svg, testlib::kSquare);
            EXPECT_GT(ok.width, 0);
            // Compared by address: a second copy of the picture with the same contents would not
            // pass.
            EXPECT_EQ(lib->find("A")->layers[0].keys[0].items[0].picture.get(), &ok);
            // The files' classes are loaded side by side, each naming its own pictures; the
            // picture stays one for every class that places it.
            if (const auto* b = lib->find("B")) {
                EXPECT_EQ(b->layers[0].keys[0].items[0].picture.get(), &ok);
            }
        } catch (const engine::ArtError& e) {
            error = e.what();
        }
        if (*c.expect)
            EXPECT_NE(error.find(c.expect), std::string::npos) << c.clipList << " gave: " << error;
        else
            EXPECT_EQ(error, "");
    }
    // A class placed from another file is that file's class.
    std::ofstream(dir / "library.json")
        << R"({"root": "A", "clips": ["clips/a.json", "clips/b.json"]})";
    // B is placed by a file that stands before the one defining it, so the order of the list must
    // not matter for finding a class.
    std::ofstream(dir / "clips/a.json") << R"({"clips": {"A": {"items": [{"clip": "B"}]}}})";
    std::ofstream(dir / "clips/b.json")
        << R"({"clips": {"B": {"items": [{"picture": "ok.svg"}]}}})";
    auto lib = engine::Library::loadDirectory(dir);
    // The placed item must point at the very class that a lookup by name returns.
    EXPECT_EQ(lib->find("A")->layers[0].keys[0].items[0].clipClass, lib->find("B"));
    std::filesystem::remove_all(dir);
}

TEST(Library, SoundsAreNamedFilesInsideTheArt) {
    auto dir =
        std::filesystem::temp_directory_path() / ("sixrooms-sounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sounds");
    // Four letters are no playable sound, yet the load is expected to succeed: only the file's
    // presence is tested here, not its contents.
    std::ofstream(dir / "sounds/tap.wav") << "RIFF";
    // Gives back either the loaded sounds as "name=file " or the error's message, so one string
    // can be checked for both outcomes. It rewrites library.json on each call and leaves the
    // sounds folder as it is.
    auto load = [&](const std::string& sounds) -> std::string {
        std::ofstream(dir / "library.json")
            << R"({"root": "Root", "sounds": )" << sounds << R"(, "clips": {"Root": {}}})";
        try {
            auto lib = engine::Library::loadDirectory(dir);
            std::string names;
            for (const auto& [name, path] : lib->sounds())
                names += name + "=" + path.filename().string() + " ";
            return names;
        } catch (const engine::ArtError& e) {
            return e.what();
        }
    };
    EXPECT_EQ(load(R"({"Tap": "sounds/tap.wav"})"), "Tap=tap.wav ");
    EXPECT_NE(load(R"({"Door": "sounds/door.wav"})").find("sounds.Door: missing sound file"),
              std::string::npos);
    // The complaint must be about the path leaving the art folder, not about a missing file.
    EXPECT_NE(load(R"({"Tap": "../tap.wav"})").find("must be a path inside the art folder"),
              std::string::npos);
    EXPECT_NE(load(R"({"Tap": 3})").find("sounds.Tap: must be a file name"), std::string::npos);
    EXPECT_NE(load(R"({"Tap": "sounds"})").find("missing sound file"), std::string::npos)
        << "a folder is not a sound";
    std::filesystem::remove_all(dir);
}

// Width and height may stand in single or double quotes, with or without "px". Without them the
// viewBox gives the size, so '0 0 720 480' means 720 x 480. A percentage has nothing to be
// measured against and is refused, as is text with no svg element.
TEST(Library, PictureSizeFromSvgAttributes) {
    struct Case {
        const char* svg;
        bool ok;
        double w, h;
    };
    for (auto c : std::vector<Case>{{"<svg width='64' height='32'>", true, 64, 32},
                                    {"<svg width=\"64px\" height=\"32px\">", true, 64, 32},
                                    {"<svg viewBox='0 0 720 480'>", true, 720, 480},
                                    {"<svg width='50%' height='10'>", false, 0, 0},
                                    {"<rect/>", false, 0, 0}}) {
        double w = 0, h = 0;
        EXPECT_EQ(engine::svgSize(c.svg, w, h), c.ok) << c.svg;
        // The sizes are compared only after a success; what a failed call leaves in w and h is not
        // part of the test.
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

}  // namespace
