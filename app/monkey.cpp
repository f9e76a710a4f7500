#include "app/monkey.hpp"

#include "app/headless.hpp"
#include "engine/automation.hpp"
#include "game/context/context.hpp"
#include "game/graph/road_maps.hpp"
#include "game/graph/solver.hpp"
#include "game/input/keyboard.hpp"
#include "game/inventory/bar.hpp"
#include "game/objects/locks.hpp"
#include "game/rooms/room_table.hpp"
#include "game/shell/ads.hpp"
#include "game/shell/screens.hpp"
#include "game/state/my_var.hpp"
#include "game/uses/use_rules.hpp"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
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

// The check after every way of leaving the game: continued from its record, it can still be
// finished. A failure is a break like an invariant's.
constexpr const char* kEndCheck = "expect field Game.endReachable true";
constexpr const char* kEndLost =
    "the end cannot be reached in the game continued after the program was left";

// Shown where the player would see it: on the stage, every ancestor visible, something drawn.
DisplayObject* shownAt(engine::Stage& stage, const std::string& path) {
    DisplayObject* o = stage.root().find(path);
    if (!o || !o->shown() || o->stageBounds().empty()) return nullptr;
    return isInside(stage.hitTarget(o->stageBounds().centre().x, o->stageBounds().centre().y), o)
               ? o
               : nullptr;
}

std::string wrapperOf(const std::string& room) {
    const game::RoomRow* r = game::roomByLabel(room);
    return r ? r->wrapper : "";
}

// The arrow that leads from `from` one room nearer to `to`, by the room graph.
std::string arrowTowards(const std::string& from, const std::string& to) {
    std::map<std::string, std::string> firstArrow{{from, ""}};
    std::deque<std::string> queue{from};
    while (!queue.empty()) {
        const std::string r = queue.front();
        queue.pop_front();
        if (r == to) return firstArrow[r];
        const game::RoomRow* row = game::roomByLabel(r);
        if (!row) continue;
        for (auto [arrow, next] :
             {std::pair{"Right_btn", row->toRight}, std::pair{"Left_btn", row->toLeft},
              std::pair{"Up_btn", row->toUp}})
            if (next && !firstArrow.count(next))
                firstArrow[next] = r == from ? arrow : firstArrow[r], queue.push_back(next);
    }
    return {};
}

// The solver's road, walked in the running game one move at a time: each move is read off
// what the game shows now, so that a detour (another room, a close-up left open, the panel,
// the bar scrolled, a kill) only costs the moves that undo it.
class RoadWalker {
public:
    explicit RoadWalker(const engine::Library& art)
        : map_(std::make_shared<game::graph::RoadMap>(game::graph::Model(art))) {
        // The game's own check of the continued state walks the same map.
        game::offerRoadMap(map_);
    }
    const game::graph::Model& model() const { return map_->model(); }

    // The road's steps from where the player stands; empty at the end.
    std::vector<game::graph::Step> road() const {
        const game::graph::State now = game::playerState();
        if (auto r = map_->roadFrom(now)) return *r;
        return game::graph::roadFrom(model(), now);
    }
    // The uses possible from here, on the road or not (every one keeps the end in reach: the
    // game has no dead end, which the solver proves and the next road re-checks).
    std::vector<game::graph::Step> uses() const {
        std::vector<std::pair<game::graph::Step, game::graph::State>> next;
        model().uses(game::playerState(), next);
        std::vector<game::graph::Step> out;
        for (auto& [st, after] : next) out.push_back(st);
        return out;
    }

