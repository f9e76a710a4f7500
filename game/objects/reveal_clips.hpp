#pragma once
// The objects in the close-ups and the panel that react to a used item: each plays its
// animation once under the input lock, unlocks, may call a follow-up of the main clip and
// offers what it uncovered. They remember nothing: the flags rebuild them each time they are
// made, so one made after its use rests at once on its used look.
#include "engine/behaviour.hpp"
#include "game/state/my_var.hpp"

#include <vector>

namespace game {

class Ads;

enum class RevealKind {
    OneStage,      // frame 1 -> (use) 2 .. unlock -> "a3" offers
    TwoStage,      // 1 -> 2 .. unlock -> "a3" waits -> (second use) "a4" .. unlock -> "a5" offers
    TwoStep,       // 1 -> (first use) rests on 2 -> (second use) 3 .. unlock -> "a3"
    SelfStarting,  // plays once by itself when first shown under its condition
    Holder,        // only offers its items on frame 1
};

// What a clip does when its animation reaches a frame (as a rule its unlock frame).
struct Then {
    int useCheckOf = 0;            // the item serving several targets whose use check runs
    int neighbourSpot = 0;         // the room controller's m<N>.mm is made visible
    bool controllerRearm = false;  // the room controller arms its spots again (armSpots)
};

struct Reward {
    const char* child;
    int id;
};

// One object that reacts to a use. Rows name only what differs from these defaults.
struct RevealRow {
    const char* cls = "";
    RevealKind kind = RevealKind::OneStage;
    Flag use1 = Flag::Count;  // self-starting: its played flag
    int unlock1 = 0;          // the first (or only) unlock frame
    Then then1{};             // at unlock1, or at callFrame1 when set
    int callFrame1 = 0;       // 0: then1 runs on unlock1
    Flag use2 = Flag::Count;  // two-stage and two-step: the second use flag
    int unlock2 = 0;          // two-stage: the second unlock frame
    std::vector<Reward> rewards{};
    int takesOutOnPickup = 0;            // the panel's clips: the item that leaves the bar as
                                         // the reward is picked up, before it flies in
    const char* hideOnPickup = nullptr;  // a child hidden with the reward
    Flag startWhen = Flag::Count;        // self-starting: its condition (Flag::Count: none)
    bool startsItself = false;           // false: only the room plays it (the rope)
};

const std::vector<RevealRow>& revealRows();
const RevealRow* revealRow(const std::string& cls);

class RevealClip : public engine::Behaviour {
public:
    RevealClip(engine::Clip& clip, const RevealRow& row);

private:
    void offer();
    void run(const Then& t);
    void lock();
    void unlock();
    const RevealRow& row_;
    bool played_ = false;
};

// The exit door of "main" (the spot) and the box of its close-up that takes the key.
class ExitDoor : public engine::Behaviour {
public:
    explicit ExitDoor(engine::Clip& clip);
};
class ExitDoorBox : public engine::Behaviour {
public:
    explicit ExitDoorBox(engine::Clip& clip);
};

// A part of a close-up or a room view that a player may try and that never moves (a door's knob,
// a safe's wheel, the rope): a tap on it says so and shakes it.
class FixedPart : public engine::Behaviour {
public:
    explicit FixedPart(engine::Clip& clip);
};

// A clip that lets itself and its children take the pointer again, and plays on.
class PointerAgain : public engine::Behaviour {
public:
    explicit PointerAgain(engine::Clip& clip);
};

}  // namespace game
