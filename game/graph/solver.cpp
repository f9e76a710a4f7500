#include "game/graph/solver.hpp"

#include "game/inventory/use_rules.hpp"
#include "game/objects/locks.hpp"
#include "game/rooms/room_table.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <ostream>
#include <sstream>
#include <unordered_map>

namespace game::graph {

Packed pack(const State& s) {
    static_assert(kFlagCount <= 128 && kCounterCount <= 6);
    Packed p{};
    for (std::size_t f = 0; f < kFlagCount; ++f)
        p[f / 64] |= std::uint64_t{s.g.flags[f]} << (f % 64);
    for (std::size_t c = 0; c < kCounterCount; ++c)
        p[2 + c / 2] |= std::uint64_t{static_cast<std::uint32_t>(s.g.counters[c])}
                        << (32 * (c % 2));
    p[5] = s.held;
    return p;
}

namespace {

State unpack(const Packed& p) {
    State s;
    for (std::size_t f = 0; f < kFlagCount; ++f) s.g.flags[f] = (p[f / 64] >> (f % 64)) & 1u;
    for (std::size_t c = 0; c < kCounterCount; ++c)
        s.g.counters[c] =
            static_cast<int>(static_cast<std::uint32_t>(p[2 + c / 2] >> (32 * (c % 2))));
    s.held = p[5];
    return s;
}

}  // namespace

std::size_t PackedHash::operator()(const Packed& p) const {
    std::uint64_t h = 0;
    for (std::uint64_t w : p) h = (h ^ w) * 0x9E3779B97F4A7C15ull, h ^= h >> 29;
    return static_cast<std::size_t>(h);
}

namespace {

// Packed, for a search of every state holds tens of thousands of them.
struct Node {
    Packed packed;
    int parent;
    int rule;  // of the use that led here (its step and the free ones after it are recomputed)
    State state() const { return unpack(packed); }
};

// The road from `from` (the state the search began in) to node `n`: each use followed by the
// free steps it lets happen.
std::vector<std::pair<Step, State>> road(const Model& m, const State& from,
                                         const std::vector<Node>& nodes, int n) {
    std::vector<int> chain;
    for (int k = n; k >= 0; k = nodes[static_cast<std::size_t>(k)].parent) chain.push_back(k);
    std::reverse(chain.begin(), chain.end());
    std::vector<std::pair<Step, State>> out;
    m.settle(from, &out);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const Node& node = nodes[static_cast<std::size_t>(chain[i])];
        const Node& prev = nodes[static_cast<std::size_t>(chain[i - 1])];
        std::vector<std::pair<Step, State>> next;
        m.uses(prev.state(), next);
        for (auto& [step, after] : next)
            if (step.rule == node.rule && pack(m.settle(after)) == node.packed) {
                out.emplace_back(step, after);
                m.settle(after, &out);
                break;
            }
    }
    return out;
}

std::vector<Step> steps(const std::vector<std::pair<Step, State>>& r) {
    std::vector<Step> out;
    for (const auto& [s, st] : r) out.push_back(s);
    return out;
}

struct Search {
    std::vector<Node> nodes;
    std::vector<std::pair<int, int>> edges;
    int goal = -1;
};

// Breadth first over the uses from `from`; with `stopAtEnd`, only until a finished state is met,
// which is then the nearest one.
Search search(const Model& m, const State& from, bool stopAtEnd) {
    Search r;
    std::unordered_map<Packed, int, PackedHash> index;
    auto add = [&](const State& s, int parent, int rule) {
        const Packed p = pack(s);
        auto [it, fresh] = index.emplace(p, static_cast<int>(r.nodes.size()));
        if (fresh) r.nodes.push_back({p, parent, rule});
        return it->second;
    };
    add(m.settle(from), -1, 0);
    std::vector<std::pair<Step, State>> next;
    for (std::size_t k = 0; k < r.nodes.size(); ++k) {
        const State s = r.nodes[k].state();
        if (Model::finished(s)) {
            if (r.goal < 0) r.goal = static_cast<int>(k);
            if (stopAtEnd) break;
            continue;
        }
        next.clear();
        m.uses(s, next);
        for (auto& [step, after] : next)
            r.edges.emplace_back(static_cast<int>(k),
                                 add(m.settle(after), static_cast<int>(k), step.rule));
    }
    return r;
}

// How many uses each node lies from the nearest finished one (-1: none), backwards over the
// edges from every finished node.
std::vector<int> distancesToEnd(const Search& found) {
    const auto& nodes = found.nodes;
    std::vector<std::vector<int>> back(nodes.size());
    for (auto [a, b] : found.edges) back[static_cast<std::size_t>(b)].push_back(a);
    std::vector<int> distance(nodes.size(), -1);
    std::deque<int> q;
    for (std::size_t k = 0; k < nodes.size(); ++k)
        if (Model::finished(nodes[k].state())) distance[k] = 0, q.push_back(static_cast<int>(k));
    while (!q.empty()) {
        const int b = q.front();
        q.pop_front();
        for (int a : back[static_cast<std::size_t>(b)])
            if (distance[static_cast<std::size_t>(a)] < 0) {
                distance[static_cast<std::size_t>(a)] = distance[static_cast<std::size_t>(b)] + 1;
                q.push_back(a);
            }
    }
    return distance;
}

}  // namespace

