/*
 * Finds the fade clip anew on each call, doing nothing while there is none.
 */
#include "game/rooms/fade.hpp"

#include "engine/display.hpp"
#include "game/context/context.hpp"

namespace game {

void showFade() {
    if (auto* f = context().hud("BlackTween")) f->setVisible(true);
}

void playFade() {
    if (auto* f = context().hud("BlackTween")) f->gotoAndPlay(2);
}

}  // namespace game
