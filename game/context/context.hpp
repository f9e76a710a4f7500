#pragma once
// The game context: the one place where the running game's subsystems meet. The main clip
// (shell/ads.hpp) makes them when it is created, lists them here and takes them off when it
// goes. A subsystem reaches another through this context and calls only those of the folders
// below its own (tools/include_graph.py); what one below needs of one above, it is handed.
//
//   platform     the device services the game was installed with
//   settings     the game's settings (services/settings.hpp), read from the art at start
//   main         the main clip's behaviour: it guards every subsystem's timers and handlers, so
//                that none runs once the main clip has gone
//   clock        clock/clock.hpp           the play clock, the pause and the score
//   bar          inventory/bar.hpp         the items held, the pick-up, the press and the drag
//   uses         uses/uses.hpp             the drop and its outcomes
//   lifecycle    lifecycle/lifecycle.hpp   saving, the background, quitting, the network watch
//   adverts      services/adverts.hpp      banners, the full-screen advert and the ad break
//   walkthrough  services/walkthrough.hpp  the walkthrough offer and its video advert
//   rating       services/rating.hpp       the rating prompt
//   keyboard     input/keyboard.hpp        keyboard play: the ring and the item held by keys
//   drop         the uses' tryDrop, for the bar's drag below it
//   writeRecord  the lifecycle's, for the pick-up below it: false when
//                nothing could be written
//   saveAndQuit  the lifecycle's, for the quit control below it
//   disarmPlay   the main clip's, for the exit door below it: play ends as the door opens
//   showHint     the pause screen's, for the walkthrough offer below it: the game pauses and
//                the pause screen tells the next hint, as the H key does
//
// The progress itself (flags, counters) is below all of them, in MyVar (state/my_var.hpp).
#include "engine/platform.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Behaviour;
class Clip;
}  // namespace engine

namespace game {

struct Settings;
class Clock;
class Bar;
class Uses;
class Lifecycle;
class Adverts;
class Walkthrough;
class Rating;
struct KeyboardPlay;

struct Context {
    engine::Platform platform;
    std::shared_ptr<const Settings> settings;
    engine::Behaviour* main = nullptr;
    Clock* clock = nullptr;
    Bar* bar = nullptr;
    Uses* uses = nullptr;
    Lifecycle* lifecycle = nullptr;
    Adverts* adverts = nullptr;
    Walkthrough* walkthrough = nullptr;
    Rating* rating = nullptr;
    KeyboardPlay* keyboard = nullptr;
    std::function<void()> drop;
    std::function<bool()> writeRecord;
    std::function<void()> saveAndQuit;
    std::function<void()> disarmPlay;
    std::function<void()> showHint;

    // The input lock is the main clip's two pointer settings: the latest call wins, whoever
    // made it. Nothing happens without a main clip.
    void lockInput() const;
    void unlockInput() const;
    bool inputLocked() const;

    // A child of the main clip by name (the HUD, the popup, the break clip), or null.
    engine::Clip* hud(const std::string& name) const;
    // The ad break is on: the break clip `nMc` stands on its label "adv".
    bool adBreakOn() const;
    // The exit dialog is shown over the game.
    bool exitDialogOpen() const;
    // The dialog on top of those shown over the game, or null.
    const struct Dialog* openDialog() const;
};

// The exit dialog, a child of the main clip.
inline constexpr const char* kExitDialog = "morebg_7copy2_7";
// The quit control, shown with the exit dialog: its "yes".
inline constexpr const char* kQuitControl = "Symbol224_207";

// The dialogs over the game (children of the main clip), each with a control of the main clip
// that belongs with it: while one is open, keyboard play goes only among its controls.
struct Dialog {
    const char* clip;
    const char* companion;  // or null
};
inline constexpr Dialog kDialogs[] = {{kExitDialog, kQuitControl},
                                      {"watch_vid", nullptr},
                                      {"popUp", nullptr},
                                      {"pauseBg", "pause_btn"}};

// The running game's context; before the main clip exists only `platform` is set.
Context& context();

}  // namespace game
