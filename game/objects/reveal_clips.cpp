/*
 * Turns a table of rows into clips that open after an item is used and then offer what they hid.
 * RevealClip's constructor reads its row once and registers the frame actions for that kind;
 * afterwards the playhead drives everything, from the input lock through the unlock and follow-up
 * to the offer. The use flags in MyVar::state tell a clip built again which look to rest on, while
 * played_ tells a fresh reveal from such a rest. The exit door that leads to the final pages, a
 * part that refuses clicks and a clip that takes the pointer again have small behaviours of their
 * own.
 */
#include "game/objects/reveal_clips.hpp"
#include "game/context/context.hpp"
#include "game/inventory/bar.hpp"
#include "game/uses/uses.hpp"

#include "engine/stage.hpp"
#include "game/context/caption.hpp"
#include "game/context/sound.hpp"
#include "game/inventory/offer.hpp"
#include "game/rooms/controller.hpp"
#include "game/state/numbers.hpp"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace game {

namespace {

using K = RevealKind;
using F = Flag;
// Stands for no flag: a self-starting row whose startWhen equals it needs no condition before it
// plays.
constexpr Flag kNone = Flag::Count;

// A multi-use item's use check, at the end of the use's animation.
Then useCheck(int item) {
    return {.useCheckOf = item};
}
// Names a spot by its number under the same room controller; neighbour(4) makes run() show
// "m4.mm".
Then neighbour(int spot) {
    return {.neighbourSpot = spot};
}

}  // namespace

