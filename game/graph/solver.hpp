#pragma once
// A search of every state the game can reach from the start of play: the shortest road to the
// end screen, and every dead end (a state from which the end can no longer be reached).
#include "game/graph/model.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game::graph {

struct SolveResult {
    std::size_t states = 0;
    std::size_t edges = 0;
    bool finishable = false;
    std::vector<Step> solution;  // every step, the free ones included, from the start of play
    std::size_t uses = 0;        // how many of them are uses of items
    struct DeadEnd {
        State state;
        std::vector<Step> road;
    };
    std::size_t deadEndCount = 0;
    std::vector<DeadEnd> deadEnds;  // the first few, each with its shortest road
};

SolveResult solve(const Model& model, std::size_t roadsKept = 5);

// The shortest road from `from` (any state, settled or not) to the end screen, free steps
// included; empty when the end cannot be reached or `from` is finished.
std::vector<Step> roadFrom(const Model& model, const State& from);

// A state in six words, for the searches' tables: the flags as bits, the counters, the bar.
using Packed = std::array<std::uint64_t, 6>;
Packed pack(const State& s);
struct PackedHash {
    std::size_t operator()(const Packed& p) const;
};

// Every state the game can reach from the start of play, with how many uses each still lies
// from the end screen. Finding them is the whole search (well over a frame); after that the
// road from any of them is a walk down the distances, a fraction of a millisecond a step.
struct Search;

class RoadMap {
public:
    explicit RoadMap(Model model);

    // The same map made a slice at a time, for a loop that must not stop for the whole search
    // (the page's, which has no thread to make it on): each advance() looks at a given number
    // of states, and the one that ends the search also fills the map, which map() then holds.
    class Builder {
    public:
        explicit Builder(Model model);
        ~Builder();
        // True once the map is made.
        bool advance(std::size_t states);
        // The model the map is made of.
        const Model& model() const;
        std::shared_ptr<const RoadMap> map() const { return made_; }

    private:
        struct Run;
        std::unique_ptr<Run> run_;
        std::shared_ptr<const RoadMap> made_;
    };

    const Model& model() const { return model_; }
    std::size_t states() const { return distance_.size(); }

    // The road roadFrom(model(), from) would find, step for step; nothing when `from`, settled,
    // is no state the search from the start met (a save from other rules, a state made up).
    std::optional<std::vector<Step>> roadFrom(const State& from) const;

private:
    struct Unfilled {};
    RoadMap(Model model, Unfilled) : model_(std::move(model)) {}
    void fill(const Search& found);
    // What the search never reads (the screens' own flags, the open close-up) is left out of
    // the table, so that a hint asked in a close-up or with a dialog up finds its state.
    static Packed key(const State& s);
    // kNoRoad: the end cannot be reached from there.
    static constexpr std::uint16_t kNoRoad = 0xFFFF;
    std::optional<std::uint16_t> distance(const State& s) const;

    Model model_;
    std::vector<std::pair<Packed, std::uint16_t>> distance_;  // in the order of the states
};

// Prints the figures, the solution and the dead ends; the text `sixrooms --solve` shows.
void report(const SolveResult& r, std::ostream& out);

// The state before each step and after the last (one more than the steps), from `from`.
std::vector<State> statesAlong(const Model& model, const std::vector<Step>& steps, State from = {});

}  // namespace game::graph
