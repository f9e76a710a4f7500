// sixrooms: the game in a window, or headless on a virtual clock driven by a script.
#include "engine/advert_fakes.hpp"
#include "engine/automation.hpp"
#include "engine/catalogue.hpp"
#include "engine/library.hpp"
#include "engine/recorder.hpp"
#include "engine/stage.hpp"
#include "frontend/architecture.hpp"
#include "frontend/browser.hpp"
#include "frontend/font_measure.hpp"
#include "frontend/hit_shapes.hpp"
#include "frontend/house_ads.hpp"
#include "frontend/main_queue.hpp"
#include "frontend/network_linux.hpp"
#include "frontend/picture_check.hpp"
#include "frontend/picture_decoder.hpp"
#include "frontend/picture_ink.hpp"
#include "frontend/picture_loader.hpp"
#include "frontend/sound.hpp"
#include "frontend/store_file.hpp"
#include "frontend/window.hpp"
#include "game/check/art_check.hpp"
#include "game/check/text_fit.hpp"
#include "game/game.hpp"
#include "game/graph/consistency.hpp"
#include "game/graph/coverage.hpp"
#include "game/graph/road_maps.hpp"
#include "game/graph/solution_script.hpp"
#include "game/graph/solver.hpp"
#include "game/graph/targets.hpp"
#include "game/services/exit_dialog.hpp"
#include "game/services/language.hpp"
#include "game/services/links.hpp"
#include "game/services/rating.hpp"
#include "game/services/settings.hpp"
#include "game/shell/screens.hpp"

#include "app/check_saves.hpp"
#include "app/headless.hpp"
#include "app/monkey.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

const char* kUsage =
    "usage: sixrooms [--art DIR] [--script FILE] [--record FILE] [--no-adverts]  play in a window "
    "(a script "
    "runs on the real clock; --record writes the game as a script)\n"
    "       sixrooms --headless --script FILE [--art DIR] [--offline] [--arch NAME] "
    "[--no-adverts]\n"
    "                [--check-invariants]\n"
    "       sixrooms --monkey SEED [--minutes N] [--without ACTIONS] [--road] [--seeds N]\n"
    "                [--write-run FILE]  random play for N simulated minutes (20), every step\n"
    "                checked; --road: the solver's road to the end screen with detours\n"
    "       sixrooms --frame-times FILE [...]     the window, writing each frame's times to FILE\n"
    "                [--redraw-all]               (every frame drawn whole, to compare)\n"
    "       sixrooms --check-art DIR              load and check a clip library\n"
    "       sixrooms --solve [--script FILE] [--art DIR]  search every state of the game: the\n"
    "                                             shortest solution (as a script) and dead ends\n"
    "       sixrooms --solve --record FILE        the road to the end from a saved record\n"
    "       sixrooms --check-saves [--script FILE]  leave the game at every moment of a script\n"
    "                                             (the solver's road) in every way, continue,\n"
    "                                             check the end can still be reached\n"
    "       sixrooms --coverage DIR [--art DIR]   items against targets, content reached (DIR/\n"
    "                                             coverage.md and coverage.html)\n"
    "       sixrooms --check-targets [--known FILE] [--art DIR]  touch targets too small or\n"
    "                                             overlapping on the solver's road\n"
    "       sixrooms --texts-template [--art DIR] the translators' template of every text\n"
    "       sixrooms --catalogue-status FILE [--art DIR]  texts of a catalogue missing, changed\n"
    "                                             moved or gone\n"
    "       (the window and --headless take --language CODE: play in that language)\n";

// When the worker starts on the hints' map of every road: after the first frames, inside the
// intro's hold, long before a game can be paused.
constexpr engine::TimeMs kRoadMapAfter = 1000;

// The player's settings, beside the save record and never inside it.

struct Options {
    bool headless = false;
    std::string script;
    std::string art;
    bool offline = false;
    bool noAdverts = false;
    bool redrawAll = false;
    std::string arch = "ARM";
    std::string checkArt;
    std::string record;
    bool firstFrameExit = false;
    bool solve = false;
    std::string coverage;
    bool checkTargets = false;
    std::string known;
    std::string frameTimes;
    bool checkInvariants = false;
    bool checkSaves = false;
    std::optional<std::uint64_t> monkeySeed;
    std::optional<double> monkeyMinutes;
    std::set<app::MonkeyAction> monkeyWithout;
    bool monkeyRoad = false;
    std::uint64_t monkeySeeds = 1;
    std::string monkeyRun;
    std::string language;
    bool textsTemplate = false;
    std::string catalogueStatus;
    std::vector<std::string> given;  // every option on the command line, in order
};

