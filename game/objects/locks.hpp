#pragma once
// The code locks and the screwdriver box. A lock shows its closed look (frame 1) until its cover
// is clicked, then its wheels (frame 2); every click moves one wheel on by one picture, and the
// click that leaves every wheel on its target while the lock's clues are uncovered opens it
// (frames 3 and 4) to show its rewards (frame 5, "a3"). Only the done flag is remembered: a
// solved lock shown again is open at once. The three locks are one class and three rows.
#include "engine/behaviour.hpp"
#include "game/state/my_var.hpp"

#include <string>
#include <vector>

namespace game {

class Ads;

struct LockReward {
    const char* child;
    int id;  // its taken flag is the catalogue's
};

struct LockRow {
    const char* cls;
    std::vector<int> targets;  // the frame each wheel d1, d2, ... must show
    std::vector<Flag> clues;   // must all hold as well
    Flag done;
    int takesOut;                     // the item that leaves the bar as it opens, or 0
    std::vector<LockReward> rewards;  // offered in this order
};

const std::vector<LockRow>& lockRows();

class CodeLock : public engine::Behaviour {
public:
    CodeLock(engine::Clip& clip, const LockRow& row);

    void armCoverClick();
    void armWheels();
    void turnWheel(const std::string& wheel);
    void NumberFunDone();
    // Every wheel on its target and every clue uncovered.
    bool solved() const;

private:
    engine::Clip* wheel(std::size_t k) const;
    void disarmWheels();
    void rewards();
    const LockRow& row_;
    std::string lastWheel;  // the wheel clicked last
};

// The screwdriver box: closed (1), waiting for the spanner once its flap is clicked (2), the
// opening that the spanner's use plays (3 to 92, under the input lock), open (93, "a3").
struct ToolBoxRow {
    const char* cls;
    Flag done;
    int lockFrame, unlockFrame;
    LockReward reward;
};

const ToolBoxRow& screwdriverBox();

class ToolBox : public engine::Behaviour {
public:
    ToolBox(engine::Clip& clip, const ToolBoxRow& row);

private:
    const ToolBoxRow& row_;
};

}  // namespace game