std::vector<Step> roadFrom(const Model& m, const State& from) {
    Search s = search(m, from, true);
    if (s.goal < 0) return {};
    return steps(road(m, from, s.nodes, s.goal));
}

SolveResult solve(const Model& m, std::size_t roadsKept) {
    SolveResult res;
    const Search found = search(m, m.start(), false);
    const auto& nodes = found.nodes;
    const auto& edges = found.edges;
    const int goal = found.goal;
    res.states = nodes.size();
    res.edges = edges.size();
    res.finishable = goal >= 0;
    if (goal >= 0) {
        auto r = road(m, m.start(), nodes, goal);
        res.solution = steps(r);
        res.uses = static_cast<std::size_t>(
            std::count_if(res.solution.begin(), res.solution.end(),
                          [](const Step& s) { return s.kind == StepKind::Use; }));
    }
    // Which states can still reach the end.
    const std::vector<int> distance = distancesToEnd(found);
    // Breadth first, so the first dead ends met have the shortest roads.
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (distance[k] >= 0) continue;
        ++res.deadEndCount;
        if (res.deadEnds.size() < roadsKept)
            res.deadEnds.push_back(
                {nodes[k].state(), steps(road(m, m.start(), nodes, static_cast<int>(k)))});
    }
    return res;
}

RoadMap::RoadMap(Model model) : model_(std::move(model)) {
    const Search found = search(model_, model_.start(), false);
    const std::vector<int> distance = distancesToEnd(found);
    distance_.reserve(found.nodes.size());
    for (std::size_t k = 0; k < found.nodes.size(); ++k)
        distance_.emplace_back(key(found.nodes[k].state()),
                               distance[k] < 0 ? kNoRoad : static_cast<std::uint16_t>(distance[k]));
    std::sort(distance_.begin(), distance_.end());
}

Packed RoadMap::key(const State& s) {
    State k = s;
#define SIXROOMS_UNSEARCHED_FLAG(n) k.g[Flag::n] = false;
    SIXROOMS_SERVICE_FLAGS(SIXROOMS_UNSEARCHED_FLAG)
#undef SIXROOMS_UNSEARCHED_FLAG
    k.g[Flag::HitClip] = false;
    k.g[Counter::TopCount] = 0;
    return pack(k);
}

std::optional<std::uint16_t> RoadMap::distance(const State& s) const {
    const Packed k = key(s);
    auto it = std::lower_bound(distance_.begin(), distance_.end(), k,
                               [](const auto& entry, const Packed& p) { return entry.first < p; });
    if (it == distance_.end() || it->first != k) return std::nullopt;
    return it->second;
}

std::optional<std::vector<Step>> RoadMap::roadFrom(const State& from) const {
    std::vector<std::pair<Step, State>> out;
    State s = model_.settle(from, &out);
    auto left = distance(s);
    if (!left) return std::nullopt;
    if (*left == kNoRoad) return std::vector<Step>{};
    // Of the uses that bring the end one nearer, the first in the rules' order: the one the
    // breadth-first search from `from` would meet first.
    std::vector<std::pair<Step, State>> next;
    for (; *left > 0; --*left) {
        next.clear();
        model_.uses(s, next);
        auto on = std::find_if(next.begin(), next.end(), [&](const auto& n) {
            return distance(model_.settle(n.second)) == *left - 1;
        });
        if (on == next.end()) return std::nullopt;  // not the model the map was made from
        out.emplace_back(on->first, on->second);
        s = model_.settle(on->second, &out);
    }
    return steps(out);
}

