// A played game written down by the recorder replays, on the virtual clock, to the same state.
#include "support.hpp"

#include "engine/automation.hpp"
#include "engine/fakes.hpp"
#include "engine/recorder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace testlib;
using engine::PointerEvent;

namespace {

// A tiny game whose outcome hangs on the exact moments of its inputs: a click on the button
// counts, and 200 ms later scores the clock's tick count at that moment; the clock ticks every
// second while the app is in front and online; a drag of the token leaves it where released;
// the K key clicks the button through the pointer, as keyboard play does.
struct TinyGame {
    engine::FakeNetwork network;
    engine::FakeApplication app{"x64"};
    World w{library(R"(
      "Root": {"items": [{"name": "btn", "clip": "Box", "x": 10, "y": 10},
                         {"name": "token", "clip": "Box", "x": 50, "y": 50}]},
      "Box": {"items": [{"picture": "sq"}]})")};
    engine::FieldRegistry fields;
    int clicks = 0, ticks = 0, score = 0;
    bool front = true;

    TinyGame() {
        w.stage->start();
        auto& sched = w.scheduler;
        sched.setInterval(1000, [this] {
            if (front && network.online()) ++ticks;
        });
        app.onActivate([this] { front = true; });
        app.onDeactivate([this] { front = false; });
        w.at("btn")->addHandler(PointerEvent::Click, "count", [this, &sched](auto&) {
            ++clicks;
            sched.setTimeout(200, [this] { score = score * 7 + ticks; });
        });
        auto* token = w.at("token");
        token->addHandler(PointerEvent::Press, "drag",
                          [this, token](auto&) { w.stage->startDrag(*token); });
        w.stage->addReleaseHandler("drop", [this](auto&) { w.stage->stopDrag(); });
        w.stage->addKeyHandler("K", [this](const std::string& key) {
            if (key != "K") return;
            w.stage->pointerDown(15, 15);
            w.stage->pointerUp(15, 15);
        });
        fields.setStatePrefixes({"MyVar.", "Ads."});
        fields.add("MyVar.clicks", [this] { return engine::Value(clicks); });
        fields.add("MyVar.ticks", [this] { return engine::Value(ticks); });
        fields.add("Ads.score", [this] { return engine::Value(score); });
        fields.add("Ads.tokenX", [this] { return engine::Value(w.at("token")->x()); });
        fields.add("Ads.tokenY", [this] { return engine::Value(w.at("token")->y()); });
    }
};

// What a window does: the clock jumps to the real time in uneven steps, and each step's input
// arrives at the time the clock stands at.
std::string recordAGame() {
    std::ostringstream out;
    auto game = std::make_unique<TinyGame>();
    engine::Scheduler* clock = &game->w.scheduler;
    engine::InputRecorder rec(out, *clock, game->fields);
    // Attached after the start: the tiny game reads no notice while it starts.
    rec.attach(*game->w.stage, game->app, game->network);
    auto& stage = *game->w.stage;
    auto step = [&](engine::TimeMs ms) { clock->advanceBy(ms); };
    step(517);
    stage.pointerMove(3, 4);
    stage.pointerMove(14, 15);  // same moment: only this one matters
    stage.pointerDown(14, 15);
    stage.pointerUp(14, 15);
    step(733);
    stage.pointerDown(12.25, 13.5);
    step(17);
    stage.pointerUp(12.25, 13.5);
    game->network.setOnline(false);
    step(1900);
    game->network.setOnline(true);
    step(41);
    game->app.deactivate();
    step(1333);
    game->app.activate();
    stage.pointerDown(55, 55);
    step(16);
    stage.pointerMove(70, 71.125);
    step(17);
    stage.pointerMove(90, 91);
    stage.pointerUp(90, 91);
    // At 4800 ms: its score is taken at 5000 ms, just after that second's tick.
    step(226);
    stage.pointerDown(15, 15);
    stage.pointerUp(15, 15);
    step(310);
    stage.keyDown("K");
    stage.keyUp("K");
    step(999);
    rec.finish();
    EXPECT_EQ(game->clicks, 4);
    EXPECT_GT(game->score, 0);
    return out.str();
}

int replay(const std::string& script, std::string& err, std::vector<std::string>* state = nullptr) {
    TinyGame game;
    engine::ScriptHost host;
    host.stage = game.w.stage.get();
    host.advance = [&](engine::TimeMs ms) { game.w.scheduler.advanceBy(ms); };
    host.fields = &game.fields;
    host.network = &game.network;
    host.app = &game.app;
    engine::ScriptRunner runner(host);
    std::istringstream in(script);
    std::ostringstream e;
    int status = runner.run(in, e, "record.run");
    err = e.str();
    if (state) *state = engine::namedState(game.fields);
    return status;
}

TEST(Recorder, APlayedGameReplaysToTheSameState) {
    std::string script = recordAGame();
    EXPECT_NE(script.find("#args --arch x64"), std::string::npos) << script;
    EXPECT_NE(script.find("network off"), std::string::npos) << script;
    EXPECT_NE(script.find("background"), std::string::npos) << script;
    EXPECT_NE(script.find("wait 517  # 517 ms, frame 15"), std::string::npos) << script;
    // Two moves at one moment are one line; a move at another moment is its own.
    EXPECT_EQ(script.find("move 3 4"), std::string::npos) << script;
    EXPECT_NE(script.find("move 70 71.125"), std::string::npos) << script;
    // A key is written as the key, not as the presses its handler made: a replay of both
    // would click twice.
    EXPECT_NE(script.find("\nkey K\nkeyup K\n"), std::string::npos) << script;
    std::string err;
    std::vector<std::string> state;
    ASSERT_EQ(replay(script, err, &state), 0) << err << script;
    EXPECT_NE(std::find(state.begin(), state.end(), "MyVar.clicks 4"), state.end());
    EXPECT_NE(std::find(state.begin(), state.end(), "Ads.tokenX 90"), state.end());
    // The state itself is written down too, for the one who reads a failing replay.
    for (const std::string& line : state) EXPECT_NE(script.find("#   " + line), std::string::npos);
}

TEST(Recorder, AReplayThatStraysFromTheRecordFailsOnTheHash) {
    std::string script = recordAGame();
    struct Case {
        const char* what;
        std::string from, to;
    };
    std::vector<Case> cases = {
        {"an input a millisecond early", "wait 226", "wait 225"},
        {"a focus change lost", "\nbackground\n", "\n"},
        {"the drag released elsewhere", "up 90 91", "up 90 92"},
        {"a key lost", "\nkey K\n", "\n"},
    };
    for (const Case& c : cases) {
        std::string changed = script;
        auto at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        changed.replace(at, c.from.size(), c.to);
        std::string err;
        EXPECT_EQ(replay(changed, err), 1) << c.what;
        EXPECT_NE(err.find("expected the named state's hash"), std::string::npos)
            << c.what << ": " << err;
    }
}

}  // namespace