    // The lines of the next move towards `st`; `acts` is set when the move is made where the
    // step happens (not on the way there).
    std::vector<std::string> move(HeadlessGame& game, const game::graph::Step& st, bool& acts) {
        using game::graph::StepKind;
        acts = false;
        engine::Stage& stage = game.stage();
        game::Ads* a = game::Ads::current();
        if (!a) return {"wait 500"};
        if (game::keysHoldItem()) return {"key Escape"};
        const int panel = a->bar().panel() ? a->bar().panel()->currentFrame() : 1;
        const std::string room = stage.root().currentLabel();
        const int spot = MyVar::openSpot;
        const game::UseRule* rule = st.kind == StepKind::Use
                                        ? &model().rules()[static_cast<std::size_t>(st.rule - 1)]
                                        : nullptr;
        const bool inPanel = (st.kind == StepKind::Take && st.room.empty()) ||
                             (rule && rule->isPanelRule()) || st.kind == StepKind::HolderToBar;
        const int wantPanel = rule && rule->isPanelRule() ? rule->panelFrame : st.panelFrame;
        const std::string wantRoom = rule && !rule->isPanelRule() ? rule->room : st.room;
        const int wantSpot = rule && !rule->isPanelRule() ? rule->spot : st.spot;
        const std::string w = wrapperOf(inPanel ? room : wantRoom);

        if (inPanel) {
            if (panel == wantPanel) {
                acts = true;
                if (st.kind == StepKind::HolderToBar) return {"press panel.btn", "wait 1500"};
                if (st.kind == StepKind::Take) return {"click panel.box." + st.child, "wait 1500"};
                return drop(game, st.item, "panel.box." + st.child);
            }
            if (panel != 1) return {"press panel.btn"};
            const int opener = model().itemOpening(game::playerState(), wantPanel);
            if (auto scroll = scrollTo(game, opener); !scroll.empty()) return scroll;
            return {"press pannals.content.md" + std::to_string(opener), "wait 100"};
        }
        if (panel != 1) return {"press panel.btn"};
        if (room != wantRoom) {
            if (spot) return {"click " + wrapperOf(room) + ".Down_btn", "wait 300"};
            return {"click " + arrowTowards(room, wantRoom), "wait 300"};
        }
        if (st.kind == StepKind::Rope) {
            acts = spot != 0;
            if (spot)
                return {"click " + w + ".Down_btn", "waitfor field Ads.inputLocked false 3000"};
            for (const auto& c : model().closeUps())
                if (c.room == room && model().mayOpen(c.room, c.spot, MyVar::state))
                    return {"click " + w + ".dor.m" + std::to_string(c.spot), "wait 300"};
            return {"wait 300"};
        }
        if (spot != wantSpot) {
            if (spot) return {"click " + w + ".Down_btn", "wait 300"};
            return {"click " + w + ".dor.m" + std::to_string(wantSpot), "wait 300"};
        }
        const std::string box = w + ".dor.m" + std::to_string(spot) + ".box";
        const std::string at = spot ? box : w + ".dor";
        acts = true;
        switch (st.kind) {
            case StepKind::Take:
                return {"click " + (spot ? w + ".dor.m" + std::to_string(spot) + "." +
                                               (st.onSpot.empty() ? "box." : "") + st.child
                                         : at + "." + st.child),
                        "wait 1500"};
            case StepKind::Gather:
                return {"press " + at + "." + st.child, "wait 1500"};
            case StepKind::Open:
                return {"waitfor field Ads.inputLocked false 6000"};
            case StepKind::Click:
                if (!spot)
                    return {"waitfor " + at + "." + st.child + ".shown true 1000",
                            "click " + at + "." + st.child,
                            "waitfor field Ads.inputLocked false 6000"};
                return {"click " + at + "." + st.child, "waitfor field Ads.inputLocked false 6000"};
            case StepKind::Solve:
                return setLock(stage, box);
            case StepKind::Use:
                if (rule->targetClass == std::string(game::screwdriverBox().cls)) {
                    auto* b = stage.root().find(box);
                    if (b && b->asClip() && b->asClip()->currentFrame() == 1)
                        return {"click " + box + ".cc", "wait 100"};  // its flap first
                }
                return drop(game, st.item, box + "." + st.child);
            default:
                return {"wait 300"};
        }
    }

private:
    // Scrolls the bar a page towards item `id`; nothing once it is in the bar's window.
    static std::vector<std::string> scrollTo(HeadlessGame& game, int id) {
        game::Ads* a = game::Ads::current();
        auto it = std::find(a->bar().items.begin(), a->bar().items.end(), id);
        auto* sheet = game.stage().root().find("pannals.content");
        if (it == a->bar().items.end() || !sheet) return {};
        const int page = static_cast<int>(it - a->bar().items.begin()) / game::kBarPageSize;
        const int shown = static_cast<int>(std::lround(-sheet->y() / game::kBarPageHeight));
        if (page > shown) return {"press pannals.Up_Arr", "wait 600"};
        if (page < shown) return {"click pannals.Down_Arr", "wait 600"};
        return {};
    }
    static std::vector<std::string> drop(HeadlessGame& game, int item, const std::string& target) {
        if (auto scroll = scrollTo(game, item); !scroll.empty()) return scroll;
        const std::string from = "pannals.content.md" + std::to_string(item);
        if (!shownAt(game.stage(), from) || !game.stage().root().find(target)) return {"wait 300"};
        return {"drag " + from + " " + target, "waitfor field Ads.inputLocked false 12000"};
    }
    // The wheels from where they stand to the combination; the lock checks after a click, so
    // a lock whose wheels already show it (set before its clues held) goes once round.
    static std::vector<std::string> setLock(engine::Stage& stage, const std::string& box) {
        auto* o = stage.root().find(box);
        engine::Clip* b = o ? o->asClip() : nullptr;
        if (!b) return {"wait 300"};
        if (b->currentFrame() == 1) return {"click " + box + ".cc", "wait 100"};
        for (const game::LockRow& l : game::lockRows()) {
            if (b->className() != l.cls) continue;
            std::vector<std::string> lines;
            for (std::size_t k = 0; k < l.targets.size(); ++k) {
                engine::Clip* d = b->clip("d" + std::to_string(k + 1));
                if (!d) return {"wait 300"};
                const int n = d->totalFrames();
                for (int c = (l.targets[k] - d->currentFrame() + n) % n; c > 0; --c)
                    lines.push_back("click " + box + ".d" + std::to_string(k + 1));
            }
            if (lines.empty())
                for (int c = b->clip("d1")->totalFrames(); c > 0; --c)
                    lines.push_back("click " + box + ".d1");
            lines.push_back("waitfor " + box + ".label \"a3\" 2000");
            lines.push_back("waitfor field Ads.inputLocked false 2000");
            return lines;
        }
        return {"wait 300"};
    }