void report(const SolveResult& r, std::ostream& out) {
    out << "reachable states: " << r.states << " (" << r.edges << " uses between them)\n";
    if (r.finishable)
        out << "shortest solution: " << r.uses << " uses, " << r.solution.size()
            << " steps in all\n";
    else
        out << "the end screen cannot be reached\n";
    for (std::size_t k = 0; k < r.solution.size(); ++k)
        out << "  " << k + 1 << ". " << r.solution[k].describe() << "\n";
    out << "dead ends: " << r.deadEndCount << "\n";
    for (const auto& d : r.deadEnds) {
        out << "  a dead end after " << d.road.size() << " steps; items held:";
        for (int id = 1; id <= kItemCount; ++id)
            if (d.state.has(id)) out << " " << id;
        out << "\n";
        for (std::size_t k = 0; k < d.road.size(); ++k)
            out << "    " << k + 1 << ". " << d.road[k].describe() << "\n";
    }
}

// ---------------------------------------------------------------- the script

namespace {

class Writer {
public:
    explicit Writer(const Model& m) : m_(m) {}

    void line(const std::string& s) {
        out_ << s << "\n";
        // An animation lets go on its unlock frame; what it offers shows on the next one.
        if (s.rfind("waitfor field Ads.inputLocked false", 0) == 0) out_ << "wait 100\n";
    }
    std::string text() const { return out_.str(); }

    static std::string wrapper(const std::string& room) {
        const RoomRow* r = roomByLabel(room);
        return r ? r->wrapper : "";
    }

    void closePanel() {
        if (panel_ == 1) return;
        line("press panel.btn");
        panel_ = 1;
    }
    void closeCloseUp() {
        if (!spot_) return;
        line("click " + wrapper(room_) + ".Down_btn");
        line("wait 300");
        spot_ = 0;
    }
    void go(const std::string& room) {
        closePanel();
        if (room == room_) return;
        closeCloseUp();
        // Breadth first over the arrows of the room graph.
        std::map<std::string, std::pair<std::string, std::string>> prev{{room_, {"", ""}}};
        std::deque<std::string> q{room_};
        while (!q.empty()) {
            std::string r = q.front();
            q.pop_front();
            const RoomRow* row = roomByLabel(r);
            if (!row) continue;
            for (auto [btn, to] :
                 {std::pair{"Right_btn", row->toRight}, std::pair{"Left_btn", row->toLeft},
                  std::pair{"Up_btn", row->toUp}})
                if (to && !prev.count(to)) prev[to] = {r, btn}, q.push_back(to);
        }
        std::vector<std::string> buttons;
        for (std::string r = room; r != room_; r = prev[r].first) buttons.push_back(prev[r].second);
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
            line("click " + *it);
            line("wait 300");
        }
        room_ = room;
        line("expect root.label \"" + room + "\"");
    }
    void open(const std::string& room, int spot) {
        go(room);
        if (spot_ == spot) return;
        closeCloseUp();
        line("click " + wrapper(room) + ".dor.m" + std::to_string(spot));
        line("wait 300");
        spot_ = spot;
    }
    std::string box() const { return wrapper(room_) + ".dor.m" + std::to_string(spot_) + ".box"; }
    // Scrolls the bar until item `id` is in its window.
    void show(int id) {
        auto it = std::find(bar_.begin(), bar_.end(), id);
        if (it == bar_.end()) return;
        const int page = static_cast<int>(it - bar_.begin()) / 5;
        for (; page_ < page; ++page_) line("press pannals.Up_Arr"), line("wait 600");
        for (; page_ > page; --page_) line("click pannals.Down_Arr"), line("wait 600");
    }
    void openPanel(int frame, const State& s) {
        if (panel_ == frame) return;
        closePanel();
        const int item = m_.itemOpening(s, frame);
        show(item);
        line("press pannals.content.md" + std::to_string(item));
        line("expect panel.frame " + std::to_string(frame));
        panel_ = frame;
    }
    // The bar after a step: what left it goes, what came in goes first.
    void bar(const State& before, const State& after) {
        for (int id = 1; id <= kItemCount; ++id)
            if (before.has(id) && !after.has(id)) std::erase(bar_, id);
        for (int id = 1; id <= kItemCount; ++id)
            if (!before.has(id) && after.has(id)) bar_.insert(bar_.begin(), id);
    }