// The modes, each one function below; one at a time.
enum class Mode {
    Window,
    Headless,
    CheckArt,
    Solve,
    Coverage,
    CheckTargets,
    CheckSaves,
    Monkey,
    TextsTemplate,
    CatalogueStatus
};

const char* modeFlag(Mode m) {
    switch (m) {
        case Mode::Window:
            return "the window";
        case Mode::Headless:
            return "--headless";
        case Mode::CheckArt:
            return "--check-art";
        case Mode::Solve:
            return "--solve";
        case Mode::Coverage:
            return "--coverage";
        case Mode::CheckTargets:
            return "--check-targets";
        case Mode::CheckSaves:
            return "--check-saves";
        case Mode::Monkey:
            return "--monkey";
        case Mode::TextsTemplate:
            return "--texts-template";
        case Mode::CatalogueStatus:
            return "--catalogue-status";
    }
    return "";
}

// Which modes each option means something in; given to another, it is refused rather than
// silently doing nothing.
bool optionFits(const std::string& option, Mode m) {
    using M = Mode;
    struct Fit {
        const char* option;
        std::initializer_list<Mode> modes;
    };
    static const Fit fits[] = {
        {"--art",
         {M::Window, M::Headless, M::Solve, M::Coverage, M::CheckTargets, M::CheckSaves, M::Monkey,
          M::TextsTemplate, M::CatalogueStatus}},
        {"--language", {M::Window, M::Headless}},
        {"--script", {M::Window, M::Headless, M::Solve, M::CheckSaves}},
        {"--record", {M::Window, M::Solve}},
        {"--no-adverts", {M::Window, M::Headless}},
        {"--offline", {M::Headless}},
        {"--arch", {M::Headless}},
        {"--check-invariants", {M::Headless}},
        {"--frame-times", {M::Window}},
        {"--redraw-all", {M::Window}},
        {"--first-frame-exit", {M::Window}},
        {"--minutes", {M::Monkey}},
        {"--road", {M::Monkey}},
        {"--seeds", {M::Monkey}},
        {"--write-run", {M::Monkey}},
        {"--without", {M::Monkey}},
        {"--known", {M::CheckTargets}},
    };
    for (const Fit& f : fits)
        if (option == f.option)
            return std::find(f.modes.begin(), f.modes.end(), m) != f.modes.end();
    return true;  // the mode flags themselves
}

// A whole number from 0 (the monkey's seed); nothing for anything else.
std::optional<std::uint64_t> seedNumber(const std::string& text) {
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoull(text);
}

