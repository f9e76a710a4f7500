#include "engine/stage.hpp"
#include "game/context/caption.hpp"
#include "game/context/context.hpp"
#include "game/context/platform.hpp"
#include "game/context/wobble.hpp"
#include "game/rooms/fade.hpp"
#include "game/rooms/room_table.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"
#include "game/state/outside_names.hpp"

#include <sstream>

namespace game {

using engine::PointerEvent;

void Ads::arrows(bool right, bool left, bool up) {
    if (auto* b = hud("Right_btn")) b->setVisible(right);
    if (auto* b = hud("Left_btn")) b->setVisible(left);
    if (auto* b = hud("Up_btn")) b->setVisible(up);
}

void Ads::changeRoom(const std::string& label) {
    settleWobbles();
    context().lockInput();
    showFade();
    stage().foresee(clip(), label);  // the room's pictures are made while the screen is black
    after(kFadeDelay, [this, label] {
        context().unlockInput();
        playFade();
        clip().gotoAndStop(label);
    });
}

void Ads::refuseArrow(const char* name) {
    if (engine::Clip* arrow = hud(name)) refuse(*arrow, Caption::Locked);
}

void Ads::goRight() {
    const RoomRow* r = roomByLabel(clip().currentLabel());
    if (r && r->toRight)
        changeRoom(r->toRight);
    else
        refuseArrow("Right_btn");  // an arrow shown where no way leads yet
}

void Ads::goLeft() {
    const RoomRow* r = roomByLabel(clip().currentLabel());
    if (r && r->toLeft)
        changeRoom(r->toLeft);
    else
        refuseArrow("Left_btn");  // an arrow shown where no way leads yet
}

void Ads::goUp() {
    const RoomRow* r = roomByLabel(clip().currentLabel());
    if (r && r->toUp)
        changeRoom(r->toUp);
    else
        refuseArrow("Up_btn");  // an arrow shown where no way leads yet
}

// The main clip's own down arrow is never shown; a close-up's back button is its wrapper's.
void Ads::goDown() {}

namespace {

// The player's setting that lists the rooms named in the game being played, by their labels
// with a space between: "main f1 f3".
constexpr const char* kRoomsNamedKey = "roomsNamed";

}  // namespace

void Ads::readRoomsNamed() {
    roomsNamed_.clear();
    std::istringstream in(playerText(kRoomsNamedKey));
    // A label that names no room (a hand-edited file) is passed over.
    for (std::string label; in >> label;)
        if (const RoomRow* r = roomByLabel(label)) roomsNamed_.insert(r->label);
}

void Ads::writeRoomsNamed() {
    std::string list;
    for (const std::string& label : roomsNamed_) list += (list.empty() ? "" : " ") + label;
    setPlayerText(kRoomsNamedKey, list);
}

void Ads::roomFrame(int frame) {
    clip().stop();
    const RoomRow* room = roomByFrame(frame);
    if (room && room->setsArrows) {
        arrows(room->right, room->left, room->up);
        if (auto* d = hud("Down_btn")) d->setVisible(false);
        if (room->right) wire("Right_btn", PointerEvent::Press, "goRight", &Ads::goRight);
        if (room->left) wire("Left_btn", PointerEvent::Press, "goLeft", &Ads::goLeft);
        if (room->up) wire("Up_btn", PointerEvent::Press, "goUp", &Ads::goUp);
    }
    // A room's name, the first time the player stands in it.
    if (room && roomsNamed_.insert(room->label).second) {
        writeRoomsNamed();
        if (playerName("room " + std::string(room->label)))
            showNameCaption("room " + std::string(room->label), false);
    }
    MyVar::lastFrame = frame;
    if (MyVar::saveStore)
        MyVar::saveStore->set(outsideName(GameField::lastFrame),
                              frame);  // flushed by the next save or pick-up
    armHud();
}

void Ads::armHud() {
    if (lifecycle().hudArmed) return;
    if (auto* p = hud("popUp")) p->setVisible(false);
    lifecycle().checkNetwork();
    if (auto* f = hud("BlackTween")) f->setVisible(false);
    lifecycle().hudArmed = true;
    if (auto* p = hud("pauseBg")) p->setVisible(false);
    clock().start();
    for (const char* name : {"pause_btn", "Right_btn", "Left_btn", "Up_btn", "pannals"})
        if (auto* c = hud(name)) c->setButtonMode(true);
    wire("Right_btn", PointerEvent::Press, "goRight", &Ads::goRight);
    wire("Left_btn", PointerEvent::Press, "goLeft", &Ads::goLeft);
    wire("Up_btn", PointerEvent::Press, "goUp", &Ads::goUp);
    wire("pause_btn", PointerEvent::Press, "togglePause", &Ads::togglePause);
    wire("Down_btn", PointerEvent::Press, "goDown", &Ads::goDown);
    bar().showRoundCount();
    if (auto* w = hud("watch_vid")) w->setVisible(false);
    wire(
        "walk_btn", PointerEvent::Click, "offerWalkthrough", [this] { walkthrough().offer(); },
        true);
    bar().takeHolderOnceFilled();
    adverts().showSmartBanner();
    for (std::size_t a = 0; a < bar().items.size(); ++a) {
        auto* md = bar().itemClip(bar().items[a]);
        auto* nn = bar().slotMarker(static_cast<int>(a));
        if (md && nn) md->setPosition(nn->x(), nn->y());
    }
    bar().armItems();
}

}  // namespace game