// The kind decides how a row's frames are read. A OneStage row such as Trunk locks input on frame
// 2, unlocks on 109 and offers on "a3". Painting, a TwoStage row, unlocks on 38, rests on "a3"
// until its second use, locks again on "a4", unlocks on 74 and offers on "a5". For a TwoStep row
// unlock1 belongs to the second use, as the first only changes the resting look.
const std::vector<RevealRow>& revealRows() {
    constexpr auto One = K::OneStage, Two = K::TwoStage, Step = K::TwoStep;
    constexpr auto Self = K::SelfStarting;
    // Static and never changed, because revealRow() hands out pointers into this vector and each
    // RevealClip keeps a reference to its row.
    static const std::vector<RevealRow> rows = {
        {.cls = "FloorCrate",
         .kind = One,
         .use1 = F::crowbarOnFloorCrate,
         .unlock1 = 25,
         .rewards = {{"shavel", 5}}},
        {.cls = "Cupboard",
         .kind = One,
         .use1 = F::doubleAxeOnCupboard,
         .unlock1 = 30,
         .rewards = {{"axe1", 4}}},
        {.cls = "SewingBox",
         .kind = One,
         .use1 = F::ironOnSewingBox,
         .unlock1 = 18,
         .rewards = {{"sissor", 6}}},
        {.cls = "WallClock",
         .kind = One,
         .use1 = F::fileOnClock,
         .unlock1 = 31,
         .rewards = {{"mask1", 7}}},
        {.cls = "Trunk",
         .kind = One,
         .use1 = F::sawBladeOnTrunk,
         .unlock1 = 109,
         .rewards = {{"tool2", 8}}},
        {.cls = "Desk",
         .kind = One,
         .use1 = F::crankHandleOnDesk,
         .unlock1 = 27,
         .rewards = {{"kambi", 10}}},
        {.cls = "ShelfCrate",
         .kind = One,
         .use1 = F::matchesOnShelfCrate,
         .unlock1 = 11,
         .then1 = useCheck(27),
         .rewards = {{"spanner1", 15}}},
        {.cls = "BenchHole",
         .kind = One,
         .use1 = F::torchOnBenchHole,
         .unlock1 = 14,
         .rewards = {{"nail", 16}}},
        {.cls = "Lamp",
         .kind = One,
         .use1 = F::matchesOnLamp,
         .unlock1 = 14,
         .then1 = useCheck(27)},
        {.cls = "Log", .kind = One, .use1 = F::axeOnLog, .unlock1 = 14, .rewards = {{"wood1", 17}}},
        {.cls = "Basin", .kind = One, .use1 = F::jugOnBasin, .unlock1 = 40},
        {.cls = "LooseBrick",
         .kind = One,
         .use1 = F::nailOnLooseBrick,
         .unlock1 = 41,
         .rewards = {{"tupe", 48}}},
        {.cls = "BrickWall",
         .kind = One,
         .use1 = F::sledgehammerOnWall,
         .unlock1 = 36,
         .then1 = useCheck(45)},
        {.cls = "Earth",
         .kind = One,
         .use1 = F::shovelOnEarth,
         .unlock1 = 28,
         .rewards = {{"cloth", 23}}},
        {.cls = "Hearth",
         .kind = One,
         .use1 = F::chiselOnHearth,
         .unlock1 = 33,
         .rewards = {{"fire", 27}}},
        {.cls = "HearthSecondLook",
         .kind = One,
         .use1 = F::bucketOnHearth,
         .unlock1 = 4,
         .rewards = {{"tool5", 28}}},
        {.cls = "Garlic",
         .kind = One,
         .use1 = F::scissorsOnGarlic,
         .unlock1 = 27,
         .then1 = neighbour(4)},
        {.cls = "Beans",
         .kind = One,
         .use1 = F::spoonOnBeans,
         .unlock1 = 27,
         .then1 = useCheck(33),
         .rewards = {{"tool4", 26}}},
        {.cls = "HangingCrate",
         .kind = One,
         .use1 = F::glassOnHangingCrate,
         .unlock1 = 20,
         .then1 = neighbour(1)},
        {.cls = "Chart", .kind = One, .use1 = F::ropeCoilOnChart, .unlock1 = 55},
        {.cls = "Locker",
         .kind = One,
         .use1 = F::smallKeyOnLocker,
         .unlock1 = 12,
         .rewards = {{"crowbar", 32}, {"sward", 31}}},
        // The panel's views: the item inspected leaves the bar for the one it uncovered.
        {.cls = "DollView",
         .kind = One,
         .use1 = F::swordOnDoll,
         .unlock1 = 20,
         .rewards = {{"stick2", 46}},
         .takesOutOnPickup = 37},
        {.cls = "BrokenStickView",
         .kind = One,
         .use1 = F::hookedStickOnBrokenStick,
         .unlock1 = 6,
         .rewards = {{"axes", 39}},
         .takesOutOnPickup = 22},
        {.cls = "SmallHammerView",
         .kind = One,
         .use1 = F::plankOnSmallHammer,
         .unlock1 = 5,
         .rewards = {{"hammer", 45}},
         .takesOutOnPickup = 1},
        {.cls = "MagnetView",
         .kind = One,
         .use1 = F::screwdriverOnMagnet,
         .unlock1 = 5,
         .rewards = {{"magnet1", 44}},
         .takesOutOnPickup = 21},
        {.cls = "SpannerView",
         .kind = One,
         .use1 = F::wrenchOnSpanner,
         .unlock1 = 5,
         .rewards = {{"spanner", 38}},
         .takesOutOnPickup = 15},
        {.cls = "StickView",
         .kind = One,
         .use1 = F::clothOnStick,
         .unlock1 = 5,
         .rewards = {{"cloths", 40}},
         .takesOutOnPickup = 36},
        {.cls = "FirstHollow",
         .kind = One,
         .use1 = F::spoonInFirstHollow,
         .unlock1 = 22,
         .then1 = useCheck(33)},
        {.cls = "SecondHollow",
         .kind = One,
         .use1 = F::spoonInSecondHollow,
         .unlock1 = 22,
         .then1 = useCheck(33)},
        {.cls = "ThirdHollow",
         .kind = One,
         .use1 = F::spoonInThirdHollow,
         .unlock1 = 22,
         .then1 = useCheck(33)},
        {.cls = "Painting",
         .kind = Two,
         .use1 = F::knifeOnPainting,
         .unlock1 = 38,
         .then1 = useCheck(34),
         .use2 = F::ragOnStickOnPainting,
         .unlock2 = 74,
         .rewards = {{"tool3", 11}}},
        {.cls = "Barrel",
         .kind = Two,
         .use1 = F::ironRodOnBarrel,
         .unlock1 = 29,
         .use2 = F::mugOnBarrel,
         .unlock2 = 53,
         .rewards = {{"buget1", 13}}},
        // The knife comes back while the rope is still being cut: its check runs on frame 26.
        {.cls = "Grate",
         .kind = Two,
         .use1 = F::knifeOnGrate,
         .unlock1 = 38,
         .then1 = useCheck(34),
         .callFrame1 = 26,
         .use2 = F::barMagnetOnGrate,
         .unlock2 = 71,
         .rewards = {{"blade", 20}},
         .hideOnPickup = "ss"},
        {.cls = "Board",
         .kind = Step,
         .use1 = F::starPlateOnBoard,
         .unlock1 = 14,
         .then1 = neighbour(5),
         .use2 = F::stoneOnBoard},
        {.cls = "Bolt",
         .kind = Step,
         .use1 = F::pliersOnBolt,
         .unlock1 = 18,
         .then1 = useCheck(45),
         .use2 = F::sledgehammerOnBolt},
        {.cls = "Symbol52_288",
         .kind = Self,
         .use1 = F::basinRevealed,
         .unlock1 = 28,
         .rewards = {{"handle", 18}},
         .startWhen = F::jugOnBasin,
         .startsItself = true},
        {.cls = "Symbol76_347",
         .kind = Self,
         .use1 = F::hangingCrateRevealed,
         .unlock1 = 34,
         .rewards = {{"tourch", 30}},
         .startsItself = true},
        // The rope: only its room plays it, and it lets the room arm its spots again.
        {.cls = "Symbol53_300",
         .kind = Self,
         .use1 = F::ropeSwung,
         .unlock1 = 26,
         .then1 = {.controllerRearm = true}},
        {.cls = "Symbol10copy_54", .kind = K::Holder, .rewards = {{"tool1", 3}, {"glass", 2}}},
    };
    return rows;
}

