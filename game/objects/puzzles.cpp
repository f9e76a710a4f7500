/*
 * Runs the puzzles whose progress lives in MyVar counters and flags rather than in the clips.
 * Frame 1 of each clip reads that state and hides, marks, arms or jumps ahead, so a clip built
 * again shows what was already done. A click records the progress and then moves the clip on; the
 * longer openings play between a frame that locks input and one that unlocks it, and stop on the
 * next frame.
 */
#include "game/objects/puzzles.hpp"
#include "game/context/context.hpp"
#include "game/inventory/bar.hpp"

#include "engine/stage.hpp"
#include "game/inventory/offer.hpp"
#include "game/state/my_var.hpp"

#include <string>

namespace game {

using engine::PointerEvent;

namespace {

void lock() {
    context().lockInput();
}
void unlock() {
    context().unlockInput();
}

// Children d1..dN shown exactly for the flags that are set.
void showMarks(engine::Clip& c, std::initializer_list<Flag> flags) {
    // The number advances even when a child is missing, so the second flag still belongs to d2.
    // With only the first and third flags set, d1 and d3 show and d2 is hidden.
    int k = 1;
    for (Flag f : flags)
        if (auto* d = c.child("d" + std::to_string(k++))) d->setVisible(MyVar::state[f]);
}

// Arms a child for one click, with the hand; the handler is dropped when it fires.
void armOnce(engine::Clip& owner, const std::string& child, const std::string& key,
             std::function<void()> fn) {
    // A missing child leaves the step unarmed without any notice, so the names passed in must
    // match the art.
    auto* c = owner.child(child);
    if (!c) return;
    c->setButtonMode(true);
    c->setTabEnabled(false);
    engine::Clip* o = &owner;
    // Names and callback are copied into the handler because the arguments are gone by the time of
    // the click. The owner is kept as a pointer and must outlive the handler; the child is looked
    // up again by name.
    c->addHandler(PointerEvent::Click, key, [o, child, key, fn](const engine::PointerInfo&) {
        if (auto* ch = o->child(child)) {
            ch->setButtonMode(false);
            ch->removeHandler(PointerEvent::Click, key);
        }
        fn();
    });
}

}  // namespace

// ---------------------------------------------------------------- round pieces

RoundPieces::RoundPieces(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        int* counters[] = {&MyVar::firstRoundGathered, &MyVar::secondRoundGathered,
                           &MyVar::thirdRoundGathered};
        for (int n = 3; n >= 1; --n) {
            auto* piece = clip().child("round_" + std::to_string(n));
            if (!piece) continue;
            // A counter of 1 means this piece was gathered before, so it stays hidden and gets no
            // handler.
            if (*counters[n - 1] == 1) {
                piece->setVisible(false);
                continue;
            }
            piece->setButtonMode(true);
            piece->setTabEnabled(false);
            // The key carries the piece's number, and gather() must build the same key to remove
            // the handler.
            piece->addHandler(PointerEvent::Press, "gatherRound" + std::to_string(n),
                              [this, n](const engine::PointerInfo&) { gather(n); });
        }
    });
}

// The counter and the hand count change before the bar is looked up, so the gathering is kept even
// when there is no bar.
void RoundPieces::gather(int n) {
    int* counters[] = {&MyVar::firstRoundGathered, &MyVar::secondRoundGathered,
                       &MyVar::thirdRoundGathered};
    *counters[n - 1] = 1;
    auto* piece = clip().child("round_" + std::to_string(n));
    // Read before the count goes up. From 0 the first piece brings item 9 into the bar; the second
    // finds 1 and only sends its count there. Should the hand fall back to 0, the next piece
    // brings the item in again.
    const bool first = MyVar::roundPiecesInHand <= 0;
    MyVar::roundPiecesInHand += 1;
    if (piece) {
        piece->setVisible(false);
        piece->setButtonMode(false);
        piece->removeHandler(PointerEvent::Press, "gatherRound" + std::to_string(n));
    }
    Bar* bar = context().bar;
    if (!bar) return;
    if (first) {
        bar->showRoundCount();
        bar->takeIntoBar(9);
    } else {
        bar->flyRoundPieceCount();
    }
}

