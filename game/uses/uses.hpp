#pragma once
// The drop and its outcomes: a held item let go is tried against the use rules in order
// (use_rules.hpp); the first that holds is applied, with its outcome (the item used up, kept for
// its other uses, or a round piece placed), and anything else flies back to the bar.
namespace game {

class Uses {
public:
    // The drop guard: set by a use, so that a second release within it is ignored (the drag of
    // that release goes on), and let go kDropGuard (kMultiUseDropGuard) later.
    bool dropGuard = false;

    void tryDrop();
    // The held item is used up: out of the bar, the gap closed.
    void consumeHeldItem();
    // The held item flies back to where its press began and the bar shows it again.
    void returnHeldItem();
    void showBarAgain();
    void releaseDropGuard();
    // The use check of an item that serves several targets, at the end of a use's animation:
    // used up once every one of its use flags is set, back to the bar until then.
    void useCheck(int item);
    void takeOutRoundPieceWhenDone();
    // The holder whose third piece went in is complete.
    void completeHolder();
};

}  // namespace game
