/*
 * Runs the game without a window by pairing a lasting HeadlessGame with a Session that stands for
 * one run of the program. start builds the session, binds the game to its fake services and starts
 * the stage, so it must come before the accessors or host. restart and relaunch discard the
 * session and build another on what the store had written. The field registry, the invariants and
 * the event count live outside the session and span its replacements.
 */
#include "app/headless.hpp"

#include "engine/advert_fakes.hpp"
#include "frontend/hit_shapes.hpp"
#include "frontend/picture_decoder.hpp"
#include "frontend/picture_loader.hpp"
#include "frontend/screenshot.hpp"
#include "game/game.hpp"
#include "game/state/my_var.hpp"

#include <algorithm>
#include <iostream>

namespace app {

// The player's settings beside the save record, as in the window.

struct HeadlessGame::Session {
    // Declared ahead of pictures, which is built from it: members are initialised in this order.
    engine::Scheduler scheduler;
    engine::BehaviourRegistry registry;
    std::unique_ptr<engine::Store> store;
    std::unique_ptr<engine::Store> settings;
    engine::FakeNetwork network;
    engine::FakeApplication app;
    engine::FakeBrowser browser;
    engine::FakeSound sound;  // silent
    frontend::FilePictureLoader pictures;
    frontend::SystemPictureDecoder decoder;
    engine::FakeAdNetwork ads;
    engine::FakeVideoAds videoAds;
    engine::FakeRating rating;
    frontend::SvgShapes shapes;
    std::unique_ptr<engine::Stage> stage;

