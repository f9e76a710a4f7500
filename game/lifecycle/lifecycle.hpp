#pragma once
// The lifecycle: saving (the full save, every pick-up's write), the restore a continue makes,
// the app's trips to the background and back, quitting, and the watch on the network that
// freezes a game without a connection.
#include "engine/platform.hpp"
#include "game/state/save_record.hpp"

namespace game {

// The main clip's screen that ends a game.
inline constexpr const char* kEndScreen = "finalpages";

// The record as the title and the continue read it: key by key, then the keys against each
// other.
RecordRead readMended(const engine::Store& store);

class Lifecycle {
public:
    bool hudArmed = false;       // a game's HUD is set up: a game is on screen to be saved
    bool online = false;         // an interface was active at the last look
    bool breakHeldAway = false;  // the ad break's animation was held for the background
    // The app is in the background (on devices that tell it): an end screen reached meanwhile
    // is not seen yet.
    bool away = false;
    bool endSeen = false;  // the player has seen this game's end screen

    // The popup's quit control and the app's notices.
    void install();
    void checkNetwork();
    void onResume();
    void handleActivate();
    void handleDeactivate();
    void saveOnExit();
    void quitFromPopup();
    // Every write of the record goes through here (the full save, every pick-up): the game as
    // it would stand between two player actions (settledGame), flushed; once the end screen has
    // shown, the record is removed instead. False when nothing could be written.
    bool writeRecordNow();
    SavedGame settledGame() const;
    void saveGame();
    // A continued game's fields from the record.
    void loadGame();
};

}  // namespace game
