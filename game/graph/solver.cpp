/*
 * Explores states breadth first, where one edge is a use followed by the free steps that settle
 * the result. The search stores only packed states, parents and rules, and road() replays the
 * model along the parents to recover the full steps. solve() then walks the edges backwards from
 * the finished states to tell dead ends from the rest. RoadMap keeps those distances in a sorted
 * table, filled at once or in slices through Builder, and finds a road by going downhill in it.
 * All this relies on the model giving the same uses and free steps whenever it is asked about the
 * same state.
 */
#include "game/graph/solver.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <ostream>
#include <sstream>
#include <unordered_map>

namespace game::graph {

Packed pack(const State& s) {
    // Two words of flags, three words of two counters each and one word for the bar fill the six
    // exactly, so a 129th flag or a seventh counter must widen Packed. Flag 70 lands in word 1,
    // bit 6; counter 3 in the upper half of word 3.
    static_assert(kFlagCount <= 128 && kCounterCount <= 6);
    Packed p{};
    for (std::size_t f = 0; f < kFlagCount; ++f)
        p[f / 64] |= std::uint64_t{s.g.flags[f]} << (f % 64);
    // The cast to 32 unsigned bits keeps a negative counter from spreading its sign bits over the
    // counter that shares its word.
    for (std::size_t c = 0; c < kCounterCount; ++c)
        p[2 + c / 2] |= std::uint64_t{static_cast<std::uint32_t>(s.g.counters[c])}
                        << (32 * (c % 2));
    p[5] = s.held;
    return p;
}

namespace {

// The inverse of pack(): both must use the same layout, or the search would go on from states it
// never met.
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
    // The shift folds the high bits, which the multiplication mixes best, back into the low ones.
    for (std::uint64_t w : p) h = (h ^ w) * 0x9E3779B97F4A7C15ull, h ^= h >> 29;
    return static_cast<std::size_t>(h);
}

// Packed, for a search of every state holds tens of thousands of them.
struct Node {
    Packed packed;
    // Index into the search's nodes, -1 for the root; a parent always stands before its children.
    int parent;
    int rule;  // of the use that led here (its step and the free ones after it are recomputed)
    State state() const { return unpack(packed); }
};

namespace {

// The road from `from` (the state the search began in) to node `n`: each use followed by the
// free steps it lets happen.
std::vector<std::pair<Step, State>> road(const Model& m, const State& from,
                                         const std::vector<Node>& nodes, int n) {
    std::vector<int> chain;
    for (int k = n; k >= 0; k = nodes[static_cast<std::size_t>(k)].parent) chain.push_back(k);
    std::reverse(chain.begin(), chain.end());
    std::vector<std::pair<Step, State>> out;
    m.settle(from, &out);
    // Starts at 1 because the root was reached by no use; its own free steps were written by the
    // settle above.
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

}  // namespace

// What a search leaves behind: the nodes in the order met, so nearest first, the edges as pairs of
// node indices (from, to), and the first finished node, or -1.
struct Search {
    std::vector<Node> nodes;
    std::vector<std::pair<int, int>> edges;
    int goal = -1;
};

namespace {

// Breadth first over the uses from `from`, a given number of states at a time; with
// `stopAtEnd`, only until a finished state is met, which is then the nearest one.
class SearchRun {
public:
    SearchRun(const Model& m, const State& from, bool stopAtEnd) : m_(m), stopAtEnd_(stopAtEnd) {
        add(m.settle(from), -1, 0);
    }
    // Looks at up to `count` more states; true once the search is over.
    bool advance(std::size_t count) {
        // The node list is its own queue: those before k_ have been looked at, those from k_ on
        // are waiting. Since k_ outlives the call, the next slice goes on where this one stopped.
        for (; k_ < r_.nodes.size() && count > 0; ++k_, --count) {
            const State s = r_.nodes[k_].state();
            if (Model::finished(s)) {
                if (r_.goal < 0) r_.goal = static_cast<int>(k_);
                if (stopAtEnd_) {
                    // Moving the cursor to the end makes this call, and any later one, report the
                    // search as over.
                    k_ = r_.nodes.size();
                    break;
                }
                // A finished state is not expanded, so no edge leaves it.
                continue;
            }
            next_.clear();
            m_.uses(s, next_);
            for (auto& [step, after] : next_)
                r_.edges.emplace_back(static_cast<int>(k_),
                                      add(m_.settle(after), static_cast<int>(k_), step.rule));
        }
        return k_ >= r_.nodes.size();
    }
    Search& found() { return r_; }

private:
    int add(const State& s, int parent, int rule) {
        const Packed p = pack(s);
        // A state met again keeps its first parent, which in breadth-first order lies on a
        // shortest road; the caller still records the extra edge to it.
        auto [it, fresh] = index_.emplace(p, static_cast<int>(r_.nodes.size()));
        if (fresh) r_.nodes.push_back({p, parent, rule});
        return it->second;
    }
    const Model& m_;
    bool stopAtEnd_;
    Search r_;
    std::unordered_map<Packed, int, PackedHash> index_;
    std::vector<std::pair<Step, State>> next_;
    std::size_t k_ = 0;
};

Search search(const Model& m, const State& from, bool stopAtEnd) {
    SearchRun run(m, from, stopAtEnd);
    run.advance(SIZE_MAX);
    return std::move(run.found());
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
        // A negative distance doubles as the mark for not yet visited. Finished nodes start at 0,
        // their predecessors get 1, those before them 2, and the first value set is the smallest.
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
    // The search must not stop at the end screen here, since dead ends can only be told once every
    // state and edge is known.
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
        // Every dead end is counted, but only the first few get a road: with 12 of them and
        // roadsKept at 5, the count is 12 and the list holds 5.
        if (res.deadEnds.size() < roadsKept)
            res.deadEnds.push_back(
                {nodes[k].state(), steps(road(m, m.start(), nodes, static_cast<int>(k)))});
    }
    return res;
}

RoadMap::RoadMap(Model model) : model_(std::move(model)) {
    fill(search(model_, model_.start(), false));
}

void RoadMap::fill(const Search& found) {
    const std::vector<int> distance = distancesToEnd(found);
    distance_.reserve(found.nodes.size());
    for (std::size_t k = 0; k < found.nodes.size(); ++k)
        distance_.emplace_back(key(found.nodes[k].state()),
                               distance[k] < 0 ? kNoRoad : static_cast<std::uint16_t>(distance[k]));
    // distance() looks entries up by binary search, so the table must be sorted before its first
    // use.
    std::sort(distance_.begin(), distance_.end());
}

struct RoadMap::Builder::Run {
    explicit Run(Model m)
        : map(new RoadMap(std::move(m), Unfilled{})),
          search(map->model_, map->model_.start(), false) {}
    // Must be declared before `search`, which keeps a reference to the model inside this map. The
    // map lives on the heap, so handing over the pointer later does not move that model.
    std::shared_ptr<RoadMap> map;
    SearchRun search;
};

RoadMap::Builder::Builder(Model model) : run_(std::make_unique<Run>(std::move(model))) {}
RoadMap::Builder::~Builder() = default;

const Model& RoadMap::Builder::model() const {
    return run_ ? run_->map->model() : made_->model();
}

// The order at the end matters: fill() reads the finished search, the map then passes to made_,
// and only after that is the run dropped, freeing its nodes and edges. Further calls return true
// at once.
bool RoadMap::Builder::advance(std::size_t states) {
    if (!run_) return true;
    if (!run_->search.advance(states)) return false;
    run_->map->fill(run_->search.found());
    made_ = std::move(run_->map);
    run_.reset();
    return true;
}

// Works on a copy and serves both filling and lookup, so the two sides always ignore the same
// fields.
Packed RoadMap::key(const State& s) {
    State k = s;
#define SIXROOMS_UNSEARCHED_FLAG(outside, code) k.g[Flag::code] = false;
    SIXROOMS_SERVICE_FLAGS(SIXROOMS_UNSEARCHED_FLAG)
#undef SIXROOMS_UNSEARCHED_FLAG
    k.g[Flag::closeUpOpen] = false;
    k.g[Counter::openSpot] = 0;
    return pack(k);
}

std::optional<std::uint16_t> RoadMap::distance(const State& s) const {
    const Packed k = key(s);
    auto it = std::lower_bound(distance_.begin(), distance_.end(), k,
                               [](const auto& entry, const Packed& p) { return entry.first < p; });
    // lower_bound gives the first entry not below the key, which may belong to another state.
    // Nothing means the state is unknown, while kNoRoad means known but without a way to the end.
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
    // From a distance of 3 this takes a use leading to 2, then 1, then 0. A use that leads to an
    // unknown state has no distance and so never matches.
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

std::vector<State> statesAlong(const Model& m, const std::vector<Step>& steps, State s) {
    std::vector<State> out{s};
    std::vector<std::pair<Step, State>> next;
    for (const Step& st : steps) {
        // A step that matches nothing leaves the state as it was, so the result still holds one
        // state more than there are steps.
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
                    // Only this one free step is taken, though settle ran them all; the next one
                    // is found by settling again from here.
                    after = a;
                    break;
                }
        }
        out.push_back(after);
        s = after;
    }
    return out;
}

}  // namespace game::graph
