#pragma once
// Writes a game played in the window as an automation script: every input, each after a `wait`
// that brings the clock to the moment it arrived (the frame is given in a comment), and at the
// end the hash of the named state. The headless runner replays it to the same state, so a
// player's bug report becomes a test.
#include "engine/automation.hpp"
#include "engine/platform.hpp"
#include "engine/scheduler.hpp"
#include "engine/stage.hpp"

#include <optional>
#include <ostream>
#include <string>

namespace engine {

class InputRecorder {
public:
    // `out` must outlive the recorder; every line is flushed as it is written, so a crash
    // still leaves the record up to it.
    InputRecorder(std::ostream& out, const Scheduler& scheduler, const FieldRegistry& fields);

    // A comment (or a header line such as "#args --offline") before the first input.
    void note(const std::string& text);
    void pointer(Stage::PointerInput kind, double x, double y);
    void key(bool down, const std::string& name);
    // A script command that replays a notice the game received now ("network off").
    void command(const std::string& line);
    // The closing wait and the state's hash, with the state itself in comments. Once only;
    // nothing is recorded after it.
    void finish();
    bool finished() const { return finished_; }

    // Records the stage's pointer and keys and the notices of the application and the network, and
    // finishes when the platform ends the app. Attach before the game is started, so that the
    // record's lines come before the game's own handling of the same notice. The header says
    // with which options the headless runner must replay it (`#args --offline --arch x64`).
    void attach(Stage& stage, Application& app, Network& network, const std::string& runArgs = {});

private:
    struct Move {
        TimeMs at;
        double x, y;
    };
    void write(const std::string& line, TimeMs at);
    void flushMove();

    std::ostream& out_;
    const Scheduler& scheduler_;
    const FieldRegistry& fields_;
    TimeMs written_ = 0;
    std::optional<Move> move_;
    bool finished_ = false;
};

}  // namespace engine