    std::shared_ptr<game::graph::RoadMap> map_;
};

class Player {
public:
    Player(std::uint64_t seed, std::set<MonkeyAction> without, RoadWalker* road = nullptr)
        : random_(seed), without_(std::move(without)), road_(road) {}

    // The next step, chosen among what the game shows now.
    Step next(HeadlessGame& game) {
        Step s;
        walked = Walked::No;
        if (game.app().quitRequested()) {
            // The game quit itself (its quit control, the popup's): the program is gone, and
            // the player opens it again. Only what the game saved carries over.
            left(s, "relaunch");
        } else if (!game.app().foreground()) {
            s.lines.push_back("foreground");
        } else if (continuing_ == Continuing::ToTitle) {
            s.lines.push_back("waitfor root.label \"playpage\" 20000");
            continuing_ = Continuing::Offered;
        } else if (continuing_ == Continuing::Offered) {
            continuing_ = Continuing::No;
            // No record offered: the game was left before anything was saved, or won.
            if (shownAt(game.stage(), "loadbtn"))
                s.lines = {"click loadbtn", "wait 300", kEndCheck};
        } else if (road_ && uniform(0, 99) < kRoadShare) {
            walk(game, s);
        } else {
            act(game, s, choose());
        }
        s.lines.push_back("wait " + std::to_string(uniform(40, 1500)));
        return s;
    }