bool parse(int argc, char** argv, Options& o, std::string& error) {
    std::vector<std::string> a(argv + 1, argv + argc);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].rfind("--", 0) == 0) o.given.push_back(a[i]);
        auto value = [&](std::string& out) {
            if (i + 1 >= a.size()) {
                error = a[i] + " needs a value";
                return false;
            }
            out = a[++i];
            // An empty value (a variable that was not set) would start a run on nothing.
            if (out.empty()) {
                error = a[i - 1] + " needs a value, not an empty text";
                return false;
            }
            return true;
        };
        if (a[i] == "--headless")
            o.headless = true;
        else if (a[i] == "--offline")
            o.offline = true;
        else if (a[i] == "--solve")
            o.solve = true;
        else if (a[i] == "--no-adverts")
            o.noAdverts = true;
        else if (a[i] == "--redraw-all")
            o.redrawAll = true;
        else if (a[i] == "--check-targets")
            o.checkTargets = true;
        else if (a[i] == "--first-frame-exit")
            o.firstFrameExit = true;
        else if (a[i] == "--check-invariants")
            o.checkInvariants = true;
        else if (a[i] == "--check-saves")
            o.checkSaves = true;
        else if (a[i] == "--road")
            o.monkeyRoad = true;
        else if (a[i] == "--write-run") {
            if (!value(o.monkeyRun)) return false;
        } else if (a[i] == "--seeds") {
            std::string n;
            if (!value(n)) return false;
            auto v = seedNumber(n);
            if (!v || *v < 1 || *v > 100000) {
                error = "--seeds needs a count of seeds from 1 to 100000, not " + n;
                return false;
            }
            o.monkeySeeds = *v;
        } else if (a[i] == "--monkey") {
            std::string seed;
            if (!value(seed)) return false;
            o.monkeySeed = seedNumber(seed);
            if (!o.monkeySeed) {
                error = "--monkey needs a seed from 0 to 9999999999999999999, not " + seed;
                return false;
            }
        } else if (a[i] == "--minutes") {
            std::string n;
            if (!value(n)) return false;
            auto v = engine::parseValue(n);
            // Up to a simulated year: a run's cost grows with its length.
            if (!v || !v->isNumber() || !(v->asNumber() > 0 && v->asNumber() <= 525600)) {
                error =
                    "--minutes needs a number of simulated minutes above 0 up to 525600, not " + n;
                return false;
            }
            o.monkeyMinutes = v->asNumber();
        } else if (a[i] == "--without") {
            std::string list;
            if (!value(list)) return false;
            std::stringstream ss(list);
            std::string name;
            while (std::getline(ss, name, ',')) {
                bool known = false;
                for (auto act :
                     {app::MonkeyAction::Drag, app::MonkeyAction::Stray, app::MonkeyAction::Network,
                      app::MonkeyAction::Background, app::MonkeyAction::Restart,
                      app::MonkeyAction::Kill, app::MonkeyAction::Rest, app::MonkeyAction::Keys})
                    if (name == app::monkeyActionName(act))
                        o.monkeyWithout.insert(act), known = true;
                if (!known) {
                    error =
                        "--without takes drag, stray, network, background, restart, kill, rest, "
                        "keys; "
                        "not " +
                        name;
                    return false;
                }
            }
        } else if (a[i] == "--script") {
            if (!value(o.script)) return false;
        } else if (a[i] == "--frame-times") {
            if (!value(o.frameTimes)) return false;
        } else if (a[i] == "--art") {
            if (!value(o.art)) return false;
        } else if (a[i] == "--arch") {
            if (!value(o.arch)) return false;
            // A device names its processor in a word ("ARM", "x86_64").
            if (o.arch.size() > 64) {
                error = "--arch needs the name of a processor architecture, not " +
                        std::to_string(o.arch.size()) + " characters";
                return false;
            }
        } else if (a[i] == "--known") {
            if (!value(o.known)) return false;
        } else if (a[i] == "--coverage") {
            if (!value(o.coverage)) return false;
        } else if (a[i] == "--record") {
            if (!value(o.record)) return false;
        } else if (a[i] == "--check-art") {
            if (!value(o.checkArt)) return false;
        } else if (a[i] == "--language") {
            if (!value(o.language)) return false;
        } else if (a[i] == "--texts-template") {
            o.textsTemplate = true;
        } else if (a[i] == "--catalogue-status") {
            if (!value(o.catalogueStatus)) return false;
        } else if (a[i] == "--help" || a[i] == "-h") {
            error = "";
            return false;
        } else {
            error = "unknown option " + a[i];
            return false;
        }
    }
    return true;
}

