/*
 * Turns a table of rows into frame scripts for clips that react to a used item. revealRow finds
 * the row for a clip class, and the RevealClip constructor gathers the duties its kind asks for by
 * frame: checking a flag, locking and unlocking input, running a follow-up, offering rewards. The
 * flags in MyVar::state decide whether a clip waits, plays or jumps to its used look, while
 * played_ tells a clip that has just animated from a rebuilt one. The exit door is scripted by
 * hand: its box starts the door, which closes the close-up and leads to the final pages.
 */
#include "game/objects/reveal_clips.hpp"

#include "engine/stage.hpp"
#include "game/objects/offer.hpp"
#include "game/rooms/controller.hpp"
#include "game/shell/ads.hpp"
#include "game/shell/sound.hpp"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace game {

namespace {

using K = RevealKind;
using F = Flag;
// Stands for "no flag" and must not index the state: startWhen is compared with it before the
// lookup, and use2 is read only for the two kinds that set it.
constexpr Flag kNone = Flag::Count;

// The values fill RevealRow by position, so a field added to the struct has to be added at the
// same place in the five row helpers.
RevealRow oneStage(const char* cls, Flag use, int unlock, std::vector<Reward> rewards = {},
                   Then then = {}, void (Ads::*onPickup)() = nullptr) {
    return {cls, K::OneStage,        use,      unlock,  then,  0,    kNone,
            0,   std::move(rewards), onPickup, nullptr, kNone, false};
}

RevealRow twoStage(const char* cls, Flag use1, int unlock1, Then then1, int callFrame1, Flag use2,
                   int unlock2, std::vector<Reward> rewards, const char* hideOnPickup = nullptr) {
    return {cls,     K::TwoStage,        use1,    unlock1,      then1, callFrame1, use2,
            unlock2, std::move(rewards), nullptr, hideOnPickup, kNone, false};
}

RevealRow twoStep(const char* cls, Flag use1, Flag use2, int unlock, Then then) {
    return {cls, K::TwoStep, use1, unlock, then, 0, use2, 0, {}, nullptr, nullptr, kNone, false};
}

// use1 takes the played flag here, which the clip sets itself, so the animation is tied to the
// game state and not to one clip object.
RevealRow selfStarting(const char* cls, Flag played, Flag when, int unlock,
                       std::vector<Reward> rewards, Then then = {}, bool startsItself = true) {
    return {cls, K::SelfStarting,    played,  unlock,  then, 0,           kNone,
            0,   std::move(rewards), nullptr, nullptr, when, startsItself};
}

RevealRow holder(const char* cls, std::vector<Reward> rewards) {
    return {cls, K::Holder,          kNone,   0,       {},    0,    kNone,
            0,   std::move(rewards), nullptr, nullptr, kNone, false};
}

Then op(void (Ads::*fn)()) {
    return {fn, 0, false};
}
Then neighbour(int spot) {
    return {nullptr, spot, false};
}

}  // namespace