    // What the last step was: a move along the road, towards a use off it, or anything else.
    enum class Walked { No, Road, OffRoad };
    Walked walked = Walked::No;

private:
    enum class Continuing { No, ToTitle, Offered };
    // Three moves in four walk the road, a tenth of its uses are another use open now, and one
    // move in twenty-five is cut short by a kill, a close or the background at a random moment.
    static constexpr int kRoadShare = 75, kOffRoadShare = 10, kCutShare = 4;

    void left(Step& s, const char* how) {
        s.lines.push_back(how);
        online_ = true;  // a new program finds the network as the device has it: on
        continuing_ = Continuing::ToTitle;
    }

    void act(HeadlessGame& game, Step& s, MonkeyAction action) {
        Targets t;
        collect(game.stage().root(), game.stage(), t);
        switch (action) {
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
                left(s, "restart");
                break;
            case MonkeyAction::Kill:
                left(s, "relaunch");
                break;
            case MonkeyAction::Rest:
                s.lines.push_back("wait " + std::to_string(uniform(5000, 30000)));
                break;
            case MonkeyAction::Keys:
                // A few keys of keyboard play, mostly moving the ring and pressing.
                for (int k = uniform(1, 4); k > 0; --k) {
                    static const char* const keys[] = {"Tab",    "Tab",    "Tab",    "Tab",
                                                       "Return", "Return", "Return", "Shift+Tab",
                                                       "Escape", "H"};
                    s.lines.push_back(std::string("key ") +
                                      keys[uniform(0, static_cast<int>(std::size(keys)) - 1)]);
                }
                break;
        }
    }

    // A move along the road: the screens before play, the network back (or the popup's quit),
    // the pause left, then the road's next step from where the player stands.
    void walk(HeadlessGame& game, Step& s) {
        engine::Stage& stage = game.stage();
        game::Ads* a = game::Ads::current();
        const std::string label = stage.root().currentLabel();
        if (label == "finalpages") return;
        if (!online_) {
            // Offline, the game soon stops play with its popup, whose only control quits.
            const bool popup = shownAt(stage, "popUp.okBtn") != nullptr;
            if (popup && uniform(0, 2) == 0 && !without_.count(MonkeyAction::Kill))
                s.lines.push_back("click popUp.okBtn");
            else if (!popup && uniform(0, 1) == 0)
                s.lines.push_back("wait 1000");
            else
                online_ = true, s.lines.push_back("network on");
            return;
        }
        if (label == "playpage") {
            s.lines.push_back(shownAt(stage, "loadbtn") ? "click loadbtn" : "click play_btn");
            return;
        }
        if (label == "instrcutionpage") {
            s.lines.push_back("click next_btns");
            return;
        }
        if (!a || !game::roomByLabel(label)) {
            s.lines.push_back("wait 500");
            return;
        }
        if (a->clock().paused) {
            if (shownAt(stage, "pauseBg.pause_btn"))
                s.lines.push_back("click pauseBg.pause_btn");
            else
                act(game, s, MonkeyAction::Click);
            return;
        }
        if (game::context().inputLocked()) {
            s.lines.push_back("waitfor field Ads.inputLocked false 12000");
            return;
        }
        const game::graph::State now = game::playerState();
        if (now == last_) {
            if (++still_ > kStuckAfter)
                throw InvariantBroken("the road monkey is stuck: " + std::to_string(still_) +
                                      " moves without progress towards: " + target_.describe());
        } else {
            last_ = now, still_ = 0, chosen_ = false;
        }
        if (!chosen_) {
            std::vector<game::graph::Step> road = road_->road();
            if (road.empty() && !game::graph::Model::finished(now))
                throw InvariantBroken("the end cannot be reached from where the player stands");
            if (road.empty()) return s.lines.push_back("wait 500");
            target_ = road.front();
            offRoad_ = false;
            if (target_.kind == game::graph::StepKind::Use && uniform(0, 99) < kOffRoadShare) {
                std::vector<game::graph::Step> uses = road_->uses();
                target_ =
                    uses[static_cast<std::size_t>(uniform(0, static_cast<int>(uses.size()) - 1))];
                offRoad_ = target_.rule != road.front().rule;
            }
            chosen_ = true;
        }
        bool acts = false;
        std::vector<std::string> lines = road_->move(game, target_, acts);
        // The same move again and again: something stands in the road's way (a dialog, an
        // advert's offer), and the monkey presses about until it is gone.
        repeats_ = lines == lastMove_ ? repeats_ + 1 : 0;
        lastMove_ = lines;
        if (repeats_ % 6 == 5) return act(game, s, MonkeyAction::Click);
        walked = offRoad_ ? Walked::OffRoad : Walked::Road;
        s.lines.push_back("# " + std::string(offRoad_ ? "off the road: " : "") +
                          target_.describe());
        for (auto& line : lines) s.lines.push_back(std::move(line));
        // Cut short after its first line, in the middle of what it set going: killed, closed,
        // or sent to the background and ended there.
        std::vector<int> cuts;
        if (!without_.count(MonkeyAction::Kill)) cuts.push_back(0);
        if (!without_.count(MonkeyAction::Restart)) cuts.push_back(1);
        if (!without_.count(MonkeyAction::Kill) && !without_.count(MonkeyAction::Background))
            cuts.push_back(2);
        if (!acts || cuts.empty() || uniform(0, 99) >= kCutShare) return;
        s.lines.resize(2);
        s.lines.push_back("wait " + std::to_string(uniform(0, 1500)));
        switch (cuts[static_cast<std::size_t>(uniform(0, static_cast<int>(cuts.size()) - 1))]) {
            case 0:
                return left(s, "relaunch");
            case 1:
                return left(s, "restart");
            default:
                s.lines.push_back("background");
                s.lines.push_back("wait " + std::to_string(uniform(0, 3000)));
                return left(s, "relaunch");
        }
    }

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    DisplayObject* pick(const std::vector<DisplayObject*>& v) {
        return v[static_cast<std::size_t>(uniform(0, static_cast<int>(v.size()) - 1))];
    }
    std::string randomPoint(HeadlessGame& game) {
        return point({static_cast<double>(uniform(0, static_cast<int>(game.stage().width()))),
                      static_cast<double>(uniform(0, static_cast<int>(game.stage().height())))});
    }

