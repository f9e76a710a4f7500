#pragma once
// Ads: the main clip, root of the display tree. Its ten frames are the screens (start-up,
// title, instructions, the six rooms, the end screen). It makes the game's subsystems (the
// clock, the adverts, the walkthrough offer, the rating prompt) and enters them in the game
// context (context/context.hpp), through which the rest of the game reaches them.
//
// What it still holds itself, on its way into subsystems of their own: the HUD across the room
// frames and the room changes (shell/navigation.cpp), the bar, the pick-up and
// the drag (inventory/), the drop and its outcomes (uses/), and the lifecycle
// (shell/lifecycle.cpp).
#include "engine/automation.hpp"
#include "engine/behaviour.hpp"
#include "engine/platform.hpp"
#include "engine/scheduler.hpp"
#include "game/clock/clock.hpp"
#include "game/services/adverts.hpp"
#include "game/services/rating.hpp"
#include "game/services/walkthrough.hpp"
#include "game/state/save_record.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class Ads : public engine::Behaviour {
public:
    explicit Ads(engine::Clip& clip);
    ~Ads() override;

    // The main clip of the running game, or null before it exists.
    static Ads* current();
    static void registerFields(engine::FieldRegistry& fields);

    // The subsystems the main clip makes and enters in the game context.
    Clock& clock() const { return *clock_; }
    Adverts& adverts() const { return *adverts_; }
    Walkthrough& walkthrough() const { return *walkthrough_; }
    Rating& rating() const { return *rating_; }

    // ---- shell state
    bool hudArmed = false;
    std::vector<int> barItems;
    int itemCount = kItemCount;
    bool holdingItem = false;
    bool dropGuard = false;
    bool inspecting = false;
    int pressedItem = 0;
    // The press point, to which a returned item flies back, and the pressed bar clip.
    double pressX = 0, pressY = 0;
    std::weak_ptr<engine::DisplayObject> pressedBarClip;
    bool online = false;
    bool breakHeldAway = false;
    // The app is in the background (on devices that tell it): an end screen reached meanwhile
    // is not seen yet.
    bool away = false;
    bool endSeen = false;  // the player has seen this game's end screen

    // ---- screens (shell/ads.cpp)
    void startNewGame();
    void continueGame();
    void leaveInstructions();
    void disarmPlay();
    void playAgain();
    void resetGameFields();

    // ---- the pause (shell/pause.cpp)
    void togglePause();

    // ---- room changes and the HUD (shell/navigation.cpp)
    void goRight();
    void goLeft();
    void goUp();
    void goDown();
    void armHud();

    // ---- inventory (inventory/bar.cpp)
    void takeIntoBar(int id);
    void layOutBar();
    void armBarItems();
    void pressBarItem(engine::DisplayObject& item);
    void closePanel();
    void showRoundCount();
    void takeHolderOnceFilled();
    // The inspection panel and the drag subject (always the flying copy `called`).
    engine::Clip* panel() const { return hud("panel"); }
    engine::Clip* flyingCopy() const { return hud("called"); }

    // ---- use rules (uses/use_rules.cpp)
    void tryDrop();

    // ---- outcomes and take-outs (uses/outcomes.cpp)
    void consumeHeldItem();
    void returnHeldItem();
    void showBarAgain();
    void releaseDropGuard();
    // The use check of an item that serves several targets, at the end of a use's animation:
    // used up once every one of its use flags is set, back to the bar until then.
    void useCheck(int item);
    void takeOutRoundPieceWhenDone();
    void completeHolder();
    // The round-piece counter: one piece taken into the hand / given back.
    void roundPieceToHand();
    void roundPieceBack();
    // The count flight of a round piece gathered while item 9 is in the bar.
    void flyRoundPieceCount();
    void roundCountFlightOut(const std::shared_ptr<engine::DisplayObject>& target);
    void roundCountFlightBack(const std::shared_ptr<engine::DisplayObject>& target);
    // Takes an item out of the bar for good: parks its bar clip and closes the gap.
    void takeOut(int id, double parkX = 1500, std::optional<double> parkY = 1500);

    // ---- save, continue, lifecycle and network watch (shell/lifecycle.cpp)
    void checkNetwork();
    void installLifecycle();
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
    void loadGame();
    // The title's continue control: shown, and wired, only for a record with a room in it.
    void offerContinue();

    // Child lookups on the main clip.
    engine::Clip* hud(const std::string& name) const;
    engine::Clip* itemClip(int id) const;
    engine::Clip* slotMarker(int slot) const;

private:
    // Attaches one of the main clip's operations to a child's press or click (once: the key is
    // the operation's name), with the hand cursor if asked. A missing child is left alone.
    void wire(const std::string& child, engine::PointerEvent ev, const std::string& key,
              void (Ads::*fn)(), bool hand = false);
    void roomFrame(int frame);
    void changeRoom(const std::string& label);
    void arrows(bool right, bool left, bool up);
    void wire(const std::string& child, engine::PointerEvent ev, const std::string& key,
              std::function<void()> fn, bool hand = false);
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Adverts> adverts_;
    std::unique_ptr<Walkthrough> walkthrough_;
    std::unique_ptr<Rating> rating_;
};

}  // namespace game
