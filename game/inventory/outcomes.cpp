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
constexpr double kConsumedParkX = -500;
constexpr double kReturnSeconds = 0.3;

}  // namespace

// Parks the item's clip, drops its id from the list and closes the gap with a new layout.
// funloop() moves just the clips of listed ids, so the parked one stays where it is put. Without
// `parkY` the height is kept.
void Ads::takeOut(int id, double parkX, std::optional<double> parkY) {
    if (auto* md = itemClip(id)) {
        md->setX(parkX);
        if (parkY) md->setY(*parkY);
    }
    array.erase(std::remove(array.begin(), array.end(), id), array.end());
    funloop();
}

// Ends the drag of an item that this drop uses up. It does not unlock input; that is left to the
// reaction of the rule.
void Ads::coomonremo() {
    playSound("Button");
    stage().setSystemPointerHidden(false);
    if (auto* copy = dummyclip()) copy->setX(kCopyParkX);
    stage().stopDrag();
    stage().removeReleaseHandler("hitfunscheck");
    coomonboo = false;
    // The pressed bar clip's id, not `ans`: they agree, but the clip is what the bar shows.
    int id = ans;
    // If the pressed clip no longer exists, `ans` from the press stands.
    if (auto pressed = anothermov.lock()) id = pressed->var("id").asInt(ans);
    takeOut(id, kConsumedParkX, std::nullopt);
}

void Ads::allhidefun() {
    stage().setSystemPointerHidden(false);
    stage().stopDrag();
    DisabledFunc();
    stage().removeReleaseHandler("hitfunscheck");
    coomonboo = false;
    auto* copy = dummyclip();
    // With nothing to fly, the bar is restored at once; otherwise input would stay locked.
    if (!copy) {
        showobjects();
        return;
    }
    // valx and valy were taken in stage coordinates at the press, while the tween moves the copy
    // in its parent's.
    engine::Point home{valx, valy};
    if (auto* parent = copy->parent()) home = parent->stageToLocal(home);
    scheduler().tween(copy->shared_from_this(), kReturnSeconds, {.x = home.x, .y = home.y},
                      engine::Ease::SineIn, guarded([this] { showobjects(); }));
}

void Ads::showobjects() {
    if (auto* copy = dummyclip()) {
        copy->setX(kCopyParkX);
        copy->setAlpha(1);
    }
    // The press hid one item; showing them all saves knowing which. Items taken out keep their
    // parked x.
    for (int id = 1; id <= total; ++id)
        if (auto* md = itemClip(id)) {
            md->setAlpha(1);
            md->setVisible(true);
        }
    EnabledFunc();
}

// Lets releases count again; hitfunscheck() schedules it after each drop it handles.
void Ads::boolabcdstru() {
    abcdefgh = false;
}

namespace {

// A multi-use item is used up once every one of its use flags is set; until then it comes back.
void useCheck(Ads& a, int item) {
    const MultiUseItem* m = multiUseItem(item);
    if (!m) return;
    // With knife1_hit set and knife2_hit clear, item 34 goes back to the bar; once both are set it
    // is taken out.
    if (!MyVar::state.all(m->uses)) {
        a.allhidefun();
        return;
    }
    // The drop left coomonboo set and input locked, so both are undone here, as allhidefun() does
    // on the other path.
    a.takeOut(item);
    a.coomonboo = false;
    a.EnabledFunc();
}

}  // namespace

const std::vector<TakeOutOp>& takeOutOps() {
    using A = Ads;
    // The take-out functions below look up their own row here, so the item id stands in one place.
    // A function without a row would get 0, which is no item's id.
    static const std::vector<TakeOutOp> rows = {
        {&A::obj34TakeFun, 34}, {&A::obj27TakeFun, 27}, {&A::obj45TakeFun, 45},
        {&A::obj33TakeFun, 33}, {&A::dollfun, 37},      {&A::axefun, 22},
        {&A::hammerfun1, 1},    {&A::magnetfun, 21},    {&A::spannerfun, 15},
        {&A::stickfun, 36},     {&A::eggfun, 47},
    };
    return rows;
}

int takeOutItem(void (Ads::*op)()) {
    for (const auto& t : takeOutOps())
        if (t.op == op) return t.item;
    return 0;
}

void Ads::knifefun() {
    useCheck(*this, 34);
}
void Ads::firefun() {
    useCheck(*this, 27);
}
void Ads::hammerfun() {
    useCheck(*this, 45);
}
void Ads::spoonfun() {
    useCheck(*this, 33);
}

void Ads::obj34TakeFun() {
    takeOut(takeOutItem(&Ads::obj34TakeFun));
}
void Ads::obj27TakeFun() {
    takeOut(takeOutItem(&Ads::obj27TakeFun));
}
void Ads::obj45TakeFun() {
    takeOut(takeOutItem(&Ads::obj45TakeFun));
}
void Ads::obj33TakeFun() {
    takeOut(takeOutItem(&Ads::obj33TakeFun));
}
void Ads::dollfun() {
    takeOut(takeOutItem(&Ads::dollfun));
}
void Ads::axefun() {
    takeOut(takeOutItem(&Ads::axefun));
}
void Ads::hammerfun1() {
    takeOut(takeOutItem(&Ads::hammerfun1));
}
void Ads::magnetfun() {
    takeOut(takeOutItem(&Ads::magnetfun));
}
void Ads::spannerfun() {
    takeOut(takeOutItem(&Ads::spannerfun));
}
void Ads::stickfun() {
    takeOut(takeOutItem(&Ads::stickfun));
}
void Ads::eggfun() {
    takeOut(takeOutItem(&Ads::eggfun));
}

// The press has already counted the dragged piece off, so with two held the count is 1 after a
// placement and the item stays; at 0, or with all three placed, it leaves.
void Ads::RoundTakeFun() {
    if (MyVar::RoundCount == 0 ||
        MyVar::state.all({Flag::round1_hit, Flag::round2_hit, Flag::round3_hit}))
        takeOut(9, kCopyParkX, std::nullopt);
}

void Ads::Round_Fun() {
    if (!MyVar::state.all({Flag::round1_hit, Flag::round2_hit, Flag::round3_hit})) return;
    MyVar::round_hit = true;
    if (auto* p = panel())
        if (auto* box = p->clip("box")) box->gotoAndStop(2);
}

// Called at the press, and undone by RoundCountFun2() when the drop is refused: 3 becomes 2 and
// then 3 again.
void Ads::RoundCountFun1() {
    MyVar::RoundCount -= 1;
    RoundtextFun();
}

void Ads::RoundCountFun2() {
    MyVar::RoundCount += 1;
    RoundtextFun();
}

}  // namespace game
