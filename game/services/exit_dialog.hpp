#pragma once
// The exit dialog with the maker's other games, and the quit control.
#include "engine/behaviour.hpp"

#include <array>
#include <string>

namespace game {

class ExitDialog : public engine::Behaviour {
public:
    static constexpr double kPressShrink = 0.3;
    static constexpr double kPressSeconds = 0.2;

    explicit ExitDialog(engine::Clip& clip);
    // Press handlers: the press feedback, and for the game buttons the store page.
    void pressYes(engine::DisplayObject& button);
    void pressNo(engine::DisplayObject& button);
    void openSiblingGame(engine::DisplayObject& button);
    // Takes the button's base scale, which the press feedback returns to.
    void keepRestingScale(engine::DisplayObject& button);
    void init();

    // Entry 0 is never used: the buttons are numbered from 1.
    std::array<std::string, 5> siblingGames;

private:
    void feedback(engine::DisplayObject& button);
};

// `Symbol224_207`: its area `dm` saves and quits.
class QuitControl : public engine::Behaviour {
public:
    explicit QuitControl(engine::Clip& clip);
    void saveAndQuit();
};

// The desktop's Escape key: shows the exit dialog and the quit control over the game, or hides
// them again.
void exitKey();

}  // namespace game
