// sixrooms in a web page: the art from the page's files, the page's services, the browser's
// loop, and the automation script runner for the page's own script.
#include "engine/automation.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "frontend/main_queue.hpp"
#include "frontend/window.hpp"
#include "game/game.hpp"
#include "game/graph/road_maps.hpp"
#include "game/graph/solver.hpp"
#include "game/services/settings.hpp"
#include "game/shell/screens.hpp"
#include "web/page_services.hpp"
#include "web/page_sound.hpp"
#include "web/svg_raster.hpp"

#include <emscripten.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Where the page puts the art (packed beside the program) and mirrors the save record.
constexpr const char* kArtDir = "/art";
constexpr const char* kSaveDir = "/save";

// clang-format off
EM_JS(void, sixrooms_script_done, (int status, const char* output, const char* errors), {
    Module.sixroomsScriptDone(status, UTF8ToString(output), UTF8ToString(errors));
});
// clang-format on

struct Page {
    engine::Stage* stage = nullptr;
    engine::Scheduler* scheduler = nullptr;
    const engine::FieldRegistry* fields = nullptr;
    web::PageNetwork* network = nullptr;
    web::PageApplication* app = nullptr;
    std::optional<std::string> script;  // handed over by the page, run on the next turn
    // Runs a waiting script on the virtual clock, as the headless runner does, in one turn.
    bool runScript() {
        if (!script) return false;
        std::istringstream in(*script);
        script.reset();
        std::ostringstream out, errors;
        engine::ScriptHost host;
        host.stage = stage;
        host.advance = [this](engine::TimeMs ms) { scheduler->advanceBy(ms); };
        host.fields = fields;
        host.out = &out;
        engine::ScriptRunner runner(host);
        int status = runner.run(in, errors, "page script");
        sixrooms_script_done(status, out.str().c_str(), errors.str().c_str());
        return true;
    }
};

Page gPage;

// The map of roads for hints is the whole search of the game, far more than a frame, and the
// page has no thread to make it on: it is made in slices of a few milliseconds, each a task of
// its own between the browser's frames, from the first frame on (while the title waits).
void makeRoads(void*) {
    constexpr double kSliceMs = 8;
    const double until = emscripten_get_now() + kSliceMs;
    EM_ASM(Module.sixroomsRoadSlices = (Module.sixroomsRoadSlices || 0) + 1;);
    do {
        if (game::advanceRoadMap(64)) {
            EM_ASM(Module.sixroomsRoadsMade = performance.now(););
            return;
        }
    } while (emscripten_get_now() < until);
    emscripten_async_call(makeRoads, nullptr, 0);
}

}  // namespace

extern "C" {

// The page's script entry point: the language of `sixrooms --headless --script`. The result
// arrives through Module.sixroomsScriptDone(status, output, errors).
EMSCRIPTEN_KEEPALIVE void sixrooms_run_script(const char* text) {
    gPage.script = text ? text : "";
}

// The page was hidden (0) or shown again (1): the app goes to the background and back.
EMSCRIPTEN_KEEPALIVE void sixrooms_page_shown(int shown) {
    if (gPage.app) gPage.app->setActive(shown != 0);
}

// The page is going away for good (closed, reloaded, left without being kept): as a desktop
// window being closed, the game's last chance to save.
EMSCRIPTEN_KEEPALIVE void sixrooms_page_exiting() {
    if (gPage.app) gPage.app->exiting();
}

// The page's online and offline events.
EMSCRIPTEN_KEEPALIVE void sixrooms_network_changed() {
    if (gPage.network) gPage.network->changed();
}
}

int main() {
    std::shared_ptr<engine::Library> library;
    try {
        library = engine::Library::loadDirectory(kArtDir);
        game::setSettings(game::loadSettings(std::filesystem::path(kArtDir) / "settings.json"));
    } catch (const engine::ArtError& e) {
        std::cerr << "sixrooms: bad art: " << e.what() << "\n";
        return 1;
    } catch (const game::SettingsError& e) {
        std::cerr << "sixrooms: bad settings: " << e.what() << "\n";
        return 1;
    }
    // Every picture starts decoding now, so that rooms draw whole when they are first shown.
    for (const auto& [name, asset] : library->pictures()) web::preparePicture(name, asset->svg);

    // The page's loop outlives main's return to the browser (see runWindow), so everything it
    // uses is kept for the page's life.
    static engine::Scheduler scheduler(library->frameRate());
    static engine::BehaviourRegistry registry;
    static engine::FieldRegistry fields;
    static frontend::MainQueue queue;
    static web::PageStore store(kSaveDir);
    // The player's settings (the pause screen's switches), beside the save record as in the
    // window, never inside it.
    static web::PageStore settings(kSaveDir, frontend::FileStore::kSettingsName,
                                   frontend::FileStore::kSettingsWhat);
    static web::PageNetwork network(queue);
    static web::PageApplication app;
    static web::PageBrowser browser;
    static web::PageSound sound(*library);
    static web::PagePictureDecoder decoder(queue);
    static web::PagePictureLoader pictures(queue, decoder);
    static engine::Platform platform{.store = &store,
                                     .network = &network,
                                     .app = &app,
                                     .browser = &browser,
                                     .sound = &sound,
                                     .pictures = &pictures,
                                     .decoder = &decoder,
                                     .ads = nullptr,
                                     .videoAds = nullptr,
                                     .rating = nullptr,
                                     .playerSettings = &settings,
                                     .languages = web::browserLanguages()};
    static engine::Stage stage(library, registry, scheduler);
    game::install(registry, fields, platform);
    // Whether the page counts as in front (shown) or in the background (hidden).
    fields.add("Page.foreground", [] { return engine::Value(app.active()); });
    try {
        stage.start();
    } catch (const std::exception& e) {
        std::cerr << "sixrooms: the game failed to start: " << e.what() << "\n";
        return 1;
    }
    gPage.stage = &stage;
    gPage.scheduler = &scheduler;
    gPage.fields = &fields;
    gPage.network = &network;
    gPage.app = &app;

    static frontend::WindowOptions window;
    window.fields = &fields;
    window.driver = [] { return gPage.runScript(); };
    window.afterFirstFrame = [] {
        // For the page's figures (bench/page_bench.js): when the first frame was on screen.
        EM_ASM(performance.mark("sixrooms-first-frame"););
        game::startRoadMap(game::graph::Model(gPage.stage->library()));
        emscripten_async_call(makeRoads, nullptr, 0);
    };
    return frontend::runWindow(stage, scheduler, app, queue, window);
}
