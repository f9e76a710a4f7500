#pragma once
// The game on its own art, headless, with fake device services and a store in memory; pictures
// the game draws itself (the snow's flakes) are drawn as the headless runner draws them.
#include "engine/automation.hpp"
#include "engine/fakes.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "frontend/picture_decoder.hpp"
#include "game/game.hpp"
#include "game/state/my_var.hpp"

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace bench {

inline std::shared_ptr<engine::Library> art() {
    static auto lib = engine::Library::loadDirectory(std::string(SIXROOMS_SOURCE_DIR) + "/art");
    return lib;
}

struct Game : engine::FakeDevices {
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    engine::FieldRegistry fields;
    frontend::SystemPictureDecoder svg;  // the snow's flakes drawn as the game draws them
    std::unique_ptr<engine::Stage> stage;

    Game() {
        MyVar::reset();
        MyVar::lastFrame = 0;
        engine::Platform platform = this->platform();
        platform.decoder = &svg;
        game::install(registry, fields, platform);
        stage = std::make_unique<engine::Stage>(art(), registry, scheduler);
        stage->start();
    }
    ~Game() {
        stage.reset();
        MyVar::reset();
        MyVar::lastFrame = 0;
    }
};

// Runs the whole game's script, `advance` moving the clock for it. Returns
// the runner's complaint, empty when the script passed.
inline std::string playWholeGame(Game& g, const std::function<void(engine::TimeMs)>& advance) {
    engine::ScriptHost host;
    host.stage = g.stage.get();
    host.fields = &g.fields;
    host.network = &g.network;
    host.app = &g.app;
    std::ostringstream out, err;
    host.out = &out;
    host.advance = advance;
    engine::ScriptRunner runner(host);
    std::ifstream in(std::string(SIXROOMS_SOURCE_DIR) + "/tests/scripts/game_whole.run");
    if (runner.run(in, err, "game_whole.run") != 0) return err.str().empty() ? "failed" : err.str();
    return {};
}

}  // namespace bench
