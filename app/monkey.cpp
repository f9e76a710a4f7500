#include "app/monkey.hpp"

#include "app/headless.hpp"
#include "engine/automation.hpp"
#include "game/inventory/use_rules.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::DisplayObject;
using engine::TimeMs;

// A data folder of the monkey's own, so that its saves never touch the player's record.
struct DataFolder {
    fs::path path;
    DataFolder() {
        std::string pattern = (fs::temp_directory_path() / "sixrooms-monkey-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~DataFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// One step of play: the script lines that do it (ending in the wait after it).
struct Step {
    std::vector<std::string> lines;
};

struct Targets {
    std::vector<DisplayObject*> pressable;   // shown, reached by a press at their centre
    std::vector<DisplayObject*> visible;     // shown clips with something drawn on the stage
    std::vector<DisplayObject*> barItems;    // shown items of the bar, to drag
    std::vector<DisplayObject*> useTargets;  // shown clips of a class a use rule acts on
    std::vector<DisplayObject*> inRoom;      // pressable spots, pick-ups, arrows, the panel
};

// The classes a dropped item may act on, from the use table: a drop aimed at one of them when
// one is shown gets the monkey further than a drop on any of the hundreds of clips shown.
bool isUseTarget(const engine::Clip& c) {
    static const std::set<std::string> classes = [] {
        std::set<std::string> s;
        for (const auto& r : game::useRules())
            if (r.targetClass) s.insert(r.targetClass);
        return s;
    }();
    return classes.count(c.className()) != 0;
}

bool isInside(const DisplayObject* o, const DisplayObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The object's path resolves back to it (its name and every ancestor's are set and unique
// enough), so a script line can name it.
bool nameable(DisplayObject& o, engine::Stage& stage) {
    std::string path = o.path();
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '.' ||
        path.back() == '.')
        return false;
    return stage.root().find(path) == &o;
}

void collect(DisplayObject& o, engine::Stage& stage, Targets& t) {
    if (!o.visible()) return;
    engine::Clip* c = o.asClip();
    if (!c) return;
    if (c != &stage.root()) {
        engine::Rect r = o.stageBounds();
        engine::Rect screen{0, 0, stage.width(), stage.height()};
        if (!r.empty() && r.intersects(screen) && nameable(o, stage)) {
            engine::Point p = r.centre();
            if (o.hasHandlers(engine::PointerEvent::Press) ||
                o.hasHandlers(engine::PointerEvent::Click)) {
                if (isInside(stage.hitTarget(p.x, p.y), &o)) {
                    t.pressable.push_back(&o);
                    const std::string& n = o.path();
                    if (n.rfind("dor", 0) == 0 || n == "Right_btn" || n == "Left_btn" ||
                        n == "Up_btn" || n.rfind("panel.", 0) == 0)
                        t.inRoom.push_back(&o);
                    if (o.path().rfind("pannals.content.md", 0) == 0) t.barItems.push_back(&o);
                }
            }
            t.visible.push_back(&o);
            if (isUseTarget(*c)) t.useTargets.push_back(&o);
        }
    }
    for (const auto& child : c->children()) collect(*child, stage, t);
}

std::string point(engine::Point p) {
    return engine::formatNumber(std::round(p.x)) + " " + engine::formatNumber(std::round(p.y));
}

class Player {
public:
    Player(std::uint64_t seed, std::set<MonkeyAction> without)
        : random_(seed), without_(std::move(without)) {}

    // The next step, chosen among what the game shows now.
    Step next(HeadlessGame& game) {
        Step s;
        if (game.app().quitRequested()) {
            // The game quit itself (its quit control): the player opens it again.
            s.lines.push_back("restart");
        } else if (!game.app().foreground()) {
            s.lines.push_back("foreground");
        } else {
            Targets t;
            collect(game.stage().root(), game.stage(), t);
            switch (choose()) {
                case MonkeyAction::Drag:
                    if (!t.barItems.empty() && !t.visible.empty()) {
                        DisplayObject* item = pick(t.barItems);
                        DisplayObject* onto = !t.useTargets.empty() && uniform(0, 1)
                                                  ? pick(t.useTargets)
                                                  : pick(t.visible);
                        s.lines.push_back("# drag " + item->path() + " onto " + onto->path());
                        s.lines.push_back("down " + point(item->stageBounds().centre()));
                        s.lines.push_back("move " + point(onto->stageBounds().centre()));
                        s.lines.push_back("up " + point(onto->stageBounds().centre()));
                        break;
                    }
                    [[fallthrough]];
                case MonkeyAction::Click:
                    // Mostly the room's own things: the corner controls lead away from play.
                    if (!t.inRoom.empty() && uniform(0, 3) != 0)
                        s.lines.push_back("click " + pick(t.inRoom)->path());
                    else if (!t.pressable.empty())
                        s.lines.push_back("click " + pick(t.pressable)->path());
                    break;
                case MonkeyAction::Stray:
                    // A press that wanders off: down somewhere, up somewhere else.
                    s.lines.push_back("down " + randomPoint(game));
                    s.lines.push_back("move " + randomPoint(game));
                    s.lines.push_back("up " + randomPoint(game));
                    break;
                case MonkeyAction::Network:
                    online_ = !online_;
                    s.lines.push_back(online_ ? "network on" : "network off");
                    break;
                case MonkeyAction::Background:
                    s.lines.push_back("background");
                    break;
                case MonkeyAction::Restart:
                    s.lines.push_back("restart");
                    break;
                case MonkeyAction::Rest:
                    s.lines.push_back("wait " + std::to_string(uniform(5000, 30000)));
                    break;
                case MonkeyAction::Keys:
                    // A few keys of keyboard play, mostly moving the ring and pressing.
                    for (int k = uniform(1, 4); k > 0; --k) {
                        static const char* const keys[] = {
                            "Tab",    "Tab",    "Tab",       "Tab",    "Return",
                            "Return", "Return", "Shift+Tab", "Escape", "H"};
                        s.lines.push_back(std::string("key ") +
                                          keys[uniform(0, static_cast<int>(std::size(keys)) - 1)]);
                    }
                    break;
            }
        }
        s.lines.push_back("wait " + std::to_string(uniform(40, 1500)));
        return s;
    }

private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    DisplayObject* pick(const std::vector<DisplayObject*>& v) {
        return v[static_cast<std::size_t>(uniform(0, static_cast<int>(v.size()) - 1))];
    }
    std::string randomPoint(HeadlessGame& game) {
        return point({static_cast<double>(uniform(0, static_cast<int>(game.stage().width()))),
                      static_cast<double>(uniform(0, static_cast<int>(game.stage().height())))});
    }

    // In a thousand steps: 120 drags, 50 stray presses, 40 network changes, 30 trips to the
    // background, 2 restarts (about one in eight simulated minutes), 30 long rests, 80 bursts of
    // keys, and the rest clicks; a kind left out gives its share to clicks.
    MonkeyAction choose() {
        static const std::pair<MonkeyAction, int> weights[] = {
            {MonkeyAction::Drag, 120},      {MonkeyAction::Stray, 50},  {MonkeyAction::Network, 40},
            {MonkeyAction::Background, 30}, {MonkeyAction::Restart, 2}, {MonkeyAction::Rest, 30},
            {MonkeyAction::Keys, 80}};
        int roll = uniform(0, 999);
        for (const auto& [action, weight] : weights) {
            if (roll < weight) return without_.count(action) ? MonkeyAction::Click : action;
            roll -= weight;
        }
        return MonkeyAction::Click;
    }

    std::mt19937_64 random_;
    std::set<MonkeyAction> without_;
    bool online_ = true;
};

// What a run of steps came to.
struct Outcome {
    std::string broke;     // the invariant's message, empty when none broke
    std::size_t step = 0;  // the step it broke in
    TimeMs at = 0;         // simulated time of the break
};

// The name of the rule a message reports (its words before the first number or quote), so that
// shrinking keeps the same break, not any break.
std::string rule(const std::string& broke) {
    std::string r;
    for (char ch : broke) {
        if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '"' || ch == '[') break;
        r += ch;
    }
    return r;
}

// Runs steps on a fresh game in a fresh data folder. A line that fails (a click on what an
// earlier, dropped step would have shown) ends the run without a break.
Outcome replay(const std::shared_ptr<engine::Library>& library, const std::vector<Step>& steps) {
    DataFolder data;
    HeadlessOptions o;
    o.dataFolder = data.path;
    o.checkInvariants = true;
    HeadlessGame game(library, o);
    Outcome out;
    std::ostringstream sink;
    try {
        if (!game.start()) return out;
        engine::ScriptRunner runner(game.host(&sink));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            for (const auto& line : steps[i].lines)
                if (!runner.runLine(line).empty()) return out;
        }
    } catch (const InvariantBroken& e) {
        out.broke = e.what();
    }
    return out;
}

// Drops steps while the same rule still breaks: halves first, then ever smaller pieces, then
// single steps, within a budget of replays.
std::vector<Step> shrink(const std::shared_ptr<engine::Library>& library, std::vector<Step> steps,
                         const std::string& brokeRule, int& replays) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto stillBreaks = [&](const std::vector<Step>& candidate) {
        ++replays;
        Outcome o = replay(library, candidate);
        return !o.broke.empty() && rule(o.broke) == brokeRule;
    };
    std::size_t chunk = steps.size() / 2;
    while (chunk >= 1 && std::chrono::steady_clock::now() < deadline && replays < 400) {
        bool dropped = false;
        for (std::size_t at = 0;
             at < steps.size() && std::chrono::steady_clock::now() < deadline;) {
            std::vector<Step> candidate(steps.begin(), steps.begin() + static_cast<long>(at));
            std::size_t end = std::min(steps.size(), at + chunk);
            candidate.insert(candidate.end(), steps.begin() + static_cast<long>(end), steps.end());
            if (!candidate.empty() && stillBreaks(candidate)) {
                steps = std::move(candidate);
                dropped = true;
            } else {
                at += chunk;
            }
        }
        if (!dropped) chunk /= 2;
    }
    return steps;
}

}  // namespace