// Gives null for a class that has no row, so the caller must test the result.
const RevealRow* revealRow(const std::string& cls) {
    static const std::unordered_map<std::string, const RevealRow*> byClass = [] {
        std::unordered_map<std::string, const RevealRow*> m;
        // Class names must be unique: a second row with the same name would replace the first in
        // this map without notice.
        for (const auto& r : revealRows()) m[r.cls] = &r;
        return m;
    }();
    auto it = byClass.find(cls);
    return it == byClass.end() ? nullptr : it->second;
}

// Collects the duties in a map from frame to list, then registers one action for each frame. The
// order of the pushes is the order of the run, so a stop goes ahead of any jump, and the unlock
// ahead of a follow-up on the same frame.
RevealClip::RevealClip(engine::Clip& c, const RevealRow& row) : Behaviour(c), row_(row) {
    // Several duties can fall on one frame; each frame gets one action that runs them in order.
    std::map<int, std::vector<std::function<void()>>> at;
    // Gives access to the live flags, so each action sees the state at the moment its frame runs
    // and not as it was at construction.
    auto s = [] { return std::cref(MyVar::state); };
    const int a3 = c.frameOfLabel("a3");
    const int a4 = c.frameOfLabel("a4");
    const int a5 = c.frameOfLabel("a5");
    auto stopHere = [this] { clip().stop(); };
    // Zero means the follow-up runs with the unlock. Grate sets 26, so its check comes twelve
    // frames before input is released on 38.
    const int callAt = row.callFrame1 ? row.callFrame1 : row.unlock1;

    switch (row.kind) {
        case K::OneStage:
            // If the use was already made, the clip jumps over frame 2 straight to its open look.
            // No lock is taken and played_ stays false, so the reveal sound is not repeated.
            // Otherwise it waits here for the use to play it.
            at[1] = {stopHere, [this, s, a3] {
                         if (s().get()[row_.use1]) clip().gotoAndStop(a3);
                     }};
            at[2].push_back([this] { lock(); });
            break;
        case K::TwoStage:
            at[1] = {stopHere, [this, s, a3] {
                         if (s().get()[row_.use1]) clip().gotoAndStop(a3);
                     }};
            at[2].push_back([this] { lock(); });
            // The halfway rest. A clip built again after both uses passes from 1 to "a3" and on to
            // "a5"; after the first use only, it stays here. The rewards wait for "a5".
            at[a3] = {stopHere, [this, s, a5] {
                          if (s().get()[row_.use2]) clip().gotoAndStop(a5);
                      }};
            // The second animation needs its own pair of lock and unlock. Barrel, for one, unlocks
            // on 29 after its first use and on 53 after its second.
            at[a4].push_back([this] { lock(); });
            at[row.unlock2].push_back([this] { unlock(); });
            at[a5] = {stopHere, [this] { offer(); }};
            break;
        case K::TwoStep:
            // The first use has no animation, only the look of frame 2, so the lock sits on frame
            // 3, where the second one starts. Board thus unlocks and shows its neighbour on 14,
            // after the stone and not after the star plate.
            at[1] = {stopHere, [this, s] {
                         if (s().get()[row_.use1]) clip().gotoAndStop(2);
                     }};
            at[2] = {stopHere, [this, s, a3] {
                         if (s().get()[row_.use2]) clip().gotoAndStop(a3);
                     }};
            at[3].push_back([this] { lock(); });
            break;
        case K::SelfStarting:
            // Here use1 records that the clip has revealed itself, not that an item was used.
            // Symbol52_288 waits until jugOnBasin is set, then plays at once. A row without
            // startsItself stays on frame 1 until something else plays it.
            at[1] = {stopHere, [this, s, a3] {
                         const GameState& st = s();
                         if (st[row_.use1]) {
                             clip().gotoAndStop(a3);
                         } else if (row_.startsItself &&
                                    (row_.startWhen == kNone || st[row_.startWhen])) {
                             MyVar::state[row_.use1] = true;
                             clip().gotoAndPlay(2);
                         }
                     }};
            // The flag is set here as well because a clip played from outside, such as the rope,
            // never goes through the self-start on frame 1.
            at[2] = {[this] {
                lock();
                MyVar::state[row_.use1] = true;
            }};
            break;
        case K::Holder:
            // A holder has nothing to open, so it offers at once. It never locks input, played_
            // stays false, and its offer makes no reveal sound.
            at[1] = {stopHere, [this] { offer(); }};
            break;
    }
    // A holder's row leaves unlock1 unset, so it must not get the unlock and follow-up duties.
    if (row.kind != K::Holder) {
        at[row.unlock1].push_back([this] { unlock(); });
        at[callAt].push_back([this] { run(row_.then1); });
        // For TwoStage "a3" is only the halfway rest, and its offer already sits on "a5". For the
        // others the stop goes to the front, ahead of an unlock or follow-up that falls on the
        // same frame, and the offer comes last.
        if (row.kind != K::TwoStage)
            at[a3].insert(at[a3].begin(), stopHere), at[a3].push_back([this] { offer(); });
    }
    for (auto& [f, fns] : at) {
        // The map takes whatever number a label or row gave; anything below 1 is no frame and gets
        // no action.
        if (f < 1) continue;
        // The list moves into the action because the map ends with the constructor.
        frame(f, [fns = std::move(fns)] {
            for (const auto& fn : fns) fn();
        });
    }
}

