#pragma once
// The game headless on a virtual clock with fake device services and the real save file: what
// `--headless` scripts and the monkey player run. It can be closed and started again on the
// same data folder, as a player closing and reopening the app would.
#include "engine/automation.hpp"
#include "engine/fakes.hpp"
#include "engine/library.hpp"
#include "engine/scheduler.hpp"
#include "engine/stage.hpp"
#include "frontend/store_file.hpp"
#include "game/monkey/invariants.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace app {

struct HeadlessOptions {
    bool online = true;
    std::string arch = "ARM";
    bool noAdverts = false;  // the advert and rating clients unsupported, as on some devices
    // The save record's folder; empty: the user's data folder, as in the window.
    std::filesystem::path dataFolder;
    // Check the game's invariants after every event of the clock; a break is thrown as an
    // InvariantBroken from the advance.
    bool checkInvariants = false;
    // The record and the settings kept in memory, not in a folder: a relaunch or a restart
    // carries over what the last flush wrote, as a disk would. For runs that must leave no
    // trace and can be forked.
    bool inMemory = false;
    // Called after every event of the clock (the run then steps event by event).
    std::function<void()> onEvent;
    // In memory: what the disk holds at the first start.
    std::map<std::string, engine::Value> record;
};

class InvariantBroken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HeadlessGame {
public:
    HeadlessGame(std::shared_ptr<engine::Library> library, HeadlessOptions options);
    ~HeadlessGame();
    // Starts the game; false (after a message on stderr) when it fails to start.
    bool start();
    // The app is told it is ending, the program closes, and a new one starts on the same data.
    void restart();
    // The program ends without a word (killed, or after it quit) and a new one starts on what
    // the data folder holds.
    void relaunch();
    // A script host on this game; it follows restarts.
    engine::ScriptHost host(std::ostream* out);

    engine::Stage& stage();
    engine::Scheduler& scheduler();
    engine::FakeNetwork& network();
    engine::FakeApplication& app();
    engine::Store& store();
    // In memory: what the last flush wrote, the record a killed program leaves.
    std::map<std::string, engine::Value> disk() const;
    // Clock steps checked since the first start, over every restart.
    std::uint64_t events() const { return events_; }

private:
    struct Session;
    void advance(engine::TimeMs ms);
    void deliver();  // what the fake advert services hold for the main loop
    void check();

    std::shared_ptr<engine::Library> library_;
    HeadlessOptions options_;
    engine::FieldRegistry fields_;
    std::unique_ptr<Session> session_;
    game::Invariants invariants_;
    std::uint64_t events_ = 0;
    std::map<std::string, engine::Value> carried_;  // in memory: the disk across a relaunch
};

}  // namespace app
