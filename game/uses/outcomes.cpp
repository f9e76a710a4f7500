// How a drag ends and how items leave the bar: the consume step, the return flight, the use
// checks of the items that serve several targets, and the take-outs that object clips call.
#include "game/context/context.hpp"
#include "game/context/sound.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"
#include "game/uses/use_rules.hpp"

#include "engine/stage.hpp"

#include <algorithm>

namespace game {

namespace {

constexpr double kCopyParkX = 1500;
constexpr double kConsumedParkX = -500;
constexpr double kReturnSeconds = 0.3;

}  // namespace

void Ads::takeOut(int id, double parkX, std::optional<double> parkY) {
    if (auto* md = itemClip(id)) {
        md->setX(parkX);
        if (parkY) md->setY(*parkY);
    }
    barItems.erase(std::remove(barItems.begin(), barItems.end(), id), barItems.end());
    layOutBar();
}

void Ads::consumeHeldItem() {
    play(Cue::Button);
    stage().setSystemPointerHidden(false);
    if (auto* copy = flyingCopy()) copy->setX(kCopyParkX);
    stage().stopDrag();
    stage().removeReleaseHandler("hitfunscheck");
    holdingItem = false;
    // The pressed bar clip's id, not `pressedItem`: they agree, but the clip is what the bar shows.
    int id = pressedItem;
    if (auto pressed = pressedBarClip.lock()) id = pressed->var("id").asInt(pressedItem);
    takeOut(id, kConsumedParkX, std::nullopt);
}

void Ads::returnHeldItem() {
    stage().setSystemPointerHidden(false);
    stage().stopDrag();
    context().lockInput();
    stage().removeReleaseHandler("hitfunscheck");
    holdingItem = false;
    auto* copy = flyingCopy();
    if (!copy) {
        showBarAgain();
        return;
    }
    engine::Point home{pressX, pressY};
    if (auto* parent = copy->parent()) home = parent->stageToLocal(home);
    scheduler().tween(copy->shared_from_this(), kReturnSeconds, {.x = home.x, .y = home.y},
                      engine::Ease::SineIn, guarded([this] { showBarAgain(); }));
}

void Ads::showBarAgain() {
    if (auto* copy = flyingCopy()) {
        copy->setX(kCopyParkX);
        copy->setAlpha(1);
    }
    for (int id = 1; id <= itemCount; ++id)
        if (auto* md = itemClip(id)) {
            md->setAlpha(1);
            md->setVisible(true);
        }
    context().unlockInput();
}

void Ads::releaseDropGuard() {
    dropGuard = false;
}

void Ads::useCheck(int item) {
    const MultiUseItem* m = multiUseItem(item);
    if (!m) return;
    if (!MyVar::state.all(m->uses)) {
        returnHeldItem();
        return;
    }
    takeOut(item);
    holdingItem = false;
    context().unlockInput();
}

void Ads::takeOutRoundPieceWhenDone() {
    if (MyVar::roundPiecesInHand == 0 ||
        MyVar::state.all({Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow,
                          Flag::roundPieceInThirdHollow}))
        takeOut(9, kCopyParkX, std::nullopt);
}

void Ads::completeHolder() {
    if (!MyVar::state.all({Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow,
                           Flag::roundPieceInThirdHollow}))
        return;
    MyVar::holderFull = true;
    if (auto* p = panel())
        if (auto* box = p->clip("box")) box->gotoAndStop(2);
}

void Ads::roundPieceToHand() {
    MyVar::roundPiecesInHand -= 1;
    showRoundCount();
}

void Ads::roundPieceBack() {
    MyVar::roundPiecesInHand += 1;
    showRoundCount();
}

}  // namespace game