// Reading a row: Symbol4_41 rests on frame 1 while crowbar_hit is unset. Played from frame 2 it
// locks input there, unlocks on frame 25 and at a3 offers its child shavel as item 5. Made again
// with crowbar_hit set, it goes from frame 1 straight to a3, past the lock on frame 2.
const std::vector<RevealRow>& revealRows() {
    using A = Ads;
    // Clips keep references to these rows and revealRow keeps pointers, so the vector must stay
    // alive and unchanged once built.
    static const std::vector<RevealRow> rows = {
        oneStage("Symbol4_41", F::crowbar_hit, 25, {{"shavel", 5}}),
        oneStage("Symbol6_45", F::axe_hit, 30, {{"axe1", 4}}),
        oneStage("Symbol16_223", F::kambi_hit, 18, {{"sissor", 6}}),
        oneStage("Symbol23_239", F::wood_hit, 31, {{"mask1", 7}}),
        oneStage("Symbol14_219", F::blade_hit, 109, {{"tool2", 8}}),
        oneStage("Symbol18_227", F::handle_hit, 27, {{"kambi", 10}}),
        oneStage("Symbol29_256", F::fire2_hit, 11, {{"spanner1", 15}}, op(&A::firefun)),
        oneStage("Symbol33_261", F::tourch_hit, 14, {{"nail", 16}}),
        oneStage("Symbol27_253", F::fire1_hit, 14, {}, op(&A::firefun)),
        oneStage("Symbol25_249", F::axe1_hit, 14, {{"wood1", 17}}),
        oneStage("Symbol50_286", F::juck_hit, 40),
        oneStage("Symbol88_299", F::uli_hit, 41, {{"tupe", 48}}),
        oneStage("Symbol41_273", F::hammer_hit, 36, {}, op(&A::hammerfun)),
        oneStage("Symbol43_276", F::shavel_hit, 28, {{"cloth", 23}}),
        oneStage("Symbol65_322", F::stickfire_hit, 33, {{"fire", 27}}),
        oneStage("Symbol61_324", F::water_hit, 4, {{"tool5", 28}}),
        oneStage("Symbol57_314", F::sissor_hit, 27, {}, neighbour(4)),
        oneStage("Symbol63_319", F::spoon1_hit, 27, {{"tool4", 26}}, op(&A::spoonfun)),
        oneStage("Symbol74_344", F::glass_hit, 20, {}, neighbour(1)),
        oneStage("Symbol72_341", F::nor_hit, 55),
        oneStage("Symbol70_336", F::key1_hit, 12, {{"crowbar", 32}, {"sward", 31}}),
        oneStage("Symbol77_75", F::tool2_hit, 20, {{"stick2", 46}}, {}, &A::dollfun),
        oneStage("Symbol78_77", F::stick2_hit, 6, {{"axes", 39}}, {}, &A::axefun),
        oneStage("Symbol79_79", F::woods_hit, 5, {{"hammer", 45}}, {}, &A::hammerfun1),
        oneStage("Symbol80_81", F::hook_hit, 5, {{"magnet1", 44}}, {}, &A::magnetfun),
        oneStage("Symbol82_91", F::spanners_hit, 5, {{"spanner", 38}}, {}, &A::spannerfun),
        oneStage("Symbol84_93", F::cloth_hit, 5, {{"cloths", 40}}, {}, &A::stickfun),
        oneStage("Symbol94_90", F::spoon2_hit, 22, {}, op(&A::spoonfun)),
        oneStage("vbuvucopy_88", F::spoon3_hit, 22, {}, op(&A::spoonfun)),
        oneStage("vbuvucopy2_89", F::spoon4_hit, 22, {}, op(&A::spoonfun)),
        twoStage("Symbol12_241", F::knife1_hit, 38, op(&A::knifefun), 0, F::stickcloth_hit, 74,
                 {{"tool3", 11}}),
        twoStage("Symbol31_259", F::blockkambi_hit, 29, {}, 0, F::buget_hit, 53, {{"buget1", 13}}),
        // The knife comes back while the rope is still being cut: its check runs on frame 26.
        twoStage("Symbol36_269", F::knife2_hit, 38, op(&A::knifefun), 26, F::magnet_hit, 71,
                 {{"blade", 20}}, "ss"),
        twoStep("Symbol8_48", F::rope_hit, F::stone_hit, 14, neighbour(5)),
        twoStep("Symbol55_309", F::tool1_hit, F::hammer1_hit, 18, op(&A::hammerfun)),
        selfStarting("Symbol52_288", F::mug, F::juck_hit, 28, {{"handle", 18}}),
        selfStarting("Symbol76_347", F::glass1_hit, kNone, 34, {{"tourch", 30}}),
        selfStarting("Symbol53_300", F::ropemove, kNone, 26, {}, {nullptr, 0, true}, false),
        holder("Symbol10copy_54", {{"tool1", 3}, {"glass", 2}}),
    };
    return rows;
}

// Returns null for a class with no row. If two rows had the same class, the later one would win.
const RevealRow* revealRow(const std::string& cls) {
    static const std::unordered_map<std::string, const RevealRow*> byClass = [] {
        std::unordered_map<std::string, const RevealRow*> m;
        for (const auto& r : revealRows()) m[r.cls] = &r;
        return m;
    }();
    auto it = byClass.find(cls);
    return it == byClass.end() ? nullptr : it->second;
}

RevealClip::RevealClip(engine::Clip& c, const RevealRow& row) : Behaviour(c), row_(row) {
    // Several duties can fall on one frame; each frame gets one action that runs them in order.
    std::map<int, std::vector<std::function<void()>>> at;
    // Hands out a reference, so a frame action reads the flags as they stand when the frame is
    // reached, not as at construction.
    auto s = [] { return std::cref(MyVar::state); };
    const int a3 = c.frameOfLabel("a3");
    const int a4 = c.frameOfLabel("a4");
    const int a5 = c.frameOfLabel("a5");
    auto stopHere = [this] { clip().stop(); };
    // For Symbol36_269 this gives 26, ahead of its unlock on 38; for Symbol4_41, with callFrame1
    // at 0, it gives 25.
    const int callAt = row.callFrame1 ? row.callFrame1 : row.unlock1;

    switch (row.kind) {
        case K::OneStage:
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
            // The resting place between the two uses. With both flags set, a rebuilt clip passes
            // from frame 1 through here to a5; with only the first it stays. The list is assigned
            // before the shared code below appends unlock1, so an unlock on this same frame is
            // kept.
            at[a3] = {stopHere, [this, s, a5] {
                          if (s().get()[row_.use2]) clip().gotoAndStop(a5);
                      }};
            at[a4].push_back([this] { lock(); });
            at[row.unlock2].push_back([this] { unlock(); });
            at[a5] = {stopHere, [this] { offer(); }};
            break;
        case K::TwoStep:
            at[1] = {stopHere, [this, s] {
                         if (s().get()[row_.use1]) clip().gotoAndStop(2);
                     }};
            at[2] = {stopHere, [this, s, a3] {
                         if (s().get()[row_.use2]) clip().gotoAndStop(a3);
                     }};
            // Frame 2 is a resting place in this kind, so the lock waits for frame 3.
            at[3].push_back([this] { lock(); });
            break;
        case K::SelfStarting:
            // Three outcomes: already played goes to a3; not played with its condition met sets
            // the flag and plays; otherwise it rests. Symbol52_288 rests as long as juck_hit is
            // unset when frame 1 runs.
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
            // A clip with startsItself false is played from here by the room, past the branch
            // above, so the flag is set on this frame too.
            at[2] = {[this] {
                lock();
                MyVar::state[row_.use1] = true;
            }};
            break;
        case K::Holder:
            at[1] = {stopHere, [this] { offer(); }};
            break;
    }
    if (row.kind != K::Holder) {
        at[row.unlock1].push_back([this] { unlock(); });
        at[callAt].push_back([this] { run(row_.then1); });
        // stop goes to the front and the offer to the back, so if a3 is also the unlock frame the
        // order is stop, unlock, then1, offer. TwoStage is left out because its a3 waits for the
        // second use and its rewards come at a5.
        if (row.kind != K::TwoStage)
            at[a3].insert(at[a3].begin(), stopHere), at[a3].push_back([this] { offer(); });
    }
    for (auto& [f, fns] : at) {
        if (f < 1) continue;
        frame(f, [fns = std::move(fns)] {
            for (const auto& fn : fns) fn();
        });
    }
}

