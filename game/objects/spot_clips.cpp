/*
 * Sets each spot's picture in the room view from the flags and picks the frame its close-up rests
 * on. A SpotClip is tied to one SpotLook row: arriving on frame 1 runs frameOne, which acts by the
 * row's form or hands over to special. Frames from 2 up stop the clip and, for some spots, offer
 * an item or move on to a second close-up. Nothing is stored here: MyVar::state is read anew on
 * each arrival, so a spot must come back to frame 1 to show a changed flag.
 */
#include "game/objects/spot_clips.hpp"

#include "game/inventory/catalogue.hpp"
#include "game/inventory/offer.hpp"
#include "game/state/my_var.hpp"

#include <string>

namespace game {

const std::vector<SpotLook>& spotLooks() {
    using M = Flag;
    using F = SpotLook::Form;
    // Built once and never changed, so a SpotClip can keep a reference to its row. An item name
    // must match both a child of mm and a catalogue name, or hideTaken leaves the picture alone.
    // Rows may share a flag: stoneOnBoard hides the mm of Symbol7_46 and shows that of Symbol9_50.
    static const std::vector<SpotLook> rows = {
        {"Symbol1_31", F::UsedFrame, M::spannerOnToolbox, {"hammer1"}},
        {"Symbol7_46", F::Hidden, M::stoneOnBoard, {}},
        {"Symbol3_38", F::UsedFrame, M::crowbarOnFloorCrate, {"shavel"}},
        {"Symbol9_50", F::ShownWhen, M::stoneOnBoard, {"tool1", "glass"}},
        {"Symbol5_42", F::UsedFrame, M::doubleAxeOnCupboard, {"axe1"}},
        {"Symbol15_221", F::UsedFrame, M::ironOnSewingBox, {"sissor"}},
        {"Symbol22_237", F::UsedFrame, M::fileOnClock, {"mask1"}},
        {"Symbol13_217", F::UsedFrame, M::sawBladeOnTrunk, {"tool2"}},
        {"Symbol17_224", F::UsedFrame, M::crankHandleOnDesk, {"kambi"}},
        {"Symbol19_229", F::UsedFrame, M::symbolLockOpen, {"nope"}},
        {"Symbol30_257", F::UsedFrame, M::ironRodOnBarrel, {}},
        {"Symbol28_254", F::UsedFrame, M::matchesOnShelfCrate, {"spanner1"}},
        {"Symbol32_260", F::Special, M::torchOnBenchHole, {"nail"}},
        {"Symbol26_251", F::UsedFrame, M::matchesOnLamp, {}},
        {"Symbol24_247", F::UsedFrame, M::axeOnLog, {"wood1"}},
        {"Symbol35_266", F::Special, M::barMagnetOnGrate, {"blade"}},
        {"Symbol87copy_297", F::UsedFrame, M::nailOnLooseBrick, {"tupe"}},
        {"Symbol40_271", F::ShownWhen, M::sledgehammerOnWall, {}},
        {"Symbol42_274", F::UsedFrame, M::shovelOnEarth, {"cloth"}},
        {"Symbol54copy_308", F::Special, M::sledgehammerOnBolt, {}},
        {"Symbol37_289", F::UsedFrame, M::colourLockOpen, {"piece2", "magnet"}},
        {"Symbol64_320", F::Special, M::bucketOnHearth, {"tool5"}},
        {"Symbol56_312", F::Hidden, M::scissorsOnGarlic, {}},
        {"Symbol62_317", F::UsedFrame, M::spoonOnBeans, {"tool4"}},
        {"Symbol58_315", F::ShownWhen, M::scissorsOnGarlic, {"key1"}},
        {"Symbol66_325", F::UsedFrame, M::numberLockOpen, {"cylinder2"}},
        {"Symbol75_345", F::Special, M::glassOnHangingCrate, {"tourch"}},
        {"Symbol73_342", F::Hidden, M::glassOnHangingCrate, {}},
        {"Symbol71_338", F::UsedFrame, M::ropeCoilOnChart, {}},
        {"Symbol69_334", F::UsedFrame, M::smallKeyOnLocker, {"sward", "crowbar"}},
    };
    return rows;
}

// The kitchen fireplace: its second object shows on frame 3 once the fire is taken.
bool hasSecondCloseUp(const std::string& spotClass) {
    return spotClass == "Symbol64_320";
}

int closeUpFrame(bool second, const GameState& s) {
    // The condition groups as (second && matchesTaken): a spot with one close-up gets 2 whatever
    // the flag says, and Symbol64_320 gets 3 once matchesTaken is set.
    return second && s[Flag::matchesTaken] ? 3 : 2;
}

int closeUpFrame(const std::string& spotClass, const GameState& s) {
    return closeUpFrame(hasSecondCloseUp(spotClass), s);
}

const std::vector<SpotOffer>& spotOffers() {
    // The key in the herb pot, once the braid is cut away.
    static const std::vector<SpotOffer> rows = {{"Symbol58_315", "key1", 25}};
    return rows;
}

namespace {

bool taken(const std::string& item) {
    // An item the catalogue does not know, or one without a flag, counts as not taken, so its
    // picture stays.
    const ItemRow* row = itemByName(item);
    return row && row->hasFlag() && MyVar::state[row->taken];
}

void hideTaken(engine::Clip& holder, const std::vector<const char*>& items) {
    for (const char* item : items)
        if (auto* child = holder.child(item); child && taken(item)) child->setVisible(false);
}

}  // namespace

SpotClip::SpotClip(engine::Clip& c, const SpotLook& look) : Behaviour(c), look_(look) {
    frame(1, [this] { frameOne(); });
    for (int f = 2; f <= c.totalFrames(); ++f) frame(f, [this] { clip().stop(); });
    for (const SpotOffer& o : spotOffers())
        if (std::string(o.spotClass) == look.spotClass)
            frame(2, [this, &o] {
                clip().stop();
                offerItem(clip(), o.child, o.id);
            });
    if (hasSecondCloseUp(look.spotClass)) {
        frame(2, [this] {
            clip().stop();
            // The room opens a close-up on frame 2; this sends the fireplace on to frame 3 when
            // matchesTaken is set.
            if (closeUpFrame(look_.spotClass, MyVar::state) == 3) clip().gotoAndStop(3);
        });
    }
}

void SpotClip::frameOne() {
    clip().stop();
    auto* mm = clip().clip("mm");
    using F = SpotLook::Form;
    switch (look_.form) {
        case F::UsedFrame:
            if (!mm) return;
            // The frame is set before hideTaken, since the pictures to hide belong to the used
            // look. With spannerOnToolbox set, Symbol1_31 shows frame 2 and loses hammer1 only
            // once that item is taken.
            mm->gotoAndStop(MyVar::state[look_.flag] ? 2 : 1);
            if (MyVar::state[look_.flag]) hideTaken(*mm, look_.items);
            break;
        case F::Hidden:
            // Works one way: a clear flag leaves mm as it is, unlike ShownWhen below, which sets
            // it both ways.
            if (mm && MyVar::state[look_.flag]) mm->setVisible(false);
            break;
        case F::ShownWhen:
            if (!mm) return;
            mm->stop();
            mm->setVisible(MyVar::state[look_.flag]);
            if (MyVar::state[look_.flag]) hideTaken(*mm, look_.items);
            break;
        case F::Special:
            special();
            break;
    }
}

// Chooses by class name and does not read look_.flag; a Special row whose class is not listed here
// changes nothing.
void SpotClip::special() {
    const std::string cls = look_.spotClass;
    auto* mm = clip().clip("mm");
    if (cls == "Symbol32_260") {
        if (auto* nail = clip().child("nail"))
            nail->setVisible(MyVar::torchOnBenchHole && !MyVar::nailTaken);
    } else if (cls == "Symbol35_266") {
        if (!mm) return;
        mm->stop();
        // The magnet is tested first, so with both flags set mm shows frame 2 and the twine step
        // is skipped.
        if (MyVar::barMagnetOnGrate) {
            mm->gotoAndStop(2);
            hideTaken(*mm, {"blade"});
        } else if (MyVar::knifeOnGrate) {
            if (auto* twine = mm->child("ss")) twine->setVisible(false);
        }
    } else if (cls == "Symbol54copy_308") {
        // The whole spot moves on to frame 3, so RoomController::openSpot, which wants frame 1,
        // turns it away.
        if (MyVar::sledgehammerOnBolt) clip().gotoAndStop(3);
    } else if (cls == "Symbol64_320") {
        if (MyVar::bucketOnHearth) {
            if (mm) mm->setVisible(false);
            if (MyVar::wrenchTaken)
                if (auto* t = clip().child("tool5")) t->setVisible(false);
        }
    } else if (cls == "Symbol75_345") {
        if (!mm) return;
        mm->stop();
        mm->setVisible(MyVar::glassOnHangingCrate);
        if (MyVar::glassOnHangingCrate && MyVar::hangingCrateRevealed) {
            mm->gotoAndStop(2);
            if (MyVar::torchTaken)
                if (auto* t = mm->child("tourch")) t->setVisible(false);
        }
    }
}

}  // namespace game