const char* monkeyActionName(MonkeyAction a) {
    switch (a) {
        case MonkeyAction::Click:
            return "click";
        case MonkeyAction::Drag:
            return "drag";
        case MonkeyAction::Stray:
            return "stray";
        case MonkeyAction::Network:
            return "network";
        case MonkeyAction::Background:
            return "background";
        case MonkeyAction::Restart:
            return "restart";
        case MonkeyAction::Rest:
            return "rest";
        case MonkeyAction::Keys:
            return "keys";
    }
    return "?";
}

int runMonkey(std::shared_ptr<engine::Library> library, const MonkeyOptions& options,
              std::ostream& out) {
    const auto started = std::chrono::steady_clock::now();
    const TimeMs end = static_cast<TimeMs>(options.minutes * 60000);
    DataFolder data;
    HeadlessOptions o;
    o.dataFolder = data.path;
    o.checkInvariants = true;
    HeadlessGame game(library, o);
    if (!game.start()) return 1;
    std::ostringstream sink;
    engine::ScriptRunner runner(game.host(&sink));
    Player player(options.seed, options.without);
    std::vector<Step> steps;
    Step current;
    std::set<std::string> seen;  // the main clip's labels: the screens and rooms reached
    std::size_t mostInBar = 0, mostApplied = 0;
    Outcome broke;
    TimeMs simulated = 0;  // over every restart: each session's clock starts again at 0
    try {
        while (simulated + game.scheduler().now() < end) {
            current = {};
            for (const auto& line : player.next(game).lines) {
                if (line == "restart") simulated += game.scheduler().now();
                // Kept before it runs, so that the line that breaks is in the replay.
                current.lines.push_back(line);
                // A line the game refuses (a click on what just went away) did nothing: it is
                // left out of the replay.
                if (!runner.runLine(line).empty()) current.lines.pop_back();
            }
            steps.push_back(std::move(current));
            seen.insert(game.stage().root().currentLabel());
            if (game::Ads* a = game::Ads::current())
                mostInBar = std::max(mostInBar, a->array.size());
            std::size_t applied = 0;
            for (const auto& r : game::useRules()) applied += MyVar::state[r.sets] ? 1 : 0;
            mostApplied = std::max(mostApplied, applied);
        }
    } catch (const InvariantBroken& e) {
        broke.broke = e.what();
        broke.step = steps.size();
        broke.at = simulated + game.scheduler().now();
        steps.push_back(std::move(current));
    }
    simulated += game.scheduler().now();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (broke.broke.empty()) {
        out << "monkey: seed " << options.seed << ": " << steps.size() << " steps, "
            << engine::formatNumber(static_cast<double>(simulated) / 60000.0)
            << " simulated minutes, " << game.events() << " clock steps checked, no break ("
            << engine::formatNumber(std::round(wall * 10) / 10) << " s); at most " << mostInBar
            << " items in the bar and " << mostApplied << " of " << game::useRules().size()
            << " use rules applied; reached:";
        for (const auto& label : seen) out << " " << (label.empty() ? "(start-up)" : label);
        out << std::endl;
        return 0;
    }

    // The step that broke is the last one: the replay runs up to it.
    int replays = 0;
    std::vector<Step> shortest = steps;
    Outcome again = replay(library, steps);
    bool reproduced = !again.broke.empty() && rule(again.broke) == rule(broke.broke);
    if (reproduced) shortest = shrink(library, steps, rule(broke.broke), replays);
    out << "monkey: seed " << options.seed << " broke at step " << broke.step + 1 << " ("
        << engine::formatNumber(static_cast<double>(broke.at) / 1000.0)
        << " s simulated): " << broke.broke << std::endl;
    if (!reproduced)
        out << "monkey: the steps did not break it again on a fresh game; the whole run follows"
            << std::endl;
    out << "monkey: replay in " << shortest.size() << " of " << steps.size() << " steps ("
        << replays << " replays), with:\n"
        << "  XDG_DATA_HOME=$(mktemp -d) sixrooms --headless --check-invariants --script FILE\n"
        << "# monkey seed " << options.seed << ": " << broke.broke << "\n";
    for (const auto& s : shortest)
        for (const auto& line : s.lines) out << line << "\n";
    out << std::flush;
    return 1;
}

}  // namespace app