// The one mode the options ask for; false (with the reason) when they ask for two, or give an
// option the mode does nothing with.
bool pickMode(const Options& o, Mode& mode, std::string& error) {
    std::vector<Mode> asked;
    if (o.headless) asked.push_back(Mode::Headless);
    if (!o.checkArt.empty()) asked.push_back(Mode::CheckArt);
    if (o.solve) asked.push_back(Mode::Solve);
    if (!o.coverage.empty()) asked.push_back(Mode::Coverage);
    if (o.checkTargets) asked.push_back(Mode::CheckTargets);
    if (o.checkSaves) asked.push_back(Mode::CheckSaves);
    if (o.monkeySeed) asked.push_back(Mode::Monkey);
    if (o.textsTemplate) asked.push_back(Mode::TextsTemplate);
    if (!o.catalogueStatus.empty()) asked.push_back(Mode::CatalogueStatus);
    if (asked.size() > 1) {
        error = std::string(modeFlag(asked[0])) + " and " + modeFlag(asked[1]) +
                " are two different runs; give one of them";
        return false;
    }
    mode = asked.empty() ? Mode::Window : asked.front();
    for (const std::string& option : o.given)
        if (!optionFits(option, mode)) {
            error = option + " does nothing with " + modeFlag(mode);
            return false;
        }
    if (mode == Mode::Solve && !o.record.empty() && !o.script.empty()) {
        error = "--solve --record FILE solves from a saved record; it writes no script";
        return false;
    }
    if (mode == Mode::Headless && o.script.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    return true;
}

// Why the file cannot be a script; empty when it can.
std::string scriptFileProblem(const std::string& path) {
    // Far above any script: a recorded hour of play is a few megabytes.
    constexpr std::uintmax_t kMostScriptBytes = 64u << 20;
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec) return ec.message();
    if (std::filesystem::is_directory(status)) return "it is a folder, not a script file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return ec.message();
    if (size > kMostScriptBytes)
        return "it is " + std::to_string(size >> 20) + " MB, more than a script's " +
               std::to_string(kMostScriptBytes >> 20) + " MB";
    return {};
}

// The game's own art: beside an installed binary, else the source tree it was built from.
std::string defaultArt(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::path(argv0);
    auto installed = exe.parent_path().parent_path() / "share" / "sixrooms" / "art";
    if (std::filesystem::exists(installed / "library.json", ec)) return installed.string();
    return SIXROOMS_ART_DIR;
}

// Binds the game to the services and starts it on its first frame.
bool startGame(engine::Stage& stage, engine::BehaviourRegistry& registry,
               engine::FieldRegistry& fields, const engine::Platform& platform) {
    game::install(registry, fields, platform);
    try {
        stage.start();
    } catch (const std::exception& e) {
        std::cerr << "sixrooms: the game failed to start: " << e.what() << "\n";
        return false;
    }
    return true;
}

// `--solve`: the graph of the game searched; exits 1 when a dead end exists or the end cannot
// be reached, so that a changed rule that strands a player fails the build.
int solveGame(const engine::Library& art, const std::string& scriptFile) {
    game::graph::Model model(art);
    auto result = game::graph::solve(model);
    game::graph::report(result, std::cout);
    if (!scriptFile.empty() && result.finishable) {
        std::ofstream out(scriptFile);
        out << game::graph::solutionScript(model, result.solution);
        if (!out) {
            std::cerr << "sixrooms: cannot write " << scriptFile << "\n";
            return 1;
        }
    }
    return result.finishable && result.deadEndCount == 0 ? 0 : 1;
}

// `--solve --record FILE`: the road to the end from a saved game, as the continue would read it
// (mended where it contradicts itself); exits 1 when the end cannot be reached from there.
int solveRecord(const engine::Library& art, const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        std::cerr << "sixrooms: cannot read the record " << file << ": not a regular file\n";
        return 1;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    frontend::FileStore::Values values;
    if (std::string why = frontend::FileStore::parseRecord(text, values); !why.empty()) {
        std::cerr << "sixrooms: " << file << ": " << why << "\n";
        return 1;
    }
    engine::MemoryStore store;
    for (const auto& [k, v] : values) store.set(k, v);
    game::RecordRead read = game::readRecord(store);
    if (read.continuable()) read.mended = game::graph::mendRecord(read.game);
    if (std::string line = game::problemLine(read); !line.empty()) std::cerr << line << "\n";
    if (!read.continuable()) {
        std::cout << "the record names no room to continue in: a new game starts\n";
        return 0;
    }
    game::graph::Model model(art);
    const auto from = game::graph::stateOf(read.game.state, read.game.barItems);
    if (game::graph::Model::finished(from)) {
        std::cout << "the game of this record is won\n";
        return 0;
    }
    const auto road = game::graph::roadFrom(model, from);
    if (road.empty()) {
        std::cout << "the end cannot be reached from this record\n";
        return 1;
    }
    std::size_t uses = 0;
    for (const auto& step : road) uses += step.kind == game::graph::StepKind::Use ? 1 : 0;
    std::cout << "the end is " << road.size() << " steps (" << uses << " uses) away:\n";
    for (const auto& step : road) std::cout << "  " << step.describe() << "\n";
    return 0;
}