    Session(const std::shared_ptr<engine::Library>& library, const HeadlessOptions& o,
            const std::map<std::string, engine::Value>& disk)
        : scheduler(library->frameRate()), network(o.online), app(o.arch), pictures(scheduler) {
        if (o.inMemory) {
            auto memory = std::make_unique<engine::MemoryStore>();
            for (const auto& [k, v] : disk) memory->set(k, v);
            // Marks the carried record as already written; otherwise it would be lost if the
            // program were killed before its own first save.
            if (!disk.empty()) memory->flush();
            store = std::move(memory);
            settings = std::make_unique<engine::MemoryStore>();
        } else {
            auto file = o.dataFolder.empty() ? std::make_unique<frontend::FileStore>()
                                             : std::make_unique<frontend::FileStore>(o.dataFolder);
            // Uses the folder the record's store settled on, so file must not be moved away before
            // this.
            auto settingsFile = std::make_unique<frontend::FileStore>(
                file->folder(), frontend::FileStore::kSettingsName,
                frontend::FileStore::kSettingsWhat);
            // Written for real, so that a later run continues from them, but without waiting
            // for the disk at every pick-up: a run of the whole game makes a hundred writes,
            // and a run on the virtual clock has no player to lose a game to a power cut.
            file->syncEachWrite(false);
            settingsFile->syncEachWrite(false);
            settings = std::move(settingsFile);
            store = std::move(file);
        }
        ads.available = videoAds.available = rating.available = !o.noAdverts;
        stage = std::make_unique<engine::Stage>(library, registry, scheduler);
        stage->setShapeSource(&shapes);
    }
    engine::Platform platform() {
        return {.store = store.get(),
                .network = &network,
                .app = &app,
                .browser = &browser,
                .sound = &sound,
                .pictures = &pictures,
                .decoder = &decoder,
                .ads = &ads,
                .videoAds = &videoAds,
                .rating = &rating,
                .playerSettings = settings.get(),
                .languages = {}};
    }
    ~Session() {
        // The game's clips go before the services they hold on to.
        stage.reset();
    }
};

// carried_ copies from options_, since the parameter has been moved from by then; options_ is
// declared earlier and so is ready.
HeadlessGame::HeadlessGame(std::shared_ptr<engine::Library> library, HeadlessOptions options)
    : library_(std::move(library)), options_(std::move(options)), carried_(options_.record) {}

// Defined here because unique_ptr needs the complete Session to delete it.
HeadlessGame::~HeadlessGame() = default;

engine::Stage& HeadlessGame::stage() {
    return *session_->stage;
}
engine::Scheduler& HeadlessGame::scheduler() {
    return session_->scheduler;
}
engine::FakeNetwork& HeadlessGame::network() {
    return session_->network;
}
engine::FakeApplication& HeadlessGame::app() {
    return session_->app;
}
engine::Store& HeadlessGame::store() {
    return *session_->store;
}
// Only a store in memory answers. With files the result is empty, and a relaunch finds its data by
// opening the folder again.
std::map<std::string, engine::Value> HeadlessGame::disk() const {
    if (auto* memory = dynamic_cast<engine::MemoryStore*>(session_->store.get()))
        return memory->flushed();
    return {};
}

bool HeadlessGame::start() {
    // A program starts with the game's state as a fresh process has it.
    MyVar::reset();
    MyVar::lastFrame = 0;
    session_ = std::make_unique<Session>(library_, options_, carried_);
    auto& s = *session_;
    engine::scriptAdvertFakes(fields_, s.ads, s.videoAds, s.rating, s.browser);
    game::install(s.registry, fields_, s.platform());
    try {
        s.stage->start();
    } catch (const std::exception& e) {
        std::cerr << "sixrooms: the game failed to start: " << e.what() << "\n";
        return false;
    }
    invariants_.restarted();
    // Outside the try above, so an invariant broken at the start is thrown to the caller and not
    // returned as false.
    if (options_.checkInvariants) check();
    return true;
}

// The exit notice comes before the disk is read, so what the game flushes on hearing it is carried
// over. The old session is gone before start resets the static state and builds the next.
void HeadlessGame::restart() {
    session_->app.exiting();
    carried_ = disk();
    session_.reset();
    if (!start()) throw std::runtime_error("the game did not start again");
}

void HeadlessGame::relaunch() {
    // No notice is given first, so in memory whatever was not flushed is lost here.
    carried_ = disk();
    session_.reset();
    if (!start()) throw std::runtime_error("the game did not start again");
}

engine::ScriptHost HeadlessGame::host(std::ostream* out) {
    engine::ScriptHost host;
    host.stage = &stage();
    host.advance = [this](engine::TimeMs ms) { advance(ms); };
    host.fields = &fields_;
    host.network = &network();
    host.app = &app();
    host.out = out;
    host.screenshot = [this](const std::string& file) {
        return frontend::saveScreenshot(stage(), file);
    };
    // A new session has a new stage and new devices, and the host's old pointers would dangle.
    // fields needs no renewal, as the registry belongs to HeadlessGame.
    auto reopened = [this](engine::ScriptHost& h) {
        h.stage = &stage();
        h.network = &network();
        h.app = &app();
    };
    host.restart = [this, reopened](engine::ScriptHost& h) {
        restart();
        reopened(h);
    };
    host.relaunch = [this, reopened](engine::ScriptHost& h) {
        relaunch();
        reopened(h);
    };
    return host;
}

void HeadlessGame::check() {
    std::string broke = invariants_.check(game::observe(stage(), app()));
    if (!broke.empty()) throw InvariantBroken("an invariant broke: " + broke);
}

void HeadlessGame::deliver() {
    session_->ads.deliver();
    session_->videoAds.deliver();
}

void HeadlessGame::advance(engine::TimeMs ms) {
    auto& s = *session_;
    const engine::TimeMs end = s.scheduler.now() + ms;
    // With nobody watching, the clock goes to the end in one call and events_ is not raised.
    if (!options_.checkInvariants && !options_.onEvent) {
        s.scheduler.advanceTo(end);
        deliver();
        return;
    }
    // Event by event, so that the checks see every state the game passes through.
    while (s.scheduler.now() < end) {
        // Moves at least 1 ms, so work due now cannot stall the loop, and not past the end. From
        // 1000 with 50 to go, due at 1033 gives 1033, due at 1000 gives 1001, due at 5000 gives
        // 1050.
        engine::TimeMs next = std::clamp(s.scheduler.nextDue(), s.scheduler.now() + 1, end);
        s.scheduler.advanceTo(next);
        deliver();
        ++events_;
        // A state that breaks an invariant throws here, before onEvent is called for it.
        if (options_.checkInvariants) check();
        if (options_.onEvent) options_.onEvent();
    }
}

}  // namespace app
