#pragma once
// The game on its real art, headless, with fake device services and a store in memory.
#include "engine/automation.hpp"
#include "engine/fakes.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "game/game.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace gametest {

inline std::shared_ptr<engine::Library> art() {
    static auto lib = engine::Library::loadDirectory(std::string(SIXROOMS_SOURCE_DIR) + "/art");
    return lib;
}

// What a test may change about the device and the art; by default the game's own art on an
// "ARM" device that is online.
struct Device {
    std::string arch = "ARM";
    bool online = true;
    engine::Network* network = nullptr;  // a real network instead of the fake one
    engine::Store* store = nullptr;      // another store instead of the one in memory
    std::shared_ptr<engine::Library> library;
    std::map<std::string, engine::Value> settings;  // what the player's settings hold at start
};

struct Game {
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    engine::FieldRegistry fields;
    engine::MemoryStore store;
    engine::FakeNetwork network;
    engine::FakeApplication app;
    engine::FakeBrowser browser;
    engine::FakeSound sound;
    engine::FakePictureLoader pictures;
    engine::MemoryStore settings;
    std::unique_ptr<engine::Stage> stage;

    explicit Game(const Device& d = {}) : network(d.online), app(d.arch) {
        MyVar::reset_fun();
        MyVar::lastFrame = 0;
        for (const auto& [k, v] : d.settings) settings.set(k, v);
        game::install(registry, fields,
                      {d.store ? d.store : &store, d.network ? d.network : &network, &app, &browser,
                       &sound, &pictures, &settings});
        stage = std::make_unique<engine::Stage>(d.library ? d.library : art(), registry, scheduler);
        stage->start();
    }
    ~Game() {
        stage.reset();
        MyVar::reset_fun();
        MyVar::lastFrame = 0;
    }
    game::Ads& ads() { return *game::Ads::current(); }
    engine::Clip& root() { return stage->root(); }
    engine::DisplayObject* at(const std::string& path) { return root().find(path); }
    engine::Clip* clip(const std::string& path) {
        auto* o = at(path);
        return o ? o->asClip() : nullptr;
    }
    void wait(engine::TimeMs ms) { scheduler.advanceBy(ms); }
    // Enters a room straight from the start-up frame, as a new game would.
    void enter(const std::string& label) {
        ads().gametimeStart = true;
        root().gotoAndStop(label);
    }
    // A new game as a player starts one: the title's play control, then the instructions' next.
    void newGame() {
        root().gotoAndStop("playpage");
        press("play_btn");
        press("next_btns");
    }
    // Pointer down and up at the centre of an object, through normal routing.
    void click(const std::string& path) {
        auto* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        auto c = o->stageBounds().centre();
        stage->pointerDown(c.x, c.y);
        stage->pointerUp(c.x, c.y);
    }
    // Pointer down on the object, released away from it: a press and no click.
    void press(const std::string& path) {
        auto* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        auto c = o->stageBounds().centre();
        stage->pointerDown(c.x, c.y);
        stage->pointerUp(-10, -10);
    }
    std::string text(const std::string& path) {
        auto* o = at(path);
        return o && o->kind() == engine::DisplayObject::Kind::Text
                   ? static_cast<engine::TextField*>(o)->text()
                   : "?";
    }
};

}  // namespace gametest