// ---------------------------------------------------------------- round holder

RoundHolder::RoundHolder(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        // The full look replaces the marks, so the hollows' flags are not consulted once
        // holderFull is set.
        if (MyVar::holderFull) {
            clip().gotoAndStop(2);
            return;
        }
        showMarks(clip(), {Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow,
                           Flag::roundPieceInThirdHollow});
    });
    frame(2, [this] { clip().stop(); });
}

// ---------------------------------------------------------------- cylinder box

CylinderBox::CylinderBox(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        // Only the full flag is tested here. A box that was also opened reaches its open look in
        // two jumps, from 1 to 2 and from 2 to "a3", so frame 2 must keep its own test.
        if (MyVar::cylinderBoxFull) {
            clip().gotoAndStop(2);
            return;
        }
        showMarks(clip(), {Flag::shortCylinderInBox, Flag::tallCylinderInBox, Flag::tubeInBox,
                           Flag::maskInBox});
    });
    frame(2, [this] {
        clip().stop();
        if (MyVar::cylinderBoxOpen) {
            clip().gotoAndStop("a3");
            return;
        }
        armOnce(clip(), "mm", "openCylinderBox", [this] { openCylinderBox(); });
    });
    // Input is locked from frame 3 to frame 76, and the clip stops one frame later. Moving the
    // stop before 76 would leave input locked.
    frame(3, [] { lock(); });
    frame(76, [] { unlock(); });
    frame(77, [this] { clip().stop(); });
}

void CylinderBox::openCylinderBox() {
    // Set as the opening begins, so a box built again goes straight to its open look instead of
    // arming "mm" a second time.
    MyVar::cylinderBoxOpen = true;
    clip().gotoAndPlay(3);
}

// ---------------------------------------------------------------- key cover

KeyCover::KeyCover(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        if (MyVar::ropeNicheOpen) {
            clip().gotoAndStop(2);
            return;
        }
        // Until the rope has swung the cover takes no click. The flag is read only when frame 1
        // runs, so nothing in this class notices a later change while the clip rests there.
        if (MyVar::ropeSwung) armOnce(clip(), "cc", "openKeyCover", [this] { openKeyCover(); });
    });
    frame(2, [this] {
        clip().stop();
        offerItem(clip(), "key", 19);
    });
}

void KeyCover::openKeyCover() {
    MyVar::ropeNicheOpen = true;
    // The cover jumps instead of playing, so no input lock is needed; frame 2 offers the key.
    clip().gotoAndStop(2);
}

// ---------------------------------------------------------------- cylinder lid

CylinderLid::CylinderLid(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        // Frame 1 shows the lid before the hammer's use, and frame 2 decides between the open look
        // and waiting for a click.
        if (MyVar::sledgehammerOnBolt) clip().gotoAndStop(2);
        clip().stop();
    });
    frame(2, [this] {
        clip().stop();
        if (MyVar::boltCoverOpen) {
            clip().gotoAndStop("a3");
            return;
        }
        boltStruck();
    });
    frame(3, [] { lock(); });
    frame(27, [] { unlock(); });
    frame(28, [this] {
        clip().stop();
        offerItem(clip(), "cylinder1", 24);
    });
}

// Reached from frame 2 and also callable through BoltStruckPart. Both conditions make a call at
// the wrong time harmless: without the hammer's flag, or on any frame but 2, nothing is armed.
void CylinderLid::boltStruck() {
    if (!MyVar::sledgehammerOnBolt || clip().currentFrame() != 2) return;
    armOnce(clip(), "cc", "openBoltCover", [this] { openBoltCover(); });
}

void CylinderLid::openBoltCover() {
    // Plays frames 3 to 27 under the input lock; frame 28 stops and offers item 24. Once
    // boltCoverOpen is set, frame 2 leads to "a3" instead of arming the cover.
    clip().gotoAndPlay(3);
    MyVar::boltCoverOpen = true;
}

}  // namespace game
