#pragma once
// The game on its real art, headless, with fake device services and a store in memory.
#include "engine/advert_fakes.hpp"
#include "engine/automation.hpp"
#include "engine/fakes.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"
#include "game/context/context.hpp"
#include "game/game.hpp"
#include "game/services/settings.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"

#include <gtest/gtest.h>

#include <ostream>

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
    bool adverts = true;  // false: the advert and rating clients are unsupported
    std::map<std::string, engine::Value> settings;  // what the player's settings hold at start
    std::vector<std::string> languages;             // the system's preferred languages
};

struct Game : engine::FakeDevices {
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    engine::FieldRegistry fields;
    engine::FakeAdNetwork adNet;
    engine::FakeVideoAds video;
    engine::FakeRating rating;
    engine::MemoryStore settings;
    std::unique_ptr<engine::Stage> stage;

    explicit Game(const Device& d = {}) : FakeDevices(d.online, d.arch) {
        MyVar::reset();
        MyVar::lastFrame = 0;
        adNet.available = video.available = rating.available = d.adverts;
        game::setSettings(
            game::loadSettings(std::string(SIXROOMS_SOURCE_DIR) + "/art/settings.json"));
        for (const auto& [k, v] : d.settings) settings.set(k, v);
        engine::Platform p = platform();
        if (d.store) p.store = d.store;
        if (d.network) p.network = d.network;
        p.ads = &adNet;
        p.videoAds = &video;
        p.rating = &rating;
        p.playerSettings = &settings;
        p.languages = d.languages;
        game::install(registry, fields, p);
        stage = std::make_unique<engine::Stage>(d.library ? d.library : art(), registry, scheduler);
        stage->start();
    }
    ~Game() {
        stage.reset();
        engine::setCatalogue(nullptr);
        MyVar::reset();
        MyVar::lastFrame = 0;
    }
    game::Ads& ads() { return *game::Ads::current(); }
    engine::Clip& root() { return stage->root(); }
    engine::DisplayObject* at(const std::string& path) { return root().find(path); }
    engine::Clip* clip(const std::string& path) {
        auto* o = at(path);
        return o ? o->asClip() : nullptr;
    }
    // What a script runs against: this game, its clock moved on by wait(); `out` takes what
    // the script prints.
    engine::ScriptHost scriptHost(std::ostream& out) {
        engine::ScriptHost host;
        host.stage = stage.get();
        host.fields = &fields;
        host.out = &out;
        host.network = &network;
        host.app = &app;
        host.advance = [this](engine::TimeMs ms) { wait(ms); };
        return host;
    }
    // The clock moves on; then, as on the main loop's turn, what the clients brought arrives.
    void wait(engine::TimeMs ms) {
        scheduler.advanceBy(ms);
        adNet.deliver();
        video.deliver();
    }
    // Enters a room straight from the start-up frame, as a new game would.
    void enter(const std::string& label) {
        ads().clock().inPlay = true;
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
    // Item `item` pressed in the bar, moved over `hitPath` and let go there: a drop.
    void drop(int item, const std::string& hitPath) {
        auto* md = at("pannals.content.md" + std::to_string(item));
        auto* hit = at(hitPath);
        ASSERT_TRUE(md && hit) << item << " " << hitPath;
        auto from = md->stageBounds().centre(), to = hit->stageBounds().centre();
        stage->pointerDown(from.x, from.y);
        stage->pointerMove(to.x, to.y);
        stage->pointerUp(to.x, to.y);
    }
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
