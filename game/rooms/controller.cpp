/*
 * Opens and closes a room's close-ups. On frame 1 the controller resets its spots, arms them from
 * the room table and offers the loose items; a tap then runs openSpot, and the wrapper's back
 * button leads through closeUpBack to close, which arms the spots again. Both ways lock input,
 * show the fade, wait kFadeDelay, and only then unlock and change the view. MyVar::openSpot
 * outlives a visit to the room, while the spots' own select, num and ind variables, set up by
 * resetSpots, carry what one step leaves for the next.
 */
#include "game/rooms/controller.hpp"

#include "engine/stage.hpp"
#include "game/context/caption.hpp"
#include "game/context/context.hpp"
#include "game/context/wobble.hpp"
#include "game/inventory/offer.hpp"
#include "game/rooms/fade.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"

namespace game {

using engine::PointerEvent;

RoomController::RoomController(engine::Clip& c, const RoomSpec& spec) : Behaviour(c), spec_(spec) {
    frame(1, [this] {
        clip().stop();
        if (spec_.ropeRoom) lidStep();
        resetSpots();
        armSpots();
        for (const LooseItem& item : spec_.loose) offerItem(clip(), item.child, item.id);
    });
}

engine::Clip* RoomController::spot(int n) const {
    return clip().clip("m" + std::to_string(n));
}

engine::DisplayObject* RoomController::backButton() const {
    auto* wrapper = clip().parent();
    return wrapper ? wrapper->child("Down_btn") : nullptr;
}

void RoomController::arrows(bool shown) {
    for (const char* a : {"Right_btn", "Left_btn", "Up_btn"})
        if (auto* b = context().hud(a)) b->setVisible(shown);
}

void RoomController::resetSpots() {
    for (i = 1; i <= spotCount(); ++i) {
        auto* s = spot(i);
        if (!s) continue;
        s->gotoAndStop(1);
        s->setVar("select", false);
        s->setVar("num", i);
        // Noted before any spot is raised; close uses it to put the spot back in its place in the
        // stack.
        s->setVar("ind", clip().childIndex(s));
        s->setTabEnabled(false);
    }
}

void RoomController::armSpots() {
    // A close-up still noted as open is shown again at once, and no spot gets a handler; close
    // zeroes openSpot and arms them later.
    if (MyVar::openSpot >= 1) {
        arrows(false);
        if (auto* back = backButton()) back->setVisible(true);
        MyVar::closeUpOpen = true;
        if (auto* s = spot(MyVar::openSpot)) {
            s->gotoAndStop(2);
            clip().raiseToTop(s);
        }
        return;
    }
    for (i = 1; i <= spotCount(); ++i) {
        auto* s = spot(i);
        if (!s) continue;
        std::string key = "openSpot" + std::to_string(i);
        const std::string answer = "answerClosedSpot" + std::to_string(i);
        if (spec_.spots[static_cast<std::size_t>(i - 1)].mayOpen()) {
            s->removeHandler(PointerEvent::Click, answer);
            s->setButtonMode(true);
            // The copy matters: i is a member, and by the time of a tap it has run past the last
            // spot, to 7 in a room of six.
            int n = i;
            s->addHandler(PointerEvent::Click, key,
                          [this, n](const engine::PointerInfo&) { openSpot(n); });
        } else {
            // A spot that does not open says so, never how it would.
            s->setButtonMode(false);
            s->removeHandler(PointerEvent::Click, key);
            const SpotRule& rule = spec_.spots[static_cast<std::size_t>(i - 1)];
            // The rule is asked at the tap, not when arming: the fifth spot of "main" answers
            // Locked before stoneOnBoard, and Finished once screwdriver and glass are both taken.
            s->addHandler(PointerEvent::Click, answer, [rule](const engine::PointerInfo& e) {
                if (e.currentTarget)
                    refuse(*e.currentTarget,
                           rule.finished(MyVar::state) ? Caption::Finished : Caption::Locked);
            });
        }
    }
}

void RoomController::openSpot(int n) {
    auto* s = spot(n);
    if (!s || s->currentFrame() != 1) return;
    s->removeHandler(PointerEvent::Click, "openSpot" + std::to_string(n));
    s->setButtonMode(false);
    // Input stays locked until the delayed step, so no second tap can select another spot in
    // between.
    context().lockInput();
    showFade();
    MyVar::closeUpOpen = true;
    // The delayed step finds its spot by this mark alone: noteOpenSpot copies its num,
    // showOpenSpot raises it.
    s->setVar("select", true);
    after(kFadeDelay, [this] {
        context().unlockInput();
        playFade();
        arrows(false);
        if (auto* back = backButton()) back->setVisible(true);
        noteOpenSpot();
        showOpenSpot();
    });
}

void RoomController::noteOpenSpot() {
    for (i = 1; i <= spotCount(); ++i)
        if (auto* s = spot(i); s && s->var("select").asBool())
            MyVar::openSpot = s->var("num").asInt();
}

void RoomController::showOpenSpot() {
    for (i = 1; i <= spotCount(); ++i) {
        auto* s = spot(i);
        if (!s || !s->var("select").asBool()) continue;
        clip().raiseToTop(s);
        s->gotoAndStop(2);
    }
}

void RoomController::close(bool resetFrames) {
    settleWobbles();
    arrows(true);
    if (auto* back = backButton()) back->setVisible(false);
    for (i = 1; i <= spotCount(); ++i) {
        auto* s = spot(i);
        if (!s) continue;
        clip().setChildIndex(s, s->var("ind").asInt());
        // Arriving on frame 1 makes a SpotClip redraw its look from the flags changed in the
        // close-up.
        if (resetFrames) s->gotoAndStop(1);
    }
    if (resetFrames && spec_.ropeRoom) {
        ropeStep();
        lidStep();
    }
    for (i = 1; i <= spotCount(); ++i)
        if (auto* s = spot(i)) s->setVar("select", false);
    MyVar::closeUpOpen = false;
    // Must be zero before armSpots, which would otherwise open the same close-up again.
    MyVar::openSpot = 0;
    armSpots();
}

void RoomController::closeCloseUp() {
    close(true);
}
void RoomController::closeCloseUpKeepingFrames() {
    close(false);
}

void RoomController::ropeStep() {
    if (MyVar::cylinderBoxOpen && !MyVar::ropeSwung) {
        // Set before the rope plays, so it swings once. As close arms the spots after this step,
        // the third spot of "f3", which waits for ropeSwung, can open from then on.
        MyVar::ropeSwung = true;
        if (auto* rope = clip().clip("ss")) rope->gotoAndPlay(2);
    }
}

void RoomController::lidStep() {
    if (MyVar::boltCoverOpen || !MyVar::sledgehammerOnBolt) return;
    auto* part = clip().clip("ss1");
    if (!part) return;
    part->gotoAndStop(2);
    if (auto* b = dynamic_cast<BoltStruckPart*>(part->behaviour())) b->boltStruck();
}

// ---------------------------------------------------------------- wrapper and fade

RoomWrapper::RoomWrapper(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        if (auto* back = clip().child("Down_btn")) {
            back->setVisible(false);
            back->setButtonMode(true);
            back->addHandler(PointerEvent::Click, "closeUpBack", [this](auto&) { closeUpBack(); });
        }
    });
}

void RoomWrapper::closeUpBack() {
    context().lockInput();
    showFade();
    after(kFadeDelay, [this] {
        context().unlockInput();
        playFade();
        // Hidden here as well, so that it goes even when no controller is found under dor.
        if (auto* back = clip().child("Down_btn")) back->setVisible(false);
        if (auto* dor = clip().clip("dor"))
            if (auto* controller = dor->behaviourAs<RoomController>()) controller->closeCloseUp();
    });
}

FadeClip::FadeClip(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] { clip().stop(); });
    frame(c.totalFrames(), [this] { clip().stop(); });
    // The fade never takes the pointer: presses go to what it covers.
    c.setMouseEnabled(false);
    c.setMouseChildren(false);
}

}  // namespace game
