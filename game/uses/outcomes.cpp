// How a drag ends and how items leave the bar: the consume step, the return flight, the use
// checks of the items that serve several targets, and the take-outs that object clips call.
#include "game/context/context.hpp"
#include "game/context/sound.hpp"
#include "game/inventory/bar.hpp"
#include "game/state/my_var.hpp"
#include "game/uses/use_rules.hpp"
#include "game/uses/uses.hpp"

#include "engine/stage.hpp"

#include <algorithm>

namespace game {

namespace {

constexpr double kCopyParkX = 1500;
constexpr double kConsumedParkX = -500;
constexpr double kReturnSeconds = 0.3;

engine::Behaviour& main() {
    return *context().main;
}
Bar& bar() {
    return *context().bar;
}

}  // namespace

// For an item that one drop uses up: unlike returnHeldItem there is no flight and no input lock,
// and the item leaves the bar at once.
void Uses::consumeHeldItem() {
    play(Cue::Button);
    main().stage().setSystemPointerHidden(false);
    if (auto* copy = bar().flyingCopy()) copy->setX(kCopyParkX);
    main().stage().stopDrag();
    main().stage().removeReleaseHandler(kDropOnRelease);
    bar().holdingItem = false;
    // The pressed bar clip's id, not `pressedItem`: they agree, but the clip is what the bar shows.
    int id = bar().pressedItem;
    // The bar clip is held weakly and may be gone by now; then the pressed id stands.
    if (auto pressed = bar().pressedBarClip.lock())
        id = pressed->var("id").asInt(bar().pressedItem);
    bar().takeOut(id, kConsumedParkX, std::nullopt);
}

void Uses::returnHeldItem() {
    main().stage().setSystemPointerHidden(false);
    main().stage().stopDrag();
    // showBarAgain unlocks again: at once when there is no copy to fly, otherwise when the flight
    // ends.
    context().lockInput();
    main().stage().removeReleaseHandler(kDropOnRelease);
    bar().holdingItem = false;
    auto* copy = bar().flyingCopy();
    if (!copy) {
        showBarAgain();
        return;
    }
    engine::Point home{bar().pressX, bar().pressY};
    // The press point is in stage coordinates but a clip moves in its parent's, so without this
    // the item would land in the wrong place.
    if (auto* parent = copy->parent()) home = parent->stageToLocal(home);
    main().scheduler().tween(copy->shared_from_this(), kReturnSeconds, {.x = home.x, .y = home.y},
                             engine::Ease::SineIn, main().guarded([this] { showBarAgain(); }));
}

void Uses::showBarAgain() {
    if (auto* copy = bar().flyingCopy()) {
        copy->setX(kCopyParkX);
        // Undoes the alpha 0 that Multi and Round drops leave on the copy, once it is parked.
        copy->setAlpha(1);
    }
    for (int id = 1; id <= bar().itemCount; ++id)
        if (auto* md = bar().itemClip(id)) {
            md->setAlpha(1);
            md->setVisible(true);
        }
    context().unlockInput();
}

void Uses::releaseDropGuard() {
    dropGuard = false;
}

// Settles a Multi item: for item 34, knifeOnPainting alone sends it back to the bar, and with
// knifeOnGrate set too it is taken out. An item that multiUseItem does not list changes nothing,
// not even the input lock.
void Uses::useCheck(int item) {
    const MultiUseItem* m = multiUseItem(item);
    if (!m) return;
    if (!MyVar::state.all(m->uses)) {
        returnHeldItem();
        return;
    }
    bar().takeOut(item);
    bar().holdingItem = false;
    context().unlockInput();
}

// Item 9 stands for all the round pieces, so placing one does not remove it while others are in
// hand and a hollow is empty.
void Uses::takeOutRoundPieceWhenDone() {
    if (MyVar::roundPiecesInHand == 0 ||
        MyVar::state.all({Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow,
                          Flag::roundPieceInThirdHollow}))
        bar().takeOut(9, kCopyParkX, std::nullopt);
}

// tryDrop schedules this after each piece, so it tests the hollows itself and does nothing after
// the first or second. The flag is set even when there is no panel to show it.
void Uses::completeHolder() {
    if (!MyVar::state.all({Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow,
                           Flag::roundPieceInThirdHollow}))
        return;
    MyVar::holderFull = true;
    if (auto* p = bar().panel())
        if (auto* box = p->clip("box")) box->gotoAndStop(2);
}

}  // namespace game