// `--coverage DIR`: what the game holds against what the solver's road and the test scripts
// (beside the art, in the source tree) reach.
int writeCoverage(const engine::Library& art, const std::string& dir) {
    game::graph::Model model(art);
    auto solved = game::graph::solve(model, 0);
    std::vector<std::string> scripts;
    std::error_code ec;
    const auto scriptDir =
        std::filesystem::path(SIXROOMS_ART_DIR).parent_path() / "tests" / "scripts";
    for (const auto& e : std::filesystem::recursive_directory_iterator(scriptDir, ec))
        if (e.path().extension() == ".run") {
            std::ifstream in(e.path());
            scripts.emplace_back(std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>());
        }
    auto c = game::graph::coverage(model, solved, scripts);
    std::filesystem::create_directories(dir, ec);
    std::ofstream md(std::filesystem::path(dir) / "coverage.md");
    md << game::graph::coverageMarkdown(c);
    std::ofstream html(std::filesystem::path(dir) / "coverage.html");
    html << game::graph::coverageHtml(c);
    if (!md || !html) {
        std::cerr << "sixrooms: cannot write the coverage into " << dir << "\n";
        return 1;
    }
    std::cout << "coverage of " << c.items.size() << " items on " << c.targets.size()
              << " targets and " << c.content.size() << " pieces of content written to " << dir
              << "\n";
    return 0;
}

// `--check-targets`: plays the solver's road headless, with a store in memory so that no saved
// game is touched, and checks every touch target it shows; exits 1 on a finding that the known
// list does not hold.
// The findings a library's designers accepted: `--known FILE`, else the list the library keeps
// beside its clips (`targets-known.txt`), which a library may go without.
int checkTargets(const std::shared_ptr<engine::Library>& library, const std::string& knownFile,
                 bool knownAsked) {
    game::graph::Model model(*library);
    auto solved = game::graph::solve(model, 0);
    if (!solved.finishable) {
        std::cerr << "sixrooms: the end cannot be reached; no road to play\n";
        return 1;
    }
    std::istringstream script(game::graph::solutionScript(model, solved.solution));
    engine::Scheduler scheduler(library->frameRate());
    engine::BehaviourRegistry registry;
    engine::FieldRegistry fields;
    // The headless devices, but pictures read from files and decoded as the window does (the
    // title's slide show among them).
    engine::FakeDevices devices;
    frontend::SystemPictureDecoder decoder;
    frontend::FilePictureLoader pictures(scheduler);
    engine::Platform platform = devices.platform();
    platform.decoder = &decoder;
    platform.pictures = &pictures;
    engine::Stage stage(library, registry, scheduler);
    if (!startGame(stage, registry, fields, platform)) return 1;
    engine::ScriptHost host;
    host.stage = &stage;
    host.advance = [&](engine::TimeMs ms) { scheduler.advanceBy(ms); };
    host.fields = &fields;
    host.network = &devices.network;
    host.app = &devices.app;
    std::ostringstream quiet;
    host.out = &quiet;
    engine::ScriptRunner runner(host);
    game::graph::TargetReport report;
    if (!game::graph::checkTargets(stage, runner, script, report, std::cerr)) {
        std::cerr << "sixrooms: the solver's road failed to play\n";
        return 1;
    }
    std::set<std::string> known;
    {
        std::error_code ec;
        std::ifstream in(knownFile);
        if (!in && !knownAsked && !std::filesystem::exists(knownFile, ec)) {
            std::cout << "no list of known findings at " << knownFile << ": every finding counts\n";
        } else if (!in) {
            std::cerr << "sixrooms: cannot read the known findings " << knownFile << "\n";
            return 1;
        }
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') known.insert(line);
    }
    std::cout << report.areas << " touch areas on the road; " << report.small()
              << " under 48 dp (64 stage px), " << report.overlaps() << " overlaps\n";
    int fresh = 0;
    const auto findings = report.findings();
    for (const auto& f : findings) {
        const bool isKnown = known.count(f) != 0;
        fresh += isKnown ? 0 : 1;
        std::cout << (isKnown ? "  known: " : "  NEW:   ") << f << "\n";
    }
    for (const auto& k : known)
        if (!findings.count(k)) std::cout << "  gone (drop it from the list): " << k << "\n";
    if (fresh) std::cout << fresh << " new finding(s); the known list is " << knownFile << "\n";
    return fresh ? 1 : 0;
}

}  // namespace

