/*
 * Turns live input into a text script that can be replayed. Pointer, key, application and network
 * notices become lines, each preceded by a wait for the time passed since the last timed line.
 * Moves are held back in move_ so that several at one moment collapse into one, and anything
 * written later must flush that move first to keep the order. attach() writes the header and hooks
 * up the listeners; finish() closes the script with a hash of the named state, after which further
 * input is ignored.
 */
#include "engine/recorder.hpp"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// Coordinates as exactly as a replay needs them to land on the same pixel.
std::string coordinate(double v) {
    // Whole values print without a fraction (120.0 gives "120"). The finite and 1e9 tests come
    // before the cast, so it stays in range; everything else, such as 12.5, takes the %.9g path.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9)
        return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

}  // namespace

InputRecorder::InputRecorder(std::ostream& out, const Scheduler& scheduler,
                             const FieldRegistry& fields)
    : out_(out), scheduler_(scheduler), fields_(fields), written_(scheduler.now()) {}

void InputRecorder::note(const std::string& text) {
    if (finished_) return;
    out_ << text << std::endl;
}

// Waits are differences from written_, the time the script has reached. With written_ at 1000, a
// line at 1500 and 30 frames a second, it emits "wait 500" with frame 45 in the remark. Lines at
// the same moment get no wait.
void InputRecorder::write(const std::string& line, TimeMs at) {
    if (at > written_) {
        auto frame = static_cast<long long>(
            std::floor(static_cast<double>(at) * scheduler_.frameRate() / 1000.0));
        out_ << "wait " << (at - written_) << "  # " << at << " ms, frame " << frame << "\n";
        written_ = at;
    }
    out_ << line << std::endl;
}

void InputRecorder::flushMove() {
    if (!move_) return;
    Move m = *move_;
    move_.reset();
    // Stamped with the time of the move, not of the flush, so the event that follows waits only
    // for the remainder.
    write("move " + coordinate(m.x) + " " + coordinate(m.y), m.at);
}

void InputRecorder::pointer(Stage::PointerInput kind, double x, double y) {
    if (finished_) return;
    TimeMs now = scheduler_.now();
    if (kind == Stage::PointerInput::Move) {
        // Nothing runs between two moves at the same moment: the later one says it all.
        if (move_ && move_->at != now) flushMove();
        move_ = Move{now, x, y};
        return;
    }
    flushMove();
    write(std::string(kind == Stage::PointerInput::Down ? "down " : "up ") + coordinate(x) + " " +
              coordinate(y),
          now);
}

void InputRecorder::key(bool down, const std::string& name) {
    // A name the script cannot carry as one word would replay as another key.
    if (name.empty() || name.find_first_of(" \t#") != std::string::npos) return;
    command((down ? "key " : "keyup ") + name);
}

void InputRecorder::command(const std::string& line) {
    if (finished_) return;
    flushMove();
    write(line, scheduler_.now());
}

void InputRecorder::attach(Stage& stage, Application& app, Network& network,
                           const std::string& runArgs) {
    auto online = [&network] {
        for (const NetInterface& i : network.interfaces())
            if (i.active) return true;
        return false;
    };
    note("# A game played in the window, recorded by sixrooms --record. Replay it with");
    note("#   sixrooms --headless --script FILE [and the options on the #args line]");
    note("# from the same save record as the recorded game started with.");
    std::string args;
    if (!online()) args += " --offline";
    // The headless device reports "ARM" unless told otherwise.
    if (app.architecture() != "ARM") args += " --arch " + app.architecture();
    // Options of the run that the replay must share (--no-adverts, say).
    args += runArgs;
    if (!args.empty()) note("#args" + args);
    stage.setInputListener(
        [this](Stage::PointerInput kind, double x, double y) { pointer(kind, x, y); });
    stage.setKeyListener([this](bool down, const std::string& name) { key(down, name); });
    app.onActivate([this] { command("foreground"); });
    app.onDeactivate([this] { command("background"); });
    app.onExiting([this] { finish(); });
    // The lambda keeps its own copy of online, which holds a reference to network, so the network
    // must outlive the handler.
    network.onChange([this, online] { command(online() ? "network on" : "network off"); });
}

void InputRecorder::finish() {
    if (finished_) return;
    flushMove();
    TimeMs now = scheduler_.now();
    // Time that passed after the last input still changes the state, so the replay has to wait it
    // out before the hash is compared.
    if (now > written_) {
        out_ << "wait " << (now - written_) << "  # the end, " << now << " ms\n";
        written_ = now;
    }
    out_ << "# the named state at the end:\n";
    for (const std::string& line : namedState(fields_)) out_ << "#   " << line << "\n";
    out_ << "expect hash " << stateHash(fields_) << std::endl;
    finished_ = true;
}

}  // namespace engine
