#pragma once
// The fade `BlackTween` behind every room change and close-up change: shown black at once, and
// played off (to its rest) once the new view is up, kFadeDelay later. Nothing without a game.
namespace game {

void showFade();
void playFade();

}  // namespace game