namespace {

// `--check-art DIR`: every picture drawn once, and the game's own art played through every
// set-up the code runs.
int checkArtMode(const std::shared_ptr<engine::Library>& library, const std::string& dir) {
    // Loading reads only what the art format needs of a picture (its size); a picture
    // whose body is broken would fail only when drawn, so the check draws each one.
    int broken = 0;
    for (const auto& [name, picture] : library->pictures()) {
        std::string problem = frontend::svgProblem(picture->svg);
        if (problem.empty()) continue;
        std::cerr << "sixrooms: bad art: "
                  << (picture->file.empty() ? "picture " + name : picture->file.string()) << ": "
                  << problem << "\n";
        ++broken;
    }
    if (broken) return 1;
    // The game's own art is also played through every set-up the code runs.
    int faults = 0;
    if (library->rootClass() == game::kMainClipClass) {
        std::set<std::string> knownSeen;  // a known fault is told once, not per set-up
        for (const auto& f : game::checkGameArt(library, frontend::inkMask)) {
            if (f.known && !knownSeen.insert(f.path + " " + f.what).second) continue;
            std::cerr << "sixrooms: " << dir << ": " << game::describe(f) << "\n";
            faults += f.known ? 0 : 1;
        }
    }
    // Every text of every language in its field, and every character in the font.
    if (library->rootClass() == game::kMainClipClass) {
        frontend::FontMeasure font;
        if (!font.ready()) {
            std::cerr << "sixrooms: cannot start font rendering to lay the texts out\n";
            return 1;
        }
        const game::TextMetrics metrics{
            [&](const std::string& l, int s) { return font.width(l, s); },
            [&](int s) { return font.lineSkip(s); }, [&](int s) { return font.height(s); },
            [&](char32_t c) { return font.hasGlyph(c); }};
        std::vector<game::Language> languages;
        for (const std::string& code : game::languagesOf(dir)) {
            std::vector<std::string> problems;
            languages.push_back({code, game::loadCatalogue(dir, code, problems)});
            for (const std::string& p : problems) std::cerr << "sixrooms: " << p << "\n";
            faults += static_cast<int>(problems.size());
        }
        for (const std::string& f : game::checkTextFit(*library, languages, metrics)) {
            std::cerr << "sixrooms: " << dir << ": text does not fit: " << f << "\n";
            ++faults;
        }
    }
    if (faults) {
        std::cerr << "sixrooms: bad art: " << faults << " fault(s)\n";
        return 1;
    }
    std::cout << "art ok: " << library->classes().size() << " clip classes, "
              << library->pictures().size() << " pictures\n";
    return 0;
}

// `--headless --script FILE`: the game on the virtual clock, driven by the script.
int headlessMode(const std::shared_ptr<engine::Library>& library, const Options& opt) {
    std::ifstream script(opt.script);
    if (!script) {
        std::cerr << "sixrooms: cannot read script " << opt.script << "\n";
        return 1;
    }
    // The same store in the same place as the window's, so a script can continue a game that
    // an earlier run saved.
    app::HeadlessOptions headless;
    headless.online = !opt.offline;
    headless.arch = opt.arch;
    headless.noAdverts = opt.noAdverts;
    headless.checkInvariants = opt.checkInvariants;
    app::HeadlessGame game(library, headless);
    if (!game.start()) return 1;
    engine::ScriptRunner runner(game.host(&std::cout));
    return runner.run(script, std::cerr, opt.script);
}

// The game in a window: the desktop services, the house adverts, the hints' map made on a
// worker, and a script or a recording if asked.
int windowMode(const std::shared_ptr<engine::Library>& library, const Options& opt) {
    engine::Scheduler scheduler(library->frameRate());
    engine::BehaviourRegistry registry;
    engine::FieldRegistry fields;
    frontend::MainQueue queue(frontend::wakeWindow);
    frontend::FileStore store;
    frontend::FileStore settings(store.folder(), frontend::FileStore::kSettingsName,
                                 frontend::FileStore::kSettingsWhat);
    frontend::LinuxNetwork network(queue);
    frontend::SdlApplication app;
    frontend::SystemBrowser systemBrowser;
    game::PacedBrowser browser(systemBrowser, scheduler);
    // The sound is opened once the first frame is up (it costs the start as much as the rest of
    // the program does); a sound asked for before that opens it at once.
    frontend::MixerSound sound(*library, frontend::MixerSound::Opening::Later);
    frontend::CurlPictureLoader pictures(queue);
    frontend::SystemPictureDecoder decoder;
    engine::Stage stage(library, registry, scheduler);
    // Our house adverts lead to the maker's other games.
    const game::Settings& s = game::settings();
    auto house = [&s](const std::vector<game::HouseAdvert>& list) {
        std::vector<frontend::HouseAd> out;
        for (const auto& a : list)
            out.push_back({a.picture, game::detailsPage(s, s.siblings[a.sibling - 1])});
        return out;
    };
    // A press on a house advert says first that a page outside the game opens, as every control
    // that leads out does; the rating service opens its page only when the game has said so.
    game::AnnouncedBrowser announced(browser);
    frontend::HouseServices services{stage, pictures, announced, network};
    frontend::HouseAdNetwork ads(services, house(s.banners), house(s.fullScreen));
    frontend::HouseVideoAds videoAds(services, house(s.videos));
    // The rating prompt's own account lives beside the save record, never in it.
    frontend::HouseRating rating(
        {stage, pictures, browser, network},
        store.path().empty() ? std::filesystem::path() : store.path().parent_path() / "rating.json",
        game::ratingPage(s));
    engine::Platform platform{.store = &store,
                              .network = &network,
                              .app = &app,
                              .browser = &browser,
                              .sound = &sound,
                              .pictures = &pictures,
                              .decoder = &decoder,
                              .ads = opt.noAdverts ? nullptr : &ads,
                              .videoAds = opt.noAdverts ? nullptr : &videoAds,
                              .rating = opt.noAdverts ? nullptr : &rating,
                              .playerSettings = &settings,
                              .languages = frontend::preferredLanguages()};
    // Hit shapes made ahead, as the renderer first draws each picture.
    frontend::SvgShapes shapes(true);
    stage.setShapeSource(&shapes);
    std::ofstream recordFile;
    std::unique_ptr<engine::InputRecorder> recorder;
    if (!opt.record.empty()) {
        recordFile.open(opt.record, std::ios::trunc);
        if (!recordFile) {
            std::cerr << "sixrooms: cannot write the record " << opt.record << "\n";
            return 1;
        }
        recorder = std::make_unique<engine::InputRecorder>(recordFile, scheduler, fields);
        recorder->attach(stage, app, network, opt.noAdverts ? " --no-adverts" : "");
    }
    if (!startGame(stage, registry, fields, platform)) return 1;
    // The map is the whole search of the game, far more than a frame: made on a worker and
    // handed to the game on its own thread, it lets every hint be a walk instead of a search.
    std::thread roads;
    scheduler.setTimeout(kRoadMapAfter, [&roads, &queue, &library] {
        roads = std::thread([&queue, model = game::graph::Model(*library)] {
            auto map = std::make_shared<const game::graph::RoadMap>(model);
            queue.post([map] { game::offerRoadMap(map); });
        });
    });
    frontend::WindowOptions window;
    window.scriptFile = opt.script;
    window.fields = &fields;
    window.firstFrameExit = opt.firstFrameExit;
    window.frameTimesFile = opt.frameTimes;
    window.redrawAll = opt.redrawAll;
    // The first frame's pictures have the processor to themselves: their hit shapes are made
    // once it is up (no pointer is shown before), and the start-up advert's picture is loaded
    // then too (measured on two cores: the first frame at 16 ms without it, 23 ms with it).
    std::vector<const engine::PictureAsset*> shapesLater;
    bool firstFrameUp = false;
    pictures.hold(true);
    window.afterFirstFrame = [&] {
        firstFrameUp = true;
        pictures.hold(false);
        for (const engine::PictureAsset* p : shapesLater) shapes.prepare(*p);
        shapesLater.clear();
        sound.openInBackground();
    };
    window.pictureMade = [&](const engine::PictureAsset& p) {
        if (firstFrameUp)
            shapes.prepare(p);
        else
            shapesLater.push_back(&p);
    };
    int status = frontend::runWindow(stage, scheduler, app, queue, window);
    if (roads.joinable()) roads.join();
    game::offerRoadMap(nullptr);
    // The game quit by itself (no exiting notice): the record ends here.
    if (recorder) recorder->finish();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Textures and rasters are large blocks made on one thread and freed on another. Left to
    // itself the allocator raises its threshold for taking such blocks from the system after
    // the first is freed, then keeps them in arenas it never gives back: a window made large
    // and small again stayed 100 MB bigger. Fixed, every large block goes back when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
    Options opt;
    std::string error;
    Mode mode = Mode::Window;
    if (!parse(argc, argv, opt, error) || !pickMode(opt, mode, error)) {
        if (!error.empty()) std::cerr << "sixrooms: " << error << "\n";
        std::cerr << kUsage;
        return error.empty() ? 0 : 2;
    }

    // The script is read, not written (--solve writes its road there): only a file, and one of
    // a script's size. A folder opens as a stream that reads nothing, so the run would pass
    // having run nothing; a device (/dev/zero) or a pipe would be read for ever.
    if (!opt.script.empty() && mode != Mode::Solve) {
        if (std::string why = scriptFileProblem(opt.script); !why.empty()) {
            std::cerr << "sixrooms: cannot read script " << opt.script << ": " << why << "\n";
            return 1;
        }
    }

    std::shared_ptr<engine::Library> library;
    const std::string artDir = !opt.checkArt.empty() ? opt.checkArt
                               : !opt.art.empty()    ? opt.art
                                                     : defaultArt(argv[0]);
    try {
        library = engine::Library::loadDirectory(artDir);
        // The game's art carries the game's settings beside it; a designer's library of other
        // clips needs none.
        if (library->rootClass() == "Ads")
            game::setSettings(game::loadSettings(std::filesystem::path(artDir) / "settings.json"));
    } catch (const engine::ArtError& e) {
        std::cerr << "sixrooms: bad art: " << e.what() << "\n";
        return 1;
    } catch (const game::SettingsError& e) {
        std::cerr << "sixrooms: bad settings: " << e.what() << "\n";
        return 1;
    }

    if (!opt.language.empty()) game::setLanguageOption(opt.language);
    switch (mode) {
        case Mode::TextsTemplate:
            std::cout << engine::templateText(game::gameTexts(*library));
            return 0;
        case Mode::CatalogueStatus: {
            const auto todo = engine::catalogueStatus(game::gameTexts(*library),
                                                      engine::readPoFile(opt.catalogueStatus),
                                                      opt.catalogueStatus);
            for (const std::string& line : todo) std::cout << line << "\n";
            if (todo.empty()) std::cout << opt.catalogueStatus << ": nothing to do\n";
            return todo.empty() ? 0 : 1;
        }
        case Mode::CheckArt:
            return checkArtMode(library, opt.checkArt);
        case Mode::Monkey: {
            app::MonkeyOptions monkey;
            monkey.seed = *opt.monkeySeed;
            monkey.minutes = opt.monkeyMinutes.value_or(opt.monkeyRoad ? 120 : 20);
            monkey.without = opt.monkeyWithout;
            monkey.road = opt.monkeyRoad;
            monkey.seeds = opt.monkeySeeds;
            monkey.writeRun = opt.monkeyRun;
            return app::runMonkey(library, monkey, std::cout);
        }
        case Mode::Solve:
            return opt.record.empty() ? solveGame(*library, opt.script)
                                      : solveRecord(*library, opt.record);
        case Mode::CheckSaves: {
            app::CheckSavesOptions check;
            check.script = opt.script;
            return app::checkSaves(library, check, std::cout);
        }
        case Mode::Coverage:
            return writeCoverage(*library, opt.coverage);
        case Mode::CheckTargets:
            return checkTargets(
                library,
                !opt.known.empty() ? opt.known
                                   : (std::filesystem::path(artDir) / "targets-known.txt").string(),
                !opt.known.empty());
        case Mode::Headless:
            return headlessMode(library, opt);
        case Mode::Window:
            break;
    }
    return windowMode(library, opt);
}