    // In a thousand steps: 120 drags, 50 stray presses, 40 network changes, 30 trips to the
    // background, 2 restarts and 2 kills (about one each in eight simulated minutes), 30 long
    // rests, 80 bursts of keys, and the rest clicks; a kind left out gives its share to clicks.
    MonkeyAction choose() {
        static const std::pair<MonkeyAction, int> weights[] = {
            {MonkeyAction::Drag, 120},      {MonkeyAction::Stray, 50},  {MonkeyAction::Network, 40},
            {MonkeyAction::Background, 30}, {MonkeyAction::Restart, 2}, {MonkeyAction::Kill, 2},
            {MonkeyAction::Rest, 30},       {MonkeyAction::Keys, 80}};
        int roll = uniform(0, 999);
        for (const auto& [action, weight] : weights) {
            if (roll < weight) return without_.count(action) ? MonkeyAction::Click : action;
            roll -= weight;
        }
        return MonkeyAction::Click;
    }

    static constexpr int kStuckAfter = 240;
    std::mt19937_64 random_;
    std::set<MonkeyAction> without_;
    RoadWalker* road_;
    bool online_ = true;
    Continuing continuing_ = Continuing::No;
    // The road's step under way, and how many moves the player's state has stood still.
    game::graph::State last_;
    game::graph::Step target_{};
    bool chosen_ = false, offRoad_ = false;
    int still_ = 0;
    std::vector<std::string> lastMove_;
    int repeats_ = 0;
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

// Runs one line and keeps it in `kept`, the step as its replay will run it. A line the game
// refuses (a click on what just went away) did nothing but let the clock run, if it waited:
// the replay keeps that as a wait. The end check failing is a break, kept with its line.
// Once the game has quit, only opening it again runs, as in a script: false for anything else.
bool runKept(engine::ScriptRunner& runner, HeadlessGame& game, const std::string& line,
             Step& kept) {
    if (game.app().quitRequested() && line != "restart" && line != "relaunch") return false;
    const TimeMs before = game.scheduler().now();
    kept.lines.push_back(line);
    const std::string refused = runner.runLine(line);
    if (refused.empty()) return true;
    if (line == kEndCheck) throw InvariantBroken(kEndLost);
    kept.lines.pop_back();
    if (game.scheduler().now() > before)
        kept.lines.push_back("wait " + std::to_string(game.scheduler().now() - before));
    return false;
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
        Step kept;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            for (const auto& line : steps[i].lines)
                if (!runKept(runner, game, line, kept)) return out;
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

// One seed's run, and what it came to.
struct Run {
    int status = 0;  // 0: no break; 1: a break, printed
    bool reachedEnd = false;
    std::set<int> rules;  // the use rules whose flag was set when the run ended
};

// Which use rules hold now, by number.
std::set<int> rulesApplied() {
    std::set<int> out;
    for (const auto& r : game::useRules())
        if (MyVar::state[r.sets]) out.insert(r.number);
    return out;
}

Run runSeed(const std::shared_ptr<engine::Library>& library, const MonkeyOptions& options,
            std::uint64_t seed, RoadWalker* road, std::ostream& out) {
    const auto started = std::chrono::steady_clock::now();
    const TimeMs end = static_cast<TimeMs>(options.minutes * 60000);
    DataFolder data;
    HeadlessOptions o;
    o.dataFolder = data.path;
    o.checkInvariants = true;
    HeadlessGame game(library, o);
    Run run;
    if (!game.start()) {
        run.status = 1;
        return run;
    }
    std::ostringstream sink;
    engine::ScriptHost host = game.host(&sink);
    engine::ScriptRunner runner(host);
    Player player(seed, options.without, road);
    std::vector<Step> steps;
    Step current;
    std::set<std::string> seen;  // the main clip's labels: the screens and rooms reached
    std::size_t mostInBar = 0, mostApplied = 0;
    // How the game was left and continued; which rules were first applied on the road, off
    // it, and by anything else (a random drop).
    int kills = 0, quits = 0, restarts = 0, continued = 0;
    std::set<int> onRoad, offRoad, byChance;
    Outcome broke;
    TimeMs simulated = 0;  // over every restart: each session's clock starts again at 0
    try {
        while (simulated + game.scheduler().now() < end &&
               !(road && game.stage().root().currentLabel() == "finalpages")) {
            current = {};
            const std::set<int> before = rulesApplied();
            Step next = player.next(game);
            for (const auto& line : next.lines) {
                if (line == "restart" || line == "relaunch") {
                    simulated += game.scheduler().now();
                    ++(line == "restart" ? restarts : game.app().quitRequested() ? quits : kills);
                }
                if (!runKept(runner, game, line, current) && game.app().quitRequested()) break;
                continued += line == kEndCheck ? 1 : 0;
            }
            steps.push_back(std::move(current));
            seen.insert(game.stage().root().currentLabel());
            if (game::Ads* a = game::Ads::current())
                mostInBar = std::max(mostInBar, a->bar().items.size());
            const std::set<int> now = rulesApplied();
            mostApplied = std::max(mostApplied, now.size());
            for (int r : now)
                if (!before.count(r) && !onRoad.count(r) && !offRoad.count(r) && !byChance.count(r))
                    (player.walked == Player::Walked::Road      ? onRoad
                     : player.walked == Player::Walked::OffRoad ? offRoad
                                                                : byChance)
                        .insert(r);
        }
    } catch (const InvariantBroken& e) {
        broke.broke = e.what();
        broke.step = steps.size();
        broke.at = simulated + game.scheduler().now();
        steps.push_back(std::move(current));
    }
    simulated += game.scheduler().now();
    if (!options.writeRun.empty()) {
        std::ofstream file(options.writeRun);
        file << "# monkey " << (road ? "road seed " : "seed ") << seed
             << ": the whole run, replayed to the same state with\n"
             << "#   XDG_DATA_HOME=$(mktemp -d) sixrooms --headless --check-invariants --script "
                "FILE\n";
        for (const auto& st : steps)
            for (const auto& line : st.lines) file << line << "\n";
        if (broke.broke.empty()) file << "expect hash " << engine::stateHash(*host.fields) << "\n";
    }
    run.reachedEnd = game.stage().root().currentLabel() == "finalpages";
    run.rules = rulesApplied();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string name = std::string(road ? "road seed " : "seed ") + std::to_string(seed);
    if (broke.broke.empty()) {
        out << "monkey: " << name << ": " << steps.size() << " steps, "
            << engine::formatNumber(static_cast<double>(simulated) / 60000.0)
            << " simulated minutes, " << game.events() << " clock steps checked, no break ("
            << engine::formatNumber(std::round(wall * 10) / 10) << " s); ";
        if (road) {
            out << (run.reachedEnd ? "the end screen reached" : "the end screen NOT reached")
                << "; " << run.rules.size() << " of " << game::useRules().size()
                << " use rules applied (" << onRoad.size() << " along the road, " << offRoad.size()
                << " off it, " << byChance.size() << " by chance); " << kills << " kills, " << quits
                << " quits, " << restarts << " restarts, " << continued
                << " continued games checked" << std::endl;
            if (!run.reachedEnd) run.status = 1;
            return run;
        }
        out << "at most " << mostInBar << " items in the bar and " << mostApplied << " of "
            << game::useRules().size() << " use rules applied; " << kills << " kills, " << quits
            << " quits, " << restarts << " restarts, " << continued
            << " continued games checked; reached:";
        for (const auto& label : seen) out << " " << (label.empty() ? "(start-up)" : label);
        out << std::endl;
        return run;
    }

    // The step that broke is the last one: the replay runs up to it.
    int replays = 0;
    std::vector<Step> shortest = steps;
    Outcome again = replay(library, steps);
    bool reproduced = !again.broke.empty() && rule(again.broke) == rule(broke.broke);
    if (reproduced) shortest = shrink(library, steps, rule(broke.broke), replays);
    out << "monkey: " << name << " broke at step " << broke.step + 1 << " ("
        << engine::formatNumber(static_cast<double>(broke.at) / 1000.0)
        << " s simulated): " << broke.broke << std::endl;
    if (!reproduced)
        out << "monkey: the steps did not break it again on a fresh game; the whole run follows"
            << std::endl;
    out << "monkey: replay in " << shortest.size() << " of " << steps.size() << " steps ("
        << replays << " replays), with:\n"
        << "  XDG_DATA_HOME=$(mktemp -d) sixrooms --headless --check-invariants --script FILE\n"
        << "# monkey " << name << ": " << broke.broke << "\n";
    for (const auto& s : shortest)
        for (const auto& line : s.lines) out << line << "\n";
    out << std::flush;
    run.status = 1;
    return run;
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
        case MonkeyAction::Kill:
            return "kill";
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
    std::unique_ptr<RoadWalker> road;
    if (options.road) road = std::make_unique<RoadWalker>(*library);
    int status = 0, broke = 0, ends = 0;
    std::set<int> rules;
    for (std::uint64_t k = 0; k < options.seeds; ++k) {
        Run run = runSeed(library, options, options.seed + k, road.get(), out);
        status = std::max(status, run.status);
        broke += run.status;
        ends += run.reachedEnd ? 1 : 0;
        rules.insert(run.rules.begin(), run.rules.end());
    }
    if (options.seeds > 1) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        out << "monkey: " << options.seeds << " " << (road ? "road " : "") << "seeds from "
            << options.seed << ": " << ends << " reached the end screen, " << broke
            << " failed; between them " << rules.size() << " of " << game::useRules().size()
            << " use rules applied (" << engine::formatNumber(std::round(wall * 10) / 10) << " s)"
            << std::endl;
    }
    return status;
}

}  // namespace app
