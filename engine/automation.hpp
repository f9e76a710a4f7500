#pragma once
// The automation script language: one command per line, '#' starts a comment.
//
//   wait MS                      advance the clock by MS milliseconds
//   waitfor PATH.PROP VALUE MS   advance frame by frame until the expectation holds (at most MS)
//   waitfor field NAME VALUE MS  the same for a named game field
//   press PATH | click PATH      pointer down (and up) at the centre of the object's visible bounds
//   drag PATH TARGET             down on PATH, move to TARGET's centre, up there
//   down X Y | move X Y | up X Y the raw pointer in stage coordinates
//   expect PATH.PROP VALUE       PROP: frame label visible shown alpha x y scaleX scaleY text
//   expect exists PATH true|false
//   expect field NAME VALUE      a named game field (MyVar.x, Ads.y)
//   expect hash HEX              the hash of the game's named state (see stateHash)
//   set field NAME VALUE         sets a named game field (to jump to a state worth checking)
//   key NAME                     a key pressed on a keyboard, by its name (H, Escape)
//   network on|off               one interface active / all inactive, then the change notice
//   background | foreground      the app is deactivated / activated
//   close                        the window is closed: the exiting notice, and the run ends
//   screenshot FILE              a PNG of the stage
//   where PATH                   prints "PATH X Y": the centre of the object's visible bounds
//   print TEXT                   prints TEXT on standard output
//   restart                      the program closes and starts again on the same data
//   relaunch                     the program ends without a word (killed, or after it quit) and
//                                starts again on what its data folder holds
//   and the game's own commands (FieldRegistry::addCommand), such as `give ID`
//
// When the game quits (or the window is closed) the run ends there, as the program would: a
// command after that point is reported as a failure, since it could not have run.
//
// PATH is a dotted list of child names from the root clip, or `root`. VALUE is a number, true,
// false, a double-quoted text or a list of numbers like [12,5,3].
#include "engine/fakes.hpp"
#include "engine/scheduler.hpp"
#include "engine/stage.hpp"
#include "engine/value.hpp"

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Named state of the game that scripts can read: "MyVar.blade_hit", "Ads.score"; and the
// game's own script commands ("give ID"), which the engine cannot know.
class FieldRegistry {
public:
    // A game command gets the words after its name and returns an error, empty on success.
    using Command = std::function<std::string(const std::vector<std::string>& args)>;
    void addCommand(const std::string& name, Command fn) { commands_[name] = std::move(fn); }
    const Command* command(const std::string& name) const {
        auto it = commands_.find(name);
        return it == commands_.end() ? nullptr : &it->second;
    }

    using Getter = std::function<Value()>;
    using Setter = std::function<void(const Value&)>;
    void add(const std::string& name, Getter get, Setter set = {});
    std::optional<Value> get(const std::string& name) const;
    bool set(const std::string& name, const Value& v) const;
    bool has(const std::string& name) const { return fields_.count(name) != 0; }
    // The fields whose names start with one of these make up the state a recorded game is
    // compared by (namedState); the game says which, the rest (fakes, the record) stay out.
    void setStatePrefixes(std::vector<std::string> prefixes) {
        statePrefixes_ = std::move(prefixes);
    }
    bool inState(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    struct Field {
        Getter get;
        Setter set;
    };
    std::map<std::string, Field> fields_;
    std::map<std::string, Command> commands_;
    std::vector<std::string> statePrefixes_;
};

struct ScriptHost {
    Stage* stage = nullptr;
    // Lets MS milliseconds of game time pass (headless: the virtual clock; window: real time
    // with the window running).
    std::function<void(TimeMs)> advance;
    const FieldRegistry* fields = nullptr;
    FakeNetwork* network = nullptr;  // null when the run uses the real network
    FakeApplication* app = nullptr;  // null when the run uses the real application
    // Writes a PNG of the stage; returns an error message, empty on success.
    std::function<std::string(const std::string& file)> screenshot;
    std::ostream* out = nullptr;  // for print and where
    // True once the program is ending for a reason of its own (a window closed from outside);
    // may be empty. A game that quits through `app` ends the run without it.
    std::function<bool()> ended;
    // Closes the program and starts it again on the same data; sets the host's stage and
    // services to the new ones. Null when the run cannot restart.
    std::function<void(ScriptHost&)> restart;
    // The same without the notice: the program was killed (or had quit) and is opened again
    // on what its data folder holds. Null when the run cannot relaunch.
    std::function<void(ScriptHost&)> relaunch;
    // Called after each command that ran, for a run that watches the game between commands,
    // and inside a gesture after each pointer event but its last, with that event as a raw
    // script line ("down 120 340"), so that a watcher sees the game mid-drag too.
    std::function<void()> afterCommand;
    std::function<void(const std::string& raw)> midGesture;
};

class ScriptRunner {
public:
    explicit ScriptRunner(ScriptHost host) : host_(std::move(host)) {}
    // Runs the script; returns 0, or 1 after writing the failure to `err`: the file name, the
    // line number, the line and what was found instead.
    int run(std::istream& in, std::ostream& err, const std::string& fileName);
    // Runs one line; returns an error message, empty on success.
    std::string runLine(const std::string& line);

