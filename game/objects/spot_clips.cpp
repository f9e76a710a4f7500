/*
 * Sets what a spot shows in the room view from the flags. spotLooks ties a spot class to a form, a
 * flag and the items in its picture mm, and SpotClip applies that row whenever frame 1 runs, so a
 * spot sent back there picks up new flags. Frame 2 holds the close-up, which for one class can
 * give way to frame 3, and spotOffers adds items offered on the close-up itself.
 */
#include "game/objects/spot_clips.hpp"

#include "game/inventory/catalogue.hpp"
#include "game/objects/offer.hpp"
#include "game/state/my_var.hpp"

#include <string>

namespace game {

const std::vector<SpotLook>& spotLooks() {
    using M = Flag;
    using F = SpotLook::Form;
    // Symbol3_38 as an example: mm is put on frame 1 while crowbar_hit is unset and on frame 2
    // afterwards, where shavel is hidden once it is taken.
    static const std::vector<SpotLook> rows = {
        {"Symbol1_31", F::UsedFrame, M::screwdriver_hit, {"hammer1"}},
        {"Symbol7_46", F::Hidden, M::stone_hit, {}},
        {"Symbol3_38", F::UsedFrame, M::crowbar_hit, {"shavel"}},
        {"Symbol9_50", F::ShownWhen, M::stone_hit, {"tool1", "glass"}},
        {"Symbol5_42", F::UsedFrame, M::axe_hit, {"axe1"}},
        {"Symbol15_221", F::UsedFrame, M::kambi_hit, {"sissor"}},
        {"Symbol22_237", F::UsedFrame, M::wood_hit, {"mask1"}},
        {"Symbol13_217", F::UsedFrame, M::blade_hit, {"tool2"}},
        {"Symbol17_224", F::UsedFrame, M::handle_hit, {"kambi"}},
        {"Symbol19_229", F::UsedFrame, M::symboldone, {"nope"}},
        {"Symbol30_257", F::UsedFrame, M::blockkambi_hit, {}},
        {"Symbol28_254", F::UsedFrame, M::fire2_hit, {"spanner1"}},
        {"Symbol32_260", F::Special, M::tourch_hit, {"nail"}},
        {"Symbol26_251", F::UsedFrame, M::fire1_hit, {}},
        {"Symbol24_247", F::UsedFrame, M::axe1_hit, {"wood1"}},
        {"Symbol35_266", F::Special, M::magnet_hit, {"blade"}},
        {"Symbol87copy_297", F::UsedFrame, M::uli_hit, {"tupe"}},
        {"Symbol40_271", F::ShownWhen, M::hammer_hit, {}},
        {"Symbol42_274", F::UsedFrame, M::shavel_hit, {"cloth"}},
        {"Symbol54copy_308", F::Special, M::hammer1_hit, {}},
        {"Symbol37_289", F::UsedFrame, M::colordone, {"piece2", "magnet"}},
        {"Symbol64_320", F::Special, M::water_hit, {"tool5"}},
        {"Symbol56_312", F::Hidden, M::sissor_hit, {}},
        {"Symbol62_317", F::UsedFrame, M::spoon1_hit, {"tool4"}},
        {"Symbol58_315", F::ShownWhen, M::sissor_hit, {"key1"}},
        {"Symbol66_325", F::UsedFrame, M::numdone, {"cylinder2"}},
        {"Symbol75_345", F::Special, M::glass_hit, {"tourch"}},
        {"Symbol73_342", F::Hidden, M::glass_hit, {}},
        {"Symbol71_338", F::UsedFrame, M::nor_hit, {}},
        {"Symbol69_334", F::UsedFrame, M::key1_hit, {"sward", "crowbar"}},
    };
    return rows;
}

// The kitchen fireplace: its second object shows on frame 3 once the fire is taken.
bool hasSecondCloseUp(const std::string& spotClass) {
    return spotClass == "Symbol64_320";
}

int closeUpFrame(bool second, const GameState& s) {
    // && binds tighter than the conditional: frame 3 needs both a second close-up and fire_taken,
    // and any other case gives 2.
    return second && s[Flag::fire_taken] ? 3 : 2;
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
    const ItemRow* row = itemByName(item);
    // A name with no catalogue row, or a row without a flag, counts as not taken, so its picture
    // stays.
    return row && row->hasFlag() && MyVar::state[row->taken];
}

void hideTaken(engine::Clip& holder, const std::vector<const char*>& items) {
    // Only hides and never shows again; names that have no child in the holder are skipped.
    for (const char* item : items)
        if (auto* child = holder.child(item); child && taken(item)) child->setVisible(false);
}

}  // namespace

SpotClip::SpotClip(engine::Clip& c, const SpotLook& look) : Behaviour(c), look_(look) {
    frame(1, [this] { frameOne(); });
    for (int f = 2; f <= c.totalFrames(); ++f) frame(f, [this] { clip().stop(); });
    // The class names are compared as strings, since two char pointers would only compare
    // addresses. The captured row lives in a static table, so the reference stays valid after the
    // loop.
    for (const SpotOffer& o : spotOffers())
        if (std::string(o.spotClass) == look.spotClass)
            frame(2, [this, &o] {
                clip().stop();
                offerItem(clip(), o.child, o.id);
            });
    if (hasSecondCloseUp(look.spotClass)) {
        frame(2, [this] {
            clip().stop();
            // The room controller sends an opened spot to frame 2; the step on to 3 happens here.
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
            mm->gotoAndStop(MyVar::state[look_.flag] ? 2 : 1);
            if (MyVar::state[look_.flag]) hideTaken(*mm, look_.items);
            break;
        case F::Hidden:
            // This form has no branch that shows mm again, unlike ShownWhen, which sets it both
            // ways.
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

void SpotClip::special() {
    const std::string cls = look_.spotClass;
    auto* mm = clip().clip("mm");
    if (cls == "Symbol32_260") {
        // The item hangs on the spot itself, not in mm: it shows from tourch_hit until nail_taken.
        if (auto* nail = clip().child("nail"))
            nail->setVisible(MyVar::tourch_hit && !MyVar::nail_taken);
    } else if (cls == "Symbol35_266") {
        if (!mm) return;
        mm->stop();
        // The later stage is tested first, because knife2_hit may be set as well when magnet_hit
        // is; frame 2 then wins over hiding ss.
        if (MyVar::magnet_hit) {
            mm->gotoAndStop(2);
            hideTaken(*mm, {"blade"});
        } else if (MyVar::knife2_hit) {
            if (auto* twine = mm->child("ss")) twine->setVisible(false);
        }
    } else if (cls == "Symbol54copy_308") {
        // The spot itself moves, not mm. Resting on frame 3, it fails the frame 1 check in
        // openSpot, so a click no longer opens it.
        if (MyVar::hammer1_hit) clip().gotoAndStop(3);
    } else if (cls == "Symbol64_320") {
        if (MyVar::water_hit) {
            if (mm) mm->setVisible(false);
            if (MyVar::tool5_taken)
                if (auto* t = clip().child("tool5")) t->setVisible(false);
        }
    } else if (cls == "Symbol75_345") {
        if (!mm) return;
        mm->stop();
        mm->setVisible(MyVar::glass_hit);
        // Two stages: glass_hit shows mm, glass1_hit on top of it moves mm to frame 2, and
        // tourch_taken matters only there.
        if (MyVar::glass_hit && MyVar::glass1_hit) {
            mm->gotoAndStop(2);
            if (MyVar::tourch_taken)
                if (auto* t = mm->child("tourch")) t->setVisible(false);
        }
    }
}

}  // namespace game
