#pragma once
// What a dropped item does: the ordered use rules, one row each, tried in order on every drop;
// the first whose item, place, target state, extra flags and overlap all hold is applied. The
// game, the tests and the tools read this one table.
#include "game/state/my_var.hpp"

#include <string>
#include <vector>

namespace engine {
class Clip;
class DisplayObject;
}  // namespace engine

namespace game {

enum class UseKind {
    Consume,  // the item leaves the bar at once
    Multi,    // the item serves several targets; its use check decides when it is used up
    Round,    // a round piece placed in the holder
};

enum class Reaction {
    PlayFrom,       // the target plays from `frame`
    PlayFromLabel,  // the target plays from `label`
    StopOn,         // the target goes to `frame` and stops; input is unlocked
    ShowMark,       // the box's child `mark` is shown; input is unlocked
};

struct UseRule {
    int number = 0;
    int item = 0;
    // Where: a room with one spot's close-up open (and the panel closed), or a panel frame.
    const char* room = nullptr;  // room label; null for a panel rule
    int spot = 0;                // room rules: the spot whose close-up must be open
    int spotFrame = 2;           // the frame that spot must show (2; 3 for a second close-up)
    int panelFrame = 0;          // panel rules: the frame the panel must show
    // The target: the spot's or the panel's `box`, or a place of it (the holder's d1..d3).
    const char* place = nullptr;       // null: the box itself
    int boxFrame = 0;                  // the box must show this frame, or (0) ...
    const char* boxLabel = nullptr;    // ... rest at this label
    int placeFrame = 0;                // a place must show this frame too (0: any)
    std::vector<Flag> needSet = {};    // these flags must be set ...
    std::vector<Flag> needClear = {};  // ... and these clear
    Flag sets = Flag::Count;           // the use flag the rule sets
    // What the target does: see Reaction.
    Reaction reaction = Reaction::PlayFrom;
    int frame = 0;
    const char* label = nullptr;
    const char* mark = nullptr;
    UseKind kind = UseKind::Consume;
    const char* targetClass = nullptr;  // the art class the target must be
    // Set once the rule has applied and every one of these holds: the cylinder box completes.
    std::vector<Flag> completeWhen = {};
    Flag completeSets = Flag::Count;
    int completeFrame = 0;

    bool isPanelRule() const { return room == nullptr; }
};

const std::vector<UseRule>& useRules();

// The items that serve several targets, with the use flags that use them up.
struct MultiUseItem {
    int item;
    std::initializer_list<Flag> uses;
};
const MultiUseItem* multiUseItem(int item);

// The target a rule would act on in the running game (its place and state holding), or null.
engine::Clip* ruleTarget(const UseRule& rule, engine::Clip** box = nullptr);

}  // namespace game
