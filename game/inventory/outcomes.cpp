// How a drag ends and how items leave the bar: the consume step, the return flight, the use
// checks of the items that serve several targets, and the take-outs that object clips call.
#include "game/inventory/use_rules.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"

#include "engine/stage.hpp"

#include <algorithm>

namespace game {

namespace {

constexpr double kCopyParkX = 1500;
// A consumed item's bar clip is parked to the left, while the flying copy is parked to the right.
constexpr double kConsumedParkX = -500;
constexpr double kReturnSeconds = 0.3;

}  // namespace

// An empty parkY moves the clip sideways only and keeps its height. An id that isn't held erases
// nothing, but the clip is still parked and funloop still runs.
void Ads::takeOut(int id, double parkX, std::optional<double> parkY) {
    if (auto* md = itemClip(id)) {
        md->setX(parkX);
        if (parkY) md->setY(*parkY);
    }
    array.erase(std::remove(array.begin(), array.end(), id), array.end());
    funloop();
}

// Ends a drag whose item is used up. The copy, the drag and the release handler are cleared away
// before the item leaves the list.
void Ads::coomonremo() {
    playSound("Button");
    stage().setSystemPointerHidden(false);
    if (auto* copy = dummyclip()) copy->setX(kCopyParkX);
    stage().stopDrag();
    stage().removeReleaseHandler("hitfunscheck");
    coomonboo = false;
    // The pressed bar clip's id, not `ans`: they agree, but the clip is what the bar shows.
    int id = ans;
    // The clip is held weakly, so `ans` stands in when it no longer exists.
    if (auto pressed = anothermov.lock()) id = pressed->var("id").asInt(ans);
    takeOut(id, kConsumedParkX, std::nullopt);
}

// Ends a drag whose item goes back to the bar. DisabledFunc runs before the flight and EnabledFunc
// only in showobjects, after the copy has landed.
void Ads::allhidefun() {
    stage().setSystemPointerHidden(false);
    stage().stopDrag();
    DisabledFunc();
    stage().removeReleaseHandler("hitfunscheck");
    coomonboo = false;
    auto* copy = dummyclip();
    // With no copy there is nothing to fly, so the closing step runs directly; otherwise
    // EnabledFunc would not be reached.
    if (!copy) {
        showobjects();
        return;
    }
    engine::Point home{valx, valy};
    // The press point is in stage coordinates but the tween moves the copy within its parent, so
    // the point is converted first.
    if (auto* parent = copy->parent()) home = parent->stageToLocal(home);
    scheduler().tween(copy->shared_from_this(), kReturnSeconds, {.x = home.x, .y = home.y},
                      engine::Ease::SineIn, guarded([this] { showobjects(); }));
}

void Ads::showobjects() {
    if (auto* copy = dummyclip()) {
        copy->setX(kCopyParkX);
        copy->setAlpha(1);
    }
    // The bar clips from 1 to `total` are shown again, not just the pressed one, so this step
    // needs no record of which clip was hidden.
    for (int id = 1; id <= total; ++id)
        if (auto* md = itemClip(id)) {
            md->setAlpha(1);
            md->setVisible(true);
        }
    EnabledFunc();
}

void Ads::boolabcdstru() {
    abcdefgh = false;
}

// Called after a use of an item with several targets. While one of its use flags is unset the item
// flies back to the bar; once all are set it is taken out. An item without a multi-use row is left
// alone.
void Ads::useCheck(int item) {
    const MultiUseItem* m = multiUseItem(item);
    if (!m) return;
    if (!MyVar::state.all(m->uses)) {
        allhidefun();
        return;
    }
    takeOut(item);
    coomonboo = false;
    EnabledFunc();
}

// Item 9 stands for several pieces, so it leaves the bar only when none is in hand or the three
// hollows are filled.
void Ads::RoundTakeFun() {
    if (MyVar::roundPiecesInHand == 0 ||
        MyVar::state.all({Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow,
                          Flag::roundPieceInThirdHollow}))
        takeOut(9, kCopyParkX, std::nullopt);
}

void Ads::Round_Fun() {
    if (!MyVar::state.all({Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow,
                           Flag::roundPieceInThirdHollow}))
        return;
    // The flag is set whether or not the panel exists; the box picture changes only if its clip is
    // found.
    MyVar::holderFull = true;
    if (auto* p = panel())
        if (auto* box = p->clip("box")) box->gotoAndStop(2);
}

// The count has no lower bound here, so the caller must have a piece in hand. RoundCountFun2 is
// the reverse step.
void Ads::RoundCountFun1() {
    MyVar::roundPiecesInHand -= 1;
    RoundtextFun();
}

void Ads::RoundCountFun2() {
    MyVar::roundPiecesInHand += 1;
    RoundtextFun();
}

}  // namespace game
