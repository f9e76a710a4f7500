#pragma once
// The game as a graph that a program can search: a state is the progress value and the items
// held; a step is what a player can do from it. Every step is read off the game's own tables
// (rooms and spots, loose items, use rules, reveal clips, locks, puzzles) and off the art (which
// close-up holds which object), so a changed rule changes the graph too.
#include "engine/library.hpp"
#include "game/rooms/room_table.hpp"
#include "game/state/my_var.hpp"
#include "game/uses/use_rules.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game {
struct RevealRow;
struct LockRow;
struct SpotOffer;
}  // namespace game

namespace game::graph {

struct State {
    GameState g;
    std::uint64_t held = 0;  // bit N: item N is in the bar

    bool has(int id) const { return (held >> id) & 1u; }
    void give(int id) { held |= std::uint64_t{1} << id; }
    void drop(int id) { held &= ~(std::uint64_t{1} << id); }
    bool operator==(const State&) const = default;
};

struct StateHash {
    std::size_t operator()(const State& s) const {
        return s.g.hash() ^ static_cast<std::size_t>(s.held * 0x9E3779B97F4A7C15ull);
    }
};

enum class StepKind {
    Take,         // an offered item into the bar
    Gather,       // a round piece
    Use,          // an item dropped on a target by a use rule
    Solve,        // a code lock set to its combination
    Open,         // a close-up whose object plays by itself when first opened
    Click,        // a lid, a cover or a box opened by a click
    Rope,         // a close-up of the cellar closed, which swings the rope
    HolderToBar,  // the panel closed on the round holder, which then joins the bar
};

struct Step {
    StepKind kind;
    std::string room;    // room label; empty for a panel step
    int spot = 0;        // the close-up it happens in (0: the room view)
    int panelFrame = 0;  // a panel step: the view it happens in
    int item = 0;        // the item taken, gathered or used
    int rule = 0;        // Use: the rule's number
    std::string child;   // the child clicked or taken, below the close-up's object (or the
                         // spot, or the room controller, or the panel's box)
    std::string onSpot;  // set when `child` is the spot's own child, not its object's

    std::string describe() const;
    // What the step acts on, as a path below its close-up's spot clip (spot set) or below the
    // room's controller (the room view); empty in the inspection panel and for a step that acts
    // on no one thing there (the rope, swung by a close-up closing).
    std::string thing() const;
};

class Model {
public:
    // `rules`: the use rules the graph is made of; the game's own unless a test changes one.
    explicit Model(const engine::Library& art, const std::vector<UseRule>* rules = nullptr);
    const std::vector<UseRule>& rules() const { return *rules_; }
    // Read off the same rules and the same of the art: a map made for one serves the other.
    bool sameAs(const Model& other) const;

    State start() const;
    static bool finished(const State& s) { return s.g[Flag::brassKeyOnExitDoor]; }

    // The steps that can always be taken at once without closing any road: taking what is
    // offered, clicking open what opens, the pieces, a solved lock. Applied until none is left.
    State settle(State s, std::vector<std::pair<Step, State>>* taken = nullptr) const;
    // The uses of items possible from `s`, each with the state it leads to (before settling).
    void uses(const State& s, std::vector<std::pair<Step, State>>& out) const;

    // What the art puts where: the object in a spot's close-up (frame 2, or 3).
    struct CloseUp {
        std::string room;
        int spot;
        std::string spotClass;
        std::string box2, box3;  // the `box` child's class on the close-up frames
        const SpotRule* rule = nullptr;
        bool operator==(const CloseUp&) const = default;
    };
    const std::vector<CloseUp>& closeUps() const { return closeUps_; }
    const CloseUp* closeUp(const std::string& room, int spot) const;
    // Where an object class stands: its close-up, or (room empty) the panel frame showing it.
    struct Where {
        std::string room;
        int spot = 0;
        int panelFrame = 0;
        bool operator==(const Where&) const = default;
    };
    const Where* whereIs(const std::string& cls) const;
    const std::string& roomPartClass(const std::string& room, const std::string& child) const;
    // Whether the spot's close-up can be opened, and on which frame it shows.
    bool mayOpen(const std::string& room, int spot, const GameState& g) const;
    // The panel view the player can open now, or 0.
    int openableView(const State& s, int frame) const;
    // The item to press in the bar to open panel view `frame`.
    int itemOpening(const State& s, int frame) const;

private:
    // What the tables say of an object class, looked up once: the search asks it of every
    // state, and a string lookup there cost more than all the rest of the search.
    struct Object {
        enum class Kind {
            Plain,
            ScrewdriverBox,
            ExitDoor,
            CylinderBox,
            Holder,
            RopeBox,
            Hatch,
            Rope,
            Pieces
        };
        std::string cls;
        Kind kind = Kind::Plain;
        const RevealRow* reveal = nullptr;
        const LockRow* lock = nullptr;
    };
    // By index, so that a copied model stays whole.
    int object(const std::string& cls);
    enum class Rest { F1, F2, A3, A5 };
    static Rest restOf(const Object& o, const GameState& g);
    static bool restsAs(Rest r, int frame, const char* label);

    bool offerStep(const State& s, std::vector<std::pair<Step, State>>& out) const;
    const std::vector<UseRule>* rules_;
    std::vector<CloseUp> closeUps_;
    std::map<std::string, Where> where_;
    std::map<int, std::string> panelBoxes_;
    std::map<std::pair<std::string, std::string>, std::string> roomParts_;
    std::map<std::string, std::string> holderPlaces_;  // place name -> class

    std::vector<Object> objects_;
    // Beside each close-up: its objects on frames 2 and 3, and what the spot offers itself.
    struct CloseUpParts {
        int box2 = 0, box3 = 0;
        bool second = false;  // it has a second close-up
        std::vector<const SpotOffer*> offers;
    };
    std::vector<CloseUpParts> parts_;
    struct RoomPart {
        std::string room, child;
        int object;
    };
    std::vector<RoomPart> roomPartList_;             // in the order of roomParts_
    std::vector<std::pair<int, int>> panelObjects_;  // panel frame, object
    // Beside each rule: whether the art holds its target where it says, and where that is.
    struct RuleTarget {
        bool matches = false;
        int closeUp = -1;
        int box = 0, place = 0;
    };
    std::vector<RuleTarget> targets_;
};

}  // namespace game::graph