// Runs on the first frame of an animation: 2, 3 or "a4", depending on the kind.
void RevealClip::lock() {
    // The animation begins: only a clip that played it (not one rebuilt at rest) reveals.
    played_ = true;
    context().lockInput();
}

void RevealClip::unlock() {
    context().unlockInput();
}

// Each part of the follow-up is separate and a zero or false field skips it, so a row without
// then1 passes through with no effect.
void RevealClip::run(const Then& t) {
    if (Uses* uses = context().uses; t.useCheckOf && uses) uses->useCheck(t.useCheckOf);
    if (t.neighbourSpot) {
        // The clip's parent is its spot, whose parent is the room controller.
        auto* spot = clip().parent();
        auto* controller = spot ? spot->parent() : nullptr;
        if (controller)
            if (auto* mm = controller->find("m" + std::to_string(t.neighbourSpot) + ".mm"))
                mm->setVisible(true);
    }
    // Here the clip's direct parent must be the room controller, with no spot between them as
    // there is for a neighbour. A parent without a RoomController behaviour is left alone.
    if (t.controllerRearm)
        if (auto* controller = clip().parent())
            if (auto* rc = controller->behaviourAs<RoomController>()) rc->armSpots();
}

// Clearing played_ after the sound keeps later visits to this frame silent. The sound does not
// depend on the rewards: Lamp has none, yet its reveal is heard.
void RevealClip::offer() {
    clip().stop();
    if (played_) play(Cue::Reveal);
    played_ = false;
    for (const Reward& r : row_.rewards) {
        engine::Clip* self = &clip();
        // Copied into locals so that the callback needs only the clip's pointer and two plain
        // values, not this behaviour.
        const int takesOut = row_.takesOutOnPickup;
        const char* hide = row_.hideOnPickup;
        // The callback carries the row's side effects. Taking "stick2" from DollView removes item
        // 37 from the bar, and taking "blade" from Grate hides its child "ss". A null name or a
        // zero id means there is nothing to do.
        offerItem(clip(), r.child, r.id, [self, takesOut, hide] {
            if (hide)
                if (auto* h = self->child(hide)) h->setVisible(false);
            if (takesOut)
                if (Bar* bar = context().bar) bar->takeOut(takesOut);
        });
        if (auto* child = clip().child(r.child)) child->setTabEnabled(false);
    }
}

