#include "game/uses/use_rules.hpp"

#include "engine/stage.hpp"
#include "game/context/context.hpp"
#include "game/context/sound.hpp"
#include "game/inventory/bar.hpp"
#include "game/rooms/room_table.hpp"
#include "game/state/numbers.hpp"
#include "game/uses/uses.hpp"

namespace game {

namespace {

struct Where {
    const char* room;
    int spot, spotFrame, panelFrame;
    const char* place;
    int placeFrame;
};
Where at(const char* room, int spot, int spotFrame = 2) {
    return {room, spot, spotFrame, 0, nullptr, 0};
}
Where panelAt(int frame) {
    return {nullptr, 0, 0, frame, nullptr, 0};
}
// A place of the round holder (panel frame 7), which must still show its frame 1.
Where holderPlace(const char* place) {
    return {nullptr, 0, 0, 7, place, 1};
}

struct Needs {
    int frame;
    const char* label;
};
Needs onFrame(int f) {
    return {f, nullptr};
}
Needs atLabel(const char* l) {
    return {0, l};
}

struct React {
    Reaction r;
    int frame;
    const char* label;
    const char* mark;
};
React play(int f) {
    return {Reaction::PlayFrom, f, nullptr, nullptr};
}
React playLabel(const char* l) {
    return {Reaction::PlayFromLabel, 0, l, nullptr};
}
React stopOn(int f) {
    return {Reaction::StopOn, f, nullptr, nullptr};
}
React mark(const char* m) {
    return {Reaction::ShowMark, 0, nullptr, m};
}

UseRule rule(int n, int item, Where w, Needs need, Flag sets, React r, UseKind k, const char* cls,
             std::vector<Flag> needSet = {}, std::vector<Flag> needClear = {}) {
    return {n,
            item,
            w.room,
            w.spot,
            w.spotFrame,
            w.panelFrame,
            w.place,
            need.frame,
            need.label,
            w.placeFrame,
            std::move(needSet),
            std::move(needClear),
            sets,
            r.r,
            r.frame,
            r.label,
            r.mark,
            k,
            cls,
            {},
            Flag::Count,
            0};
}

// The cylinder box completes with whichever of its four cylinders comes last.
UseRule cylinder(UseRule r) {
    r.completeWhen = {Flag::shortCylinderInBox, Flag::tallCylinderInBox, Flag::tubeInBox,
                      Flag::maskInBox};
    r.completeSets = Flag::cylinderBoxFull;
    r.completeFrame = 2;
    return r;
}

}  // namespace

const std::vector<UseRule>& useRules() {
    using F = Flag;
    constexpr UseKind C = UseKind::Consume, M = UseKind::Multi, R = UseKind::Round;
    static const std::vector<UseRule> rows = {
        rule(1, 38, at("main", 1), onFrame(2), F::spannerOnToolbox, play(3), C, "Symbol2_34"),
        rule(2, 19, at("main", 2), onFrame(1), F::brassKeyOnExitDoor, play(2), C, "Symbol86_56"),
        rule(3, 12, at("main", 3), onFrame(1), F::starPlateOnBoard, stopOn(2), C, "Symbol8_48"),
        rule(4, 14, at("main", 3), onFrame(2), F::stoneOnBoard, play(3), C, "Symbol8_48"),
        rule(5, 32, at("main", 4), onFrame(1), F::crowbarOnFloorCrate, play(2), C, "Symbol4_41"),
        rule(6, 39, at("main", 6), onFrame(1), F::doubleAxeOnCupboard, play(2), C, "Symbol6_45"),
        rule(7, 35, at("f1", 1), onFrame(1), F::ironOnSewingBox, play(2), C, "Symbol16_223"),
        rule(8, 26, at("f1", 2), onFrame(1), F::fileOnClock, play(2), C, "Symbol23_239"),
        rule(9, 20, at("f1", 3), onFrame(1), F::sawBladeOnTrunk, play(2), C, "Symbol14_219"),
        rule(10, 18, at("f1", 4), onFrame(1), F::crankHandleOnDesk, play(2), C, "Symbol18_227"),
        rule(11, 34, at("f1", 5), onFrame(1), F::knifeOnPainting, play(2), M, "Symbol12_241"),
        rule(12, 40, at("f1", 5), atLabel("a3"), F::ragOnStickOnPainting, playLabel("a4"), C,
             "Symbol12_241"),
        rule(13, 10, at("f2", 1), onFrame(1), F::ironRodOnBarrel, play(2), C, "Symbol31_259"),
        rule(14, 42, at("f2", 1), atLabel("a3"), F::mugOnBarrel, playLabel("a4"), C,
             "Symbol31_259"),
        rule(15, 27, at("f2", 2), onFrame(1), F::matchesOnShelfCrate, play(2), M, "Symbol29_256"),
        rule(16, 30, at("f2", 3), onFrame(1), F::torchOnBenchHole, play(2), C, "Symbol33_261"),
        rule(17, 27, at("f2", 5), onFrame(1), F::matchesOnLamp, play(2), M, "Symbol27_253"),
        rule(18, 4, at("f2", 6), onFrame(1), F::axeOnLog, play(2), C, "Symbol25_249"),
        rule(19, 43, at("f3", 2), onFrame(1), F::jugOnBasin, play(2), C, "Symbol50_286"),
        rule(20, 34, at("f3", 4), onFrame(1), F::knifeOnGrate, play(2), M, "Symbol36_269"),
        rule(21, 44, at("f3", 4), atLabel("a3"), F::barMagnetOnGrate, playLabel("a4"), C,
             "Symbol36_269"),
        rule(22, 45, at("f3", 6), onFrame(1), F::sledgehammerOnWall, play(2), M, "Symbol41_273"),
        rule(23, 16, at("f3", 5), onFrame(1), F::nailOnLooseBrick, play(2), C, "Symbol88_299"),
        cylinder(rule(24, 24, at("f3", 7), onFrame(1), F::shortCylinderInBox, mark("d1"), C,
                      "cgSymbol46_278")),
        cylinder(rule(25, 29, at("f3", 7), onFrame(1), F::tallCylinderInBox, mark("d2"), C,
                      "cgSymbol46_278")),
        cylinder(rule(26, 48, at("f3", 7), onFrame(1), F::tubeInBox, mark("d3"), C,
                      "cgSymbol46_278", {F::shortCylinderInBox, F::tallCylinderInBox})),
        cylinder(rule(27, 7, at("f3", 7), onFrame(1), F::maskInBox, mark("d4"), C, "cgSymbol46_278",
                      {F::shortCylinderInBox, F::tallCylinderInBox})),
        rule(28, 5, at("f3", 8), onFrame(1), F::shovelOnEarth, play(2), C, "Symbol43_276"),
        rule(29, 8, at("f3", 9), onFrame(1), F::pliersOnBolt, stopOn(2), C, "Symbol55_309"),
        rule(30, 45, at("f3", 9), onFrame(2), F::sledgehammerOnBolt, play(3), M, "Symbol55_309"),
        rule(31, 11, at("f4", 1), onFrame(1), F::chiselOnHearth, play(2), C, "Symbol65_322"),
        rule(32, 13, at("f4", 1, 3), onFrame(1), F::bucketOnHearth, play(2), C, "Symbol61_324"),
        rule(33, 33, at("f4", 3), onFrame(1), F::spoonOnBeans, play(2), M, "Symbol63_319"),
        rule(34, 6, at("f4", 2), onFrame(1), F::scissorsOnGarlic, play(2), C, "Symbol57_314"),
        rule(35, 2, at("f5", 2), onFrame(1), F::glassOnHangingCrate, play(2), C, "Symbol74_344"),
        rule(36, 41, at("f5", 3), onFrame(1), F::ropeCoilOnChart, play(2), C, "Symbol72_341"),
        rule(37, 25, at("f5", 4), onFrame(1), F::smallKeyOnLocker, play(2), C, "Symbol70_336"),
        rule(38, 31, panelAt(2), onFrame(1), F::swordOnDoll, play(2), C, "Symbol77_75"),
        rule(39, 46, panelAt(3), onFrame(1), F::hookedStickOnBrokenStick, play(2), C,
             "Symbol78_77"),
        rule(40, 17, panelAt(5), onFrame(1), F::plankOnSmallHammer, play(2), C, "Symbol79_79"),
        rule(41, 3, panelAt(6), onFrame(1), F::screwdriverOnMagnet, play(2), C, "Symbol80_81"),
        rule(42, 28, panelAt(8), onFrame(1), F::wrenchOnSpanner, play(2), C, "Symbol82_91"),
        rule(43, 23, panelAt(9), onFrame(1), F::clothOnStick, play(2), C, "Symbol84_93"),
        rule(44, 9, panelAt(7), onFrame(1), F::roundPieceInFirstHollow, mark("d1"), R,
             "Symbol170_83", {}, {F::roundPieceInFirstHollow}),
        rule(45, 9, panelAt(7), onFrame(1), F::roundPieceInSecondHollow, mark("d2"), R,
             "Symbol170_83", {}, {F::roundPieceInSecondHollow}),
        rule(46, 9, panelAt(7), onFrame(1), F::roundPieceInThirdHollow, mark("d3"), R,
             "Symbol170_83", {}, {F::roundPieceInThirdHollow}),
        rule(47, 33, holderPlace("d1"), onFrame(2), F::spoonInFirstHollow, play(2), M,
             "Symbol94_90", {}, {F::spoonInFirstHollow}),
        rule(48, 33, holderPlace("d2"), onFrame(2), F::spoonInSecondHollow, play(2), M,
             "vbuvucopy_88", {}, {F::spoonInSecondHollow}),
        rule(49, 33, holderPlace("d3"), onFrame(2), F::spoonInThirdHollow, play(2), M,
             "vbuvucopy2_89", {}, {F::spoonInThirdHollow}),
    };
    return rows;
}

const MultiUseItem* multiUseItem(int item) {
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
    return nullptr;
}

namespace {

engine::Behaviour& main() {
    return *context().main;
}
Bar& bar() {
    return *context().bar;
}

bool boxReady(const engine::Clip& box, const UseRule& r) {
    if (r.boxLabel) return box.currentLabel() == r.boxLabel;
    return box.currentFrame() == r.boxFrame;
}

}  // namespace

engine::Clip* ruleTarget(const UseRule& r, engine::Clip** boxOut) {
    const Context& game = context();
    if (!game.main || !game.bar) return nullptr;
    const Bar& bar = *game.bar;
    const engine::Clip& root = game.main->clip();
    engine::Clip* box = nullptr;
    if (r.isPanelRule()) {
        auto* panel = bar.panel();
        if (!panel || panel->currentFrame() != r.panelFrame) return nullptr;
        box = panel->clip("box");
    } else {
        if (bar.inspecting) return nullptr;
        const RoomRow* room = roomByFrame(root.currentFrame());
        if (!room || std::string(room->label) != r.room) return nullptr;
        auto* spot = root.find(std::string(room->wrapper) + ".dor.m" + std::to_string(r.spot));
        auto* s = spot ? spot->asClip() : nullptr;
        if (!s || s->currentFrame() != r.spotFrame) return nullptr;
        box = s->clip("box");
    }
    if (!box || !boxReady(*box, r)) return nullptr;
    if (boxOut) *boxOut = box;
    if (!r.place) return box;
    auto* place = box->clip(r.place);
    if (!place || (r.placeFrame && place->currentFrame() != r.placeFrame)) return nullptr;
    return place;
}

// ---------------------------------------------------------------- the drop

void Uses::tryDrop() {
    if (dropGuard) return;  // a second release within the guard: the drag goes on
    auto* copy = bar().flyingCopy();
    const int item = copy ? copy->var("id").asInt(bar().pressedItem) : bar().pressedItem;
    const auto& s = MyVar::state;
    for (const UseRule& r : useRules()) {
        if (r.item != item) continue;
        engine::Clip* box = nullptr;
        engine::Clip* target = ruleTarget(r, &box);
        if (!target) continue;
        bool extra = true;
        for (Flag f : r.needSet) extra = extra && s[f];
        for (Flag f : r.needClear) extra = extra && !s[f];
        if (!extra) continue;
        auto* hit = target->child("hit");
        if (!copy || !hit || !engine::hitTestObject(*copy, *hit)) continue;
        play(Cue::Used);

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
                    if (auto* m = box->child(r.mark)) m->setVisible(true);
                    if (r.kind != UseKind::Round) context().unlockInput();
                    break;
            }
        };
        switch (r.kind) {
            case UseKind::Consume:
                MyVar::state[r.sets] = true;
                react();
                dropGuard = true;
                consumeHeldItem();
                main().after(kDropGuard, [this] { releaseDropGuard(); });
                if (!r.completeWhen.empty() &&
                    std::all_of(r.completeWhen.begin(), r.completeWhen.end(),
                                [](Flag f) { return MyVar::state[f]; })) {
                    MyVar::state[r.completeSets] = true;
                    box->gotoAndStop(r.completeFrame);
                }
                break;
            case UseKind::Multi:
                context().lockInput();
                react();
                MyVar::state[r.sets] = true;
                main().stage().setSystemPointerHidden(false);
                dropGuard = true;
                main().stage().stopDrag();
                copy->setAlpha(0);
                main().stage().removeReleaseHandler("hitfunscheck");
                main().after(kMultiUseDropGuard, [this] { releaseDropGuard(); });
                break;
            case UseKind::Round:
                main().stage().setSystemPointerHidden(false);
                copy->setAlpha(0);
                main().stage().removeReleaseHandler("hitfunscheck");
                MyVar::state[r.sets] = true;
                react();
                context().unlockInput();
                dropGuard = true;
                returnHeldItem();
                takeOutRoundPieceWhenDone();
                main().after(kHolderCompleteDelay, [this] { completeHolder(); });
                main().after(kMultiUseDropGuard, [this] { releaseDropGuard(); });
                break;
        }
        return;
    }
    // No rule holds: the item goes back where the press began.
    if (item == 9 && MyVar::roundPiecesInHand >= 0) bar().roundPieceBack();
    play(Cue::Refused);
    returnHeldItem();
    dropGuard = true;
    main().after(kDropGuard, [this] { releaseDropGuard(); });
}

}  // namespace game