void RevealClip::lock() {
    // The animation begins: only a clip that played it (not one rebuilt at rest) reveals.
    played_ = true;
    if (auto* a = Ads::current()) a->DisabledFunc();
}

void RevealClip::unlock() {
    if (auto* a = Ads::current()) a->EnabledFunc();
}

void RevealClip::run(const Then& t) {
    auto* a = Ads::current();
    if (t.op && a) (a->*t.op)();
    // A spot sets its picture when it arrives on frame 1, so a neighbour already resting there has
    // to be shown directly: neighbour(4) looks up m4.mm under the controller.
    if (t.neighbourSpot) {
        // The clip's parent is its spot, whose parent is the room controller.
        auto* spot = clip().parent();
        auto* controller = spot ? spot->parent() : nullptr;
        if (controller)
            if (auto* mm = controller->find("m" + std::to_string(t.neighbourSpot) + ".mm"))
                mm->setVisible(true);
    }
    // Here the clip hangs directly under the controller, without a spot between them, so one
    // parent() is enough.
    if (t.controllerRearm)
        if (auto* controller = clip().parent())
            if (auto* rc = controller->behaviourAs<RoomController>()) rc->clipFun1();
}

// Reached after an animation and also on a rebuild; played_ limits the sound to the first case and
// is cleared so that it sounds once per animation.
void RevealClip::offer() {
    clip().stop();
    if (played_) play(Cue::Reveal);
    played_ = false;
    for (const Reward& r : row_.rewards) {
        // The callback gets copies of the clip pointer and the row's values, so it uses neither
        // this behaviour nor the loop variable. It hides the child before it calls onPickup.
        engine::Clip* self = &clip();
        auto onPickup = row_.onPickup;
        const char* hide = row_.hideOnPickup;
        offerItem(clip(), r.child, r.id, [self, onPickup, hide] {
            if (hide)
                if (auto* h = self->child(hide)) h->setVisible(false);
            if (onPickup)
                if (auto* a = Ads::current()) (a->*onPickup)();
        });
        if (auto* child = clip().child(r.child)) child->setTabEnabled(false);
    }
}

// ---------------------------------------------------------------- the exit door

ExitDoorBox::ExitDoorBox(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        if (MyVar::key_hit) clip().gotoAndStop(2);
    });
    frame(2, [this] {
        clip().stop();
        // The used box stays on view for 300 ms; then its parent, the door, plays on from frame 3,
        // past the close-up on frame 2.
        after(300, [this] {
            if (auto* door = clip().parent()) {
                play(Cue::Door);
                door->gotoAndPlay(3);
            }
        });
    });
}

// While the door plays, input is locked on frame 4 and released on frame 35, just before the final
// pages.
ExitDoor::ExitDoor(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        if (MyVar::key_hit) clip().gotoAndStop("a3");
    });
    frame(2, [this] { clip().stop(); });
    frame(4, [this] {
        if (auto* a = Ads::current()) a->DisabledFunc();
        // endFun1 closes the close-up without sending the spots back to frame 1; endFun would
        // reset this door in the middle of its animation.
        if (auto* controller = clip().parent())
            if (auto* rc = controller->behaviourAs<RoomController>()) rc->endFun1();
    });
    frame(5, [] {
        if (auto* a = Ads::current()) {
            // Closing the close-up on frame 4 made the arrows visible again, so Right_btn has to
            // be hidden after that.
            if (auto* right = a->hud("Right_btn")) right->setVisible(false);
            a->allremovedfuns();
        }
    });
    frame(35, [] {
        if (auto* a = Ads::current()) a->EnabledFunc();
    });
    frame(36, [this] {
        clip().stop();
        if (auto* a = Ads::current()) a->clip().gotoAndStop("finalpages");
    });
}

PointerAgain::PointerAgain(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().setMouseEnabled(true);
        clip().setMouseChildren(true);
    });
}

}  // namespace game
