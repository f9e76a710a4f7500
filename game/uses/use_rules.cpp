/*
 * Turns a released item into a reaction by walking one table of rows. For each row of the dropped
 * item, tryDrop asks ruleTarget whether the place is open and in the right frame, then tests the
 * extra flags and the overlap. The first row that passes sets its flag, makes the target react and
 * ends the drag in the way its kind asks; when none passes, the item goes back to the bar under a
 * caption. Progress lives both in MyVar::state and in the frames the clips show, so a row can wait
 * for what an earlier one left behind.
 */
#include "game/uses/use_rules.hpp"

#include "engine/stage.hpp"
#include "game/context/caption.hpp"
#include "game/context/context.hpp"
#include "game/context/sound.hpp"
#include "game/inventory/bar.hpp"
#include "game/rooms/room_table.hpp"
#include "game/state/numbers.hpp"
#include "game/uses/uses.hpp"

namespace game {

namespace {

// The cylinder box completes with whichever of its four cylinders comes last.
const std::vector<Flag> kCylinders = {Flag::shortCylinderInBox, Flag::tallCylinderInBox,
                                      Flag::tubeInBox, Flag::maskInBox};

}  // namespace

// Fields must be named in the order UseRule declares them, and one left out keeps its default
// there: row 31 relies on spotFrame 2, while row 32 asks for 3 at the same spot. Where several
// rows could take an item, their order decides. The rows for item 9 differ only in flags and mark,
// so with just the first hollow filled, row 44 fails on needClear and row 45 fills the second,
// wherever on the holder the piece was dropped.
const std::vector<UseRule>& useRules() {
    using F = Flag;
    using enum UseKind;
    using enum Reaction;
    // Frames chain some rows without a flag: row 3 stops the board's box on frame 2, which row 4
    // waits for, so item 14 is refused until item 12 is in place. Rows 29 and 30 do the same for
    // the bolt, and rows 47 to 49 wait for frame 2, where completeHolder puts the holder's box.
    // Change such a frame in both places. The table is built on the first call and copies
    // kCylinders, which must be initialised by then.
    static const std::vector<UseRule> rows = {
        {.number = 1,
         .item = 38,
         .room = "main",
         .spot = 1,
         .boxFrame = 2,
         .sets = F::spannerOnToolbox,
         .reaction = PlayFrom,
         .frame = 3,
         .kind = Consume,
         .targetClass = "Toolbox"},
        {.number = 2,
         .item = 19,
         .room = "main",
         .spot = 2,
         .boxFrame = 1,
         .sets = F::brassKeyOnExitDoor,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "ExitDoorBox"},
        {.number = 3,
         .item = 12,
         .room = "main",
         .spot = 3,
         .boxFrame = 1,
         .sets = F::starPlateOnBoard,
         .reaction = StopOn,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Board"},
        {.number = 4,
         .item = 14,
         .room = "main",
         .spot = 3,
         .boxFrame = 2,
         .sets = F::stoneOnBoard,
         .reaction = PlayFrom,
         .frame = 3,
         .kind = Consume,
         .targetClass = "Board"},
        {.number = 5,
         .item = 32,
         .room = "main",
         .spot = 4,
         .boxFrame = 1,
         .sets = F::crowbarOnFloorCrate,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "FloorCrate"},
        {.number = 6,
         .item = 39,
         .room = "main",
         .spot = 6,
         .boxFrame = 1,
         .sets = F::doubleAxeOnCupboard,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Cupboard"},
        {.number = 7,
         .item = 35,
         .room = "f1",
         .spot = 1,
         .boxFrame = 1,
         .sets = F::ironOnSewingBox,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "SewingBox"},
        {.number = 8,
         .item = 26,
         .room = "f1",
         .spot = 2,
         .boxFrame = 1,
         .sets = F::fileOnClock,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "WallClock"},
        {.number = 9,
         .item = 20,
         .room = "f1",
         .spot = 3,
         .boxFrame = 1,
         .sets = F::sawBladeOnTrunk,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Trunk"},
        {.number = 10,
         .item = 18,
         .room = "f1",
         .spot = 4,
         .boxFrame = 1,
         .sets = F::crankHandleOnDesk,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Desk"},
        {.number = 11,
         .item = 34,
         .room = "f1",
         .spot = 5,
         .boxFrame = 1,
         .sets = F::knifeOnPainting,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Multi,
         .targetClass = "Painting"},
        {.number = 12,
         .item = 40,
         .room = "f1",
         .spot = 5,
         .boxLabel = "a3",
         .sets = F::ragOnStickOnPainting,
         .reaction = PlayFromLabel,
         .label = "a4",
         .kind = Consume,
         .targetClass = "Painting"},
        {.number = 13,
         .item = 10,
         .room = "f2",
         .spot = 1,
         .boxFrame = 1,
         .sets = F::ironRodOnBarrel,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Barrel"},
        {.number = 14,
         .item = 42,
         .room = "f2",
         .spot = 1,
         .boxLabel = "a3",
         .sets = F::mugOnBarrel,
         .reaction = PlayFromLabel,
         .label = "a4",
         .kind = Consume,
         .targetClass = "Barrel"},
        {.number = 15,
         .item = 27,
         .room = "f2",
         .spot = 2,
         .boxFrame = 1,
         .sets = F::matchesOnShelfCrate,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Multi,
         .targetClass = "ShelfCrate"},
        {.number = 16,
         .item = 30,
         .room = "f2",
         .spot = 3,
         .boxFrame = 1,
         .sets = F::torchOnBenchHole,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "BenchHole"},
        {.number = 17,
         .item = 27,
         .room = "f2",
         .spot = 5,
         .boxFrame = 1,
         .sets = F::matchesOnLamp,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Multi,
         .targetClass = "Lamp"},
        {.number = 18,
         .item = 4,
         .room = "f2",
         .spot = 6,
         .boxFrame = 1,
         .sets = F::axeOnLog,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Log"},
        {.number = 19,
         .item = 43,
         .room = "f3",
         .spot = 2,
         .boxFrame = 1,
         .sets = F::jugOnBasin,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Basin"},
        {.number = 20,
         .item = 34,
         .room = "f3",
         .spot = 4,
         .boxFrame = 1,
         .sets = F::knifeOnGrate,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Multi,
         .targetClass = "Grate"},
        {.number = 21,
         .item = 44,
         .room = "f3",
         .spot = 4,
         .boxLabel = "a3",
         .sets = F::barMagnetOnGrate,
         .reaction = PlayFromLabel,
         .label = "a4",
         .kind = Consume,
         .targetClass = "Grate"},
        {.number = 22,
         .item = 45,
         .room = "f3",
         .spot = 6,
         .boxFrame = 1,
         .sets = F::sledgehammerOnWall,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Multi,
         .targetClass = "BrickWall"},
        {.number = 23,
         .item = 16,
         .room = "f3",
         .spot = 5,
         .boxFrame = 1,
         .sets = F::nailOnLooseBrick,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "LooseBrick"},
        {.number = 24,
         .item = 24,
         .room = "f3",
         .spot = 7,
         .boxFrame = 1,
         .sets = F::shortCylinderInBox,
         .reaction = ShowMark,
         .mark = "d1",
         .kind = Consume,
         .targetClass = "CylinderBox",
         .completeWhen = kCylinders,
         .completeSets = F::cylinderBoxFull,
         .completeFrame = 2},
        {.number = 25,
         .item = 29,
         .room = "f3",
         .spot = 7,
         .boxFrame = 1,
         .sets = F::tallCylinderInBox,
         .reaction = ShowMark,
         .mark = "d2",
         .kind = Consume,
         .targetClass = "CylinderBox",
         .completeWhen = kCylinders,
         .completeSets = F::cylinderBoxFull,
         .completeFrame = 2},
        {.number = 26,
         .item = 48,
         .room = "f3",
         .spot = 7,
         .boxFrame = 1,
         .needSet = {F::shortCylinderInBox, F::tallCylinderInBox},
         .sets = F::tubeInBox,
         .reaction = ShowMark,
         .mark = "d3",
         .kind = Consume,
         .targetClass = "CylinderBox",
         .completeWhen = kCylinders,
         .completeSets = F::cylinderBoxFull,
         .completeFrame = 2},
        {.number = 27,
         .item = 7,
         .room = "f3",
         .spot = 7,
         .boxFrame = 1,
         .needSet = {F::shortCylinderInBox, F::tallCylinderInBox},
         .sets = F::maskInBox,
         .reaction = ShowMark,
         .mark = "d4",
         .kind = Consume,
         .targetClass = "CylinderBox",
         .completeWhen = kCylinders,
         .completeSets = F::cylinderBoxFull,
         .completeFrame = 2},
        {.number = 28,
         .item = 5,
         .room = "f3",
         .spot = 8,
         .boxFrame = 1,
         .sets = F::shovelOnEarth,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Earth"},
        {.number = 29,
         .item = 8,
         .room = "f3",
         .spot = 9,
         .boxFrame = 1,
         .sets = F::pliersOnBolt,
         .reaction = StopOn,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Bolt"},
        {.number = 30,
         .item = 45,
         .room = "f3",
         .spot = 9,
         .boxFrame = 2,
         .sets = F::sledgehammerOnBolt,
         .reaction = PlayFrom,
         .frame = 3,
         .kind = Multi,
         .targetClass = "Bolt"},
        {.number = 31,
         .item = 11,
         .room = "f4",
         .spot = 1,
         .boxFrame = 1,
         .sets = F::chiselOnHearth,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Hearth"},
        {.number = 32,
         .item = 13,
         .room = "f4",
         .spot = 1,
         .spotFrame = 3,
         .boxFrame = 1,
         .sets = F::bucketOnHearth,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "HearthSecondLook"},
        {.number = 33,
         .item = 33,
         .room = "f4",
         .spot = 3,
         .boxFrame = 1,
         .sets = F::spoonOnBeans,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Multi,
         .targetClass = "Beans"},
        {.number = 34,
         .item = 6,
         .room = "f4",
         .spot = 2,
         .boxFrame = 1,
         .sets = F::scissorsOnGarlic,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Garlic"},
        {.number = 35,
         .item = 2,
         .room = "f5",
         .spot = 2,
         .boxFrame = 1,
         .sets = F::glassOnHangingCrate,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "HangingCrate"},
        {.number = 36,
         .item = 41,
         .room = "f5",
         .spot = 3,
         .boxFrame = 1,
         .sets = F::ropeCoilOnChart,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Chart"},
        {.number = 37,
         .item = 25,
         .room = "f5",
         .spot = 4,
         .boxFrame = 1,
         .sets = F::smallKeyOnLocker,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "Locker"},
        {.number = 38,
         .item = 31,
         .panelFrame = 2,
         .boxFrame = 1,
         .sets = F::swordOnDoll,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "DollView"},
        {.number = 39,
         .item = 46,
         .panelFrame = 3,
         .boxFrame = 1,
         .sets = F::hookedStickOnBrokenStick,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "BrokenStickView"},
        {.number = 40,
         .item = 17,
         .panelFrame = 5,
         .boxFrame = 1,
         .sets = F::plankOnSmallHammer,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "SmallHammerView"},
        {.number = 41,
         .item = 3,
         .panelFrame = 6,
         .boxFrame = 1,
         .sets = F::screwdriverOnMagnet,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "MagnetView"},
        {.number = 42,
         .item = 28,
         .panelFrame = 8,
         .boxFrame = 1,
         .sets = F::wrenchOnSpanner,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "SpannerView"},
        {.number = 43,
         .item = 23,
         .panelFrame = 9,
         .boxFrame = 1,
         .sets = F::clothOnStick,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Consume,
         .targetClass = "StickView"},
        {.number = 44,
         .item = 9,
         .panelFrame = 7,
         .boxFrame = 1,
         .needClear = {F::roundPieceInFirstHollow},
         .sets = F::roundPieceInFirstHollow,
         .reaction = ShowMark,
         .mark = "d1",
         .kind = Round,
         .targetClass = "RoundHolder"},
        {.number = 45,
         .item = 9,
         .panelFrame = 7,
         .boxFrame = 1,
         .needClear = {F::roundPieceInSecondHollow},
         .sets = F::roundPieceInSecondHollow,
         .reaction = ShowMark,
         .mark = "d2",
         .kind = Round,
         .targetClass = "RoundHolder"},
        {.number = 46,
         .item = 9,
         .panelFrame = 7,
         .boxFrame = 1,
         .needClear = {F::roundPieceInThirdHollow},
         .sets = F::roundPieceInThirdHollow,
         .reaction = ShowMark,
         .mark = "d3",
         .kind = Round,
         .targetClass = "RoundHolder"},
        {.number = 47,
         .item = 33,
         .panelFrame = 7,
         .place = "d1",
         .boxFrame = 2,
         .placeFrame = 1,
         .needClear = {F::spoonInFirstHollow},
         .sets = F::spoonInFirstHollow,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Multi,
         .targetClass = "FirstHollow"},
        {.number = 48,
         .item = 33,
         .panelFrame = 7,
         .place = "d2",
         .boxFrame = 2,
         .placeFrame = 1,
         .needClear = {F::spoonInSecondHollow},
         .sets = F::spoonInSecondHollow,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Multi,
         .targetClass = "SecondHollow"},
        {.number = 49,
         .item = 33,
         .panelFrame = 7,
         .place = "d3",
         .boxFrame = 2,
         .placeFrame = 1,
         .needClear = {F::spoonInThirdHollow},
         .sets = F::spoonInThirdHollow,
         .reaction = PlayFrom,
         .frame = 2,
         .kind = Multi,
         .targetClass = "ThirdHollow"},
    };
    return rows;
}

// Has to agree with the Multi rows above: each of their items needs an entry, with the flag of
// each of its rows. Uses::useCheck does nothing for an item that is missing here, and would use an
// item up too early if one of its flags were left out.
const MultiUseItem* multiUseItem(int item) {
    // `uses` is only a view of its flags. They live as long as this static array because the
    // entries are initialised in place; an entry built in a local variable and copied out would be
    // left pointing at flags that are gone.
    static const MultiUseItem items[] = {
        {34, {Flag::knifeOnPainting, Flag::knifeOnGrate}},
        {27, {Flag::matchesOnLamp, Flag::matchesOnShelfCrate}},
        {45, {Flag::sledgehammerOnWall, Flag::sledgehammerOnBolt}},
        {33,
         {Flag::spoonOnBeans, Flag::spoonInFirstHollow, Flag::spoonInSecondHollow,
          Flag::spoonInThirdHollow}},
    };
    for (const auto& m : items)
        if (m.item == item) return &m;
    // Null means the item is not a Multi item, which callers have to test for.
    return nullptr;
}

namespace {

// How far a press may wander and still be a tap, in stage pixels.
constexpr double kTapSlop = 8;

// This and bar() dereference without a test, so the code that uses them needs a context with both
// set.
engine::Behaviour& main() {
    return *context().main;
}
Bar& bar() {
    return *context().bar;
}

bool boxReady(const engine::Clip& box, const UseRule& r) {
    // A label replaces the frame test altogether: rows 12, 14 and 21 leave boxFrame at 0 and wait
    // for the box to rest at "a3", whatever that frame's number is.
    if (r.boxLabel) return box.currentLabel() == r.boxLabel;
    return box.currentFrame() == r.boxFrame;
}

}  // namespace

// Checks from the outside in: the panel's frame, or the room and its spot, then the box, then a
// place inside the box where the row names one. Each failure gives the same null, which tryDrop
// takes as a reason to try the next row. Extra flags and overlap are not looked at here, so a
// target alone does not mean that a drop would count.
engine::Clip* ruleTarget(const UseRule& r, engine::Clip** boxOut) {
    const Context& game = context();
    // Answers null while there is no main clip or bar, where main() and bar() above would
    // dereference a null pointer.
    if (!game.main || !game.bar) return nullptr;
    const Bar& bar = *game.bar;
    const engine::Clip& root = game.main->clip();
    engine::Clip* box = nullptr;
    if (r.isPanelRule()) {
        auto* panel = bar.panel();
        // The panel keeps one frame per view, so its frame tells which view is up: row 38 needs
        // frame 2, and the holder's rows 44 to 49 need frame 7.
        if (!panel || panel->currentFrame() != r.panelFrame) return nullptr;
        box = panel->clip("box");
    } else {
        if (bar.inspecting) return nullptr;
        const RoomRow* room = roomByFrame(root.currentFrame());
        // Made into a string so that the characters are compared; two `const char*` would compare
        // by address.
        if (!room || std::string(room->label) != r.room) return nullptr;
        // Spot 4 of a room is looked up as the wrapper's name followed by ".dor.m4".
        auto* spot = root.find(std::string(room->wrapper) + ".dor.m" + std::to_string(r.spot));
        auto* s = spot ? spot->asClip() : nullptr;
        // The path may lead to nothing or to an object that is no clip; both end here, as does a
        // spot whose close-up is not open at the row's frame.
        if (!s || s->currentFrame() != r.spotFrame) return nullptr;
        box = s->clip("box");
    }
    if (!box || !boxReady(*box, r)) return nullptr;
    // Written before the place is tested, so a caller can receive a box and still get null back:
    // the return value decides. Whenever a target is returned the box is set too, which ShowMark
    // and the completion step in tryDrop rely on.
    if (boxOut) *boxOut = box;
    if (!r.place) return box;
    auto* place = box->clip(r.place);
    // For rows 47 to 49 the box must show frame 2 and the hollow itself frame 1. With placeFrame 0
    // the place only has to exist.
    if (!place || (r.placeFrame && place->currentFrame() != r.placeFrame)) return nullptr;
    return place;
}

// ---------------------------------------------------------------- the drop

void Uses::tryDrop() {
    if (dropGuard) return;  // a second release within the guard: the drag goes on
    auto* copy = bar().flyingCopy();
    // The flying copy carries its own id; the pressed item stands in when there is no copy or its
    // id gives no number. Without a copy no row can apply, and the drop ends as a miss or a tap.
    const int item = copy ? copy->var("id").asInt(bar().pressedItem) : bar().pressedItem;
    const auto& s = MyVar::state;
    for (const UseRule& r : useRules()) {
        if (r.item != item) continue;
        engine::Clip* box = nullptr;
        engine::Clip* target = ruleTarget(r, &box);
        if (!target) continue;
        // Empty lists pass, so rows without extra flags depend on place and overlap alone. Row 26
        // shows the other case: item 48 is refused until both shortCylinderInBox and
        // tallCylinderInBox are set.
        bool extra = true;
        for (Flag f : r.needSet) extra = extra && s[f];
        for (Flag f : r.needClear) extra = extra && !s[f];
        if (!extra) continue;
        auto* hit = target->child("hit");
        // For a row with a place, `hit` is the place's own child, which is how the spoon tells the
        // three hollows apart. This line also guarantees a copy for the branches below, which use
        // it without a test.
        if (!copy || !hit || !engine::hitTestObject(*copy, *hit)) continue;
        play(Cue::Used);

        // Captures by reference, which holds because it is only called before this loop step ends.
        // The two playing reactions do not touch the input lock; StopOn releases it, and so does
        // ShowMark except for a Round row.
        auto react = [&] {
            switch (r.reaction) {
                case Reaction::PlayFrom:
                    target->gotoAndPlay(r.frame);
                    break;
                case Reaction::PlayFromLabel:
                    target->gotoAndPlay(r.label);
                    break;
                case Reaction::StopOn:
                    target->gotoAndStop(r.frame);
                    context().unlockInput();
                    break;
                case Reaction::ShowMark:
                    // The mark belongs to the box, not to a place in it. A box without that child
                    // shows nothing, but the row's flag is set all the same.
                    if (auto* m = box->child(r.mark)) m->setVisible(true);
                    // The Round branch unlocks for itself before it starts the return flight.
                    if (r.kind != UseKind::Round) context().unlockInput();
                    break;
            }
        };
        switch (r.kind) {
            case UseKind::Consume:
                // Must come before the completion test below, which counts the piece just placed.
                MyVar::state[r.sets] = true;
                react();
                // While this is set, tryDrop returns at once and leaves the drag alone. Each way
                // through a handled drop, hit or miss, sets it and starts a timer that clears it;
                // a new branch needs both, or later drops would go unanswered.
                dropGuard = true;
                consumeHeldItem();
                main().after(kDropGuard, [this] { releaseDropGuard(); });
                // With items 24, 29 and 48 placed, dropping item 7 sets the fourth flag and the
                // box goes to frame 2, where rows 24 to 27 no longer match. Testing for an empty
                // list first is essential: all_of is true for an empty list, so other Consume rows
                // would write to the state at Flag::Count and send their box to frame 0.
                if (!r.completeWhen.empty() &&
                    std::all_of(r.completeWhen.begin(), r.completeWhen.end(),
                                [](Flag f) { return MyVar::state[f]; })) {
                    MyVar::state[r.completeSets] = true;
                    box->gotoAndStop(r.completeFrame);
                }
                break;
            case UseKind::Multi:
                // Ends the drag but not the item's stay in hand: holdingItem stays true and the
                // input stays locked when this branch is done. Uses::useCheck settles both, by
                // taking the item out or by sending it back to the bar.
                context().lockInput();
                react();
                MyVar::state[r.sets] = true;
                main().stage().setSystemPointerHidden(false);
                dropGuard = true;
                main().stage().stopDrag();
                // Hidden, not parked: the copy stays where it was dropped until showBarAgain moves
                // it away and makes it opaque again.
                copy->setAlpha(0);
                main().stage().removeReleaseHandler(kDropOnRelease);
                main().after(kMultiUseDropGuard, [this] { releaseDropGuard(); });
                break;
            case UseKind::Round:
                main().stage().setSystemPointerHidden(false);
                // Hides the copy before returnHeldItem starts its tween, so the flight back is not
                // seen and the piece appears to stay in the hollow.
                copy->setAlpha(0);
                main().stage().removeReleaseHandler(kDropOnRelease);
                // Set before takeOutRoundPieceWhenDone, which reads the three hollow flags to
                // decide whether item 9 leaves the bar.
                MyVar::state[r.sets] = true;
                react();
                context().unlockInput();
                dropGuard = true;
                // Stops the drag, which this branch has not done itself, and locks the input again
                // until showBarAgain runs. The unlock above therefore has to come first; after
                // this call it would open the input during the flight.
                returnHeldItem();
                takeOutRoundPieceWhenDone();
                // Scheduled for each piece, not just the last: completeHolder looks at the hollows
                // when it runs, so the calls after the first and second piece change nothing.
                main().after(kHolderCompleteDelay, [this] { completeHolder(); });
                main().after(kMultiUseDropGuard, [this] { releaseDropGuard(); });
                break;
        }
        // One release applies at most one row, even if later rows would hold as well. The code
        // after the loop is reached only when no row applied.
        return;
    }
    // No rule holds: the item goes back where the press began.
    if (item == 9 && MyVar::roundPiecesInHand >= 0) bar().roundPieceBack();
    // Let go where it was pressed, it was a tap on the item: its name; else the drop missed.
    const engine::Point at = main().stage().pointer();
    // Compares squares, which saves the root: a release 5 across and 6 down from the press gives
    // 61, within 64, and is a tap; 6 and 6 give 72 and count as a missed drop.
    const double dx = at.x - bar().pressX, dy = at.y - bar().pressY;
    if (dx * dx + dy * dy <= kTapSlop * kTapSlop) {
        // The caption is looked up by a key made from the number, so a tap on item 12 asks for
        // "item 12".
        showNameCaption("item " + std::to_string(item));
    } else {
        showCaption(Caption::NotHere);
    }
    // A tap ends like a miss: picking the item up already began a drag, so it too has to be
    // stopped and the bar shown again.
    returnHeldItem();
    dropGuard = true;
    main().after(kDropGuard, [this] { releaseDropGuard(); });
}

}  // namespace game
