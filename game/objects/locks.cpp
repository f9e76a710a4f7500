/*
 * Builds the frame actions of the wheel locks and of one tool box. A wheel click leads through
 * turnWheel and NumberFunDone to solved(); success sets the row's done flag, and after a delay the
 * clip plays its opening and offers the rewards on its open frame. That flag in MyVar::state is
 * what a clip reads on frames 1 and 2 to choose between resting open and arming itself. Input is
 * locked before the opening and released on a late frame of it, so a change to the frame numbers
 * must keep that pair in order.
 */
#include "game/objects/locks.hpp"
#include "game/context/context.hpp"
#include "game/inventory/bar.hpp"

#include "game/context/sound.hpp"
#include "game/inventory/offer.hpp"
#include "game/state/numbers.hpp"

#include <algorithm>

namespace game {

using engine::PointerEvent;

namespace {

constexpr int kClosed = 1, kWheels = 2, kOpening = 3, kUnlock = 4;
constexpr int kWaiting = kWheels;  // the screwdriver box, its flap open

// The frame of the open look: its label, as the art places it.
int openFrame(const engine::Clip& c) {
    // A clip without the label falls back to frame 5, so the stop and the rewards still have a
    // frame to run on.
    const int f = c.frameOfLabel("a3");
    return f > 0 ? f : 5;
}

void lockInput(bool on) {
    on ? context().lockInput() : context().unlockInput();
}

// Frames 1 and 2: a solved lock, or a used box, rests on its open look.
bool restOpen(engine::Clip& c, Flag done) {
    // Stopping comes first because the playhead must rest here even when the flag is unset. True
    // tells the caller that the clip has left this frame, so it must not arm anything.
    c.stop();
    if (!MyVar::state[done]) return false;
    c.gotoAndStop("a3");
    return true;
}

// The closed look's cover `cc`: a click shows frame 2.
void armCover(engine::Clip& c) {
    auto* cc = c.child("cc");
    if (!cc) return;
    cc->setButtonMode(true);
    // The handler keeps a plain pointer to the parent clip, which must outlive the handler on its
    // child.
    engine::Clip* holder = &c;
    cc->addHandler(PointerEvent::Click, "showWheels",
                   [holder](const engine::PointerInfo&) { holder->gotoAndStop(kWheels); });
}

}  // namespace

const std::vector<LockRow>& lockRows() {
    using M = Flag;
    // Static, because each CodeLock keeps a reference to its row. In the last row d1, d2 and d3
    // must show frames 5, 8 and 3 while all four flags are set; item 47 then leaves the bar.
    static const std::vector<LockRow> rows = {
        {"Symbol20_231",
         {10, 9, 8, 3},
         {M::sledgehammerOnWall},
         M::symbolLockOpen,
         0,
         {{"nope", 12}}},
        {"Symbol38_291",
         {8, 1, 2, 7},
         {M::matchesOnLamp},
         M::colourLockOpen,
         0,
         {{"magnet", 21}, {"piece2", 22}}},
        {"Symbol67_327",
         {5, 8, 3},
         {M::spoonInFirstHollow, M::spoonInSecondHollow, M::spoonInThirdHollow, M::ropeCoilOnChart},
         M::numberLockOpen,
         47,  // the holder, its spoon's work done
         {{"cylinder2", 29}}},
    };
    return rows;
}

CodeLock::CodeLock(engine::Clip& c, const LockRow& row) : Behaviour(c), row_(row) {
    frame(kClosed, [this] {
        if (!restOpen(clip(), row_.done)) armCoverClick();
    });
    frame(kWheels, [this] {
        if (!restOpen(clip(), row_.done)) armWheels();
    });
    frame(kOpening, [] { lockInput(true); });
    frame(kUnlock, [] { lockInput(false); });
    frame(openFrame(c), [this] {
        clip().stop();
        rewards();
    });
}

engine::Clip* CodeLock::wheel(std::size_t k) const {
    return clip().clip("d" + std::to_string(k + 1));
}

void CodeLock::armCoverClick() {
    armCover(clip());
}

void CodeLock::armWheels() {
    for (std::size_t k = 0; k < row_.targets.size(); ++k) {
        auto* d = wheel(k);
        // A missing wheel is skipped here, but solved() counts it as wrong, so such a lock can't
        // open.
        if (!d) continue;
        d->stop();
        d->setButtonMode(true);
        const std::string name = d->name();
        d->addHandler(PointerEvent::Click, "turnWheel",
                      [this, name](const engine::PointerInfo&) { turnWheel(name); });
    }
}

// With ten pictures and a target of 8, a wheel on 1 needs seven clicks; one on 10 goes to 1 first
// and needs eight.
void CodeLock::turnWheel(const std::string& name) {
    lastWheel = name;
    auto* d = clip().clip(lastWheel);
    if (!d) return;
    // Past its last picture a wheel starts again, so an overshoot is mended by going round.
    if (d->currentFrame() >= d->totalFrames())
        d->gotoAndStop(1);
    else
        d->nextFrame();
    play(Cue::LockWheel);
    NumberFunDone();
}

// Wheels alone are not enough: with a clue flag unset the right code does nothing. Only a wheel
// click asks, so setting the flag later does not open the lock by itself.
bool CodeLock::solved() const {
    for (std::size_t k = 0; k < row_.targets.size(); ++k) {
        auto* d = wheel(k);
        if (!d || d->currentFrame() != row_.targets[k]) return false;
    }
    return std::all_of(row_.clues.begin(), row_.clues.end(),
                       [](Flag f) { return MyVar::state[f]; });
}

void CodeLock::NumberFunDone() {
    if (!solved()) return;
    // Locking at once covers the delay before the opening plays. The done flag is also set before
    // the delay, so a clip built meanwhile rests open.
    lockInput(true);
    MyVar::state[row_.done] = true;
    if (row_.takesOut)
        if (Bar* bar = context().bar) bar->takeOut(row_.takesOut);
    disarmWheels();
    after(kLockOpenDelay, [this] {
        play(Cue::LockOpen);
        clip().gotoAndPlay(kOpening);
    });
}

void CodeLock::disarmWheels() {
    for (std::size_t k = 0; k < row_.targets.size(); ++k) {
        if (auto* d = wheel(k)) {
            d->setButtonMode(false);
            d->removeHandler(PointerEvent::Click, "turnWheel");
        }
    }
}

void CodeLock::rewards() {
    for (const LockReward& r : row_.rewards) offerItem(clip(), r.child, r.id);
}

// ---------------------------------------------------------------- the screwdriver box

const ToolBoxRow& screwdriverBox() {
    static const ToolBoxRow row = {"Toolbox", Flag::spannerOnToolbox, 3, 92, {"hammer1", 1}};
    return row;
}

// The done flag is only read here. Playing past frame 2 is left to whoever applies the use, and
// the row's lock and unlock frames then bracket the animation.
ToolBox::ToolBox(engine::Clip& c, const ToolBoxRow& row) : Behaviour(c), row_(row) {
    frame(kClosed, [this] {
        if (!restOpen(clip(), row_.done)) armCover(clip());
    });
    // Nothing is armed on frame 2: the box waits for the spanner's use rule.
    frame(kWaiting, [this] { restOpen(clip(), row_.done); });
    frame(row.lockFrame, [] {
        play(Cue::LockOpen);
        lockInput(true);
    });
    frame(row.unlockFrame, [] { lockInput(false); });
    frame(openFrame(c), [this] {
        clip().stop();
        offerItem(clip(), row_.reward.child, row_.reward.id);
    });
}

}  // namespace game