    void step(const Step& st, const State& before, const State& after) {
        line("# " + st.describe());
        const std::string w = wrapper(st.room);
        switch (st.kind) {
            case StepKind::Take:
                if (st.room.empty()) {
                    openPanel(st.panelFrame, before);
                    line("click panel.box." + st.child);
                } else if (st.spot == 0) {
                    go(st.room);
                    closeCloseUp();
                    line("click " + w + ".dor." + st.child);
                } else {
                    open(st.room, st.spot);
                    line("click " + w + ".dor.m" + std::to_string(st.spot) + "." +
                         (st.onSpot.empty() ? "box." : "") + st.child);
                }
                line("wait 1500");  // the flight, then the bar closing up
                break;
            case StepKind::Gather:
                go(st.room);
                closeCloseUp();
                line("press " + w + ".dor." + st.child);
                line("wait 1500");  // the flight, then the bar closing up
                break;
            case StepKind::Open:
                open(st.room, st.spot);
                line("waitfor field Ads.inputLocked false 6000");
                break;
            case StepKind::Solve: {
                open(st.room, st.spot);
                const std::string b = box();
                line("click " + b + ".cc");
                for (const LockRow& l : lockRows()) {
                    const auto* c = m_.closeUp(st.room, st.spot);
                    if (!c || c->box2 != l.cls) continue;
                    // Wheels start on frame 1 and go round; the check runs after a click, so
                    // the last click must be on a wheel that moves.
                    std::vector<std::pair<int, int>> clicks;
                    for (std::size_t k = 0; k < l.targets.size(); ++k)
                        clicks.emplace_back(static_cast<int>(k) + 1, (l.targets[k] - 1 + 10) % 10);
                    std::stable_partition(clicks.begin(), clicks.end(),
                                          [](auto& c2) { return c2.second == 0; });
                    for (auto [wheel, n] : clicks)
                        for (int i = 0; i < n; ++i)
                            line("click " + b + ".d" + std::to_string(wheel));
                }
                line("waitfor " + b + ".label \"a3\" 2000");
                line("waitfor field Ads.inputLocked false 2000");
                break;
            }
            case StepKind::Click:
                if (st.spot) {
                    open(st.room, st.spot);
                    line("click " + box() + "." + st.child);
                } else {
                    go(st.room);
                    closeCloseUp();
                    line("waitfor " + w + ".dor." + st.child + ".shown true 1000");
                    line("click " + w + ".dor." + st.child);
                }
                line("waitfor field Ads.inputLocked false 6000");
                break;
            case StepKind::Rope:
                go(st.room);
                if (!spot_) {
                    for (const auto& c : m_.closeUps())
                        if (c.room == st.room && m_.mayOpen(c.room, c.spot, before.g)) {
                            open(c.room, c.spot);
                            break;
                        }
                }
                closeCloseUp();
                line("waitfor field Ads.inputLocked false 3000");
                break;
            case StepKind::HolderToBar:
                closePanel();
                line("wait 1500");  // the flight, then the bar closing up
                break;
            case StepKind::Use: {
                const UseRule& r = m_.rules()[static_cast<std::size_t>(st.rule - 1)];
                std::string target;
                if (r.isPanelRule()) {
                    openPanel(r.panelFrame, before);
                    target = "panel.box." + st.child;
                } else {
                    open(r.room, r.spot);
                    if (r.targetClass == std::string(screwdriverBox().cls))
                        line("click " + box() + ".cc");  // its flap first
                    target = box() + "." + st.child;
                }
                show(st.item);
                line("drag pannals.content.md" + std::to_string(st.item) + " " + target);
                line("waitfor field Ads.inputLocked false 12000");
                if (Model::finished(after)) {
                    line("waitfor root.label \"finalpages\" 5000");
                    line("expect total_txt.shown true");
                }
                break;
            }
        }
        bar(before, after);
    }

private:
    const Model& m_;
    std::ostringstream out_;
    std::string room_ = "main";
    int spot_ = 0;
    int panel_ = 1;
    int page_ = 0;
    std::vector<int> bar_;
};

}  // namespace

std::vector<State> statesAlong(const Model& m, const std::vector<Step>& steps, State s) {
    std::vector<State> out{s};
    std::vector<std::pair<Step, State>> next;
    for (const Step& st : steps) {
        State after = s;
        next.clear();
        if (st.kind == StepKind::Use) {
            m.uses(s, next);
            for (auto& [u, a] : next)
                if (u.rule == st.rule) after = a;
        } else {
            // A free step is the first one `settle` takes from here.
            m.settle(s, &next);
            for (auto& [f, a] : next)
                if (f.describe() == st.describe()) {
                    after = a;
                    break;
                }
        }
        out.push_back(after);
        s = after;
    }
    return out;
}

std::string solutionScript(const Model& m, const std::vector<Step>& steps) {
    Writer w(m);
    w.line("# The shortest road to the end screen that the solver found, played from the title.");
    w.line("wait 5000");
    w.line("waitfor root.label \"playpage\" 20000");
    w.line("click play_btn");
    w.line("click next_btns");
    w.line("expect root.label \"main\"");
    // The states along the steps, for what each step needs to know of the game.
    const std::vector<State> states = statesAlong(m, steps, m.start());
    for (std::size_t k = 0; k < steps.size(); ++k) w.step(steps[k], states[k], states[k + 1]);
    return w.text();
}

}  // namespace game::graph