    // The language's own commands, in the order the README lists them; the game adds its own
    // through FieldRegistry::addCommand.
    struct Command {
        const char* name;
        const char* usage;
        std::string (ScriptRunner::*run)(const std::vector<std::string>& words,
                                         const std::string& line);
    };
    static const std::vector<Command>& commands();

private:
    std::string doWait(const std::vector<std::string>& t, const std::string& line);
    std::string doWaitForEither(const std::vector<std::string>& t, const std::string& line);
    std::string doWaitFor(const std::vector<std::string>& t, const std::string& line);
    std::string doWaitForField(const std::vector<std::string>& t, const std::string& line);
    std::string doPointerAt(const std::vector<std::string>& t, const std::string& line);
    std::string doDrag(const std::vector<std::string>& t, const std::string& line);
    std::string doRaw(const std::vector<std::string>& t, const std::string& line);
    std::string doExpect(const std::vector<std::string>& t, const std::string& line);
    std::string doSet(const std::vector<std::string>& t, const std::string& line);
    std::string doNetwork(const std::vector<std::string>& t, const std::string& line);
    std::string doActivation(const std::vector<std::string>& t, const std::string& line);
    std::string doClose(const std::vector<std::string>& t, const std::string& line);
    std::string doKey(const std::vector<std::string>& t, const std::string& line);
    std::string doKeyUp(const std::vector<std::string>& t, const std::string& line);
    std::string doScreenshot(const std::vector<std::string>& t, const std::string& line);
    std::string doRestart(const std::vector<std::string>& t, const std::string& line);
    std::string doRelaunch(const std::vector<std::string>& t, const std::string& line);
    std::string doPrint(const std::vector<std::string>& t, const std::string& line);
    std::string expectProperty(const std::string& target, const std::string& valueText);
    std::optional<std::string> checkProperty(const std::string& target, const Value& want,
                                             std::string& found);
    // Why the program has ended, or empty while it runs.
    std::string endReason() const;
    void midGesture(const char* event, Point at) const;
    ScriptHost host_;
    bool closed_ = false;
};

// The game's named state (the fields of its state prefixes) as "NAME VALUE" lines in name order,
// and its hash (64-bit FNV-1a of those lines, as 16 hex digits): what `expect hash` compares, so
// that a replayed game can be checked against the one recorded. Fields of the fakes and of the
// save record are left out: they differ between a window and a headless run of the same game.
std::vector<std::string> namedState(const FieldRegistry& fields);
std::string stateHash(const FieldRegistry& fields);

// Where `press` and `click` put the pointer on an object: the centre of its visible bounds, or,
// when nothing of it is drawn there, the drawn point nearest to the centre.
Point aimPoint(const Stage& stage, const DisplayObject& o);

// The text with every control byte and every byte that is not part of valid UTF-8 shown as '?'.
std::string printable(const std::string& text);

// Parses a script VALUE; returns nullopt for text that is not one.
std::optional<Value> parseValue(const std::string& text);

}  // namespace engine