// ---------------------------------------------------------------- the exit door

ExitDoorBox::ExitDoorBox(engine::Clip& c) : Behaviour(c) {
    // Inside the door, this box reacts to the brass key: frame 1 passes to frame 2 once its flag
    // is set, and frame 2 starts the door after a pause.
    frame(1, [this] {
        clip().stop();
        if (MyVar::brassKeyOnExitDoor) clip().gotoAndStop(2);
    });
    frame(2, [this] {
        clip().stop();
        after(kDoorOpenDelay, [this] {
            // The parent is looked up when the delay ends. It is played from frame 3 because the
            // door stops itself on frames 1 and 2.
            if (auto* door = clip().parent()) {
                play(Cue::Door);
                door->gotoAndPlay(3);
            }
        });
    });
}

ExitDoor::ExitDoor(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        // A door built again after the key was used goes to its "a3" look without playing the
        // opening.
        if (MyVar::brassKeyOnExitDoor) clip().gotoAndStop("a3");
    });
    frame(2, [this] { clip().stop(); });
    // The opening takes the input lock before it closes the close-up, and frame 35 gives it back.
    frame(4, [this] {
        context().lockInput();
        if (auto* controller = clip().parent())
            if (auto* rc = controller->behaviourAs<RoomController>())
                rc->closeCloseUpKeepingFrames();
    });
    frame(5, [] {
        const Context& game = context();
        // Without the main clip there is no button to hide and no play to disarm. The button and
        // disarmPlay are tested one by one, since either may be absent.
        if (!game.main) return;
        if (auto* right = game.hud("Right_btn")) right->setVisible(false);
        if (game.disarmPlay) game.disarmPlay();
    });
    // Input is released one frame before the main clip leaves for the final pages, so the lock is
    // not carried over to them.
    frame(35, [] { context().unlockInput(); });
    frame(36, [this] {
        clip().stop();
        // The door ends the game by moving the main clip, not itself; with no main clip it just
        // stops.
        if (engine::Behaviour* main = context().main) main->clip().gotoAndStop("finalpages");
    });
}

FixedPart::FixedPart(engine::Clip& c) : Behaviour(c) {
    c.setMouseChildren(false);  // its pictures are one thing to the finger
    // The refusal goes to currentTarget, the clip that carries the handler, so the handler needs
    // no capture.
    c.addHandler(engine::PointerEvent::Click, "answerFixedPart", [](const engine::PointerInfo& e) {
        if (e.currentTarget) refuse(*e.currentTarget, Caption::WontMove);
    });
}

PointerAgain::PointerAgain(engine::Clip& c) : Behaviour(c) {
    // Runs on every arrival at frame 1, so pointer input switched off on this clip or its children
    // comes back there.
    frame(1, [this] {
        clip().setMouseEnabled(true);
        clip().setMouseChildren(true);
    });
}

}  // namespace game
