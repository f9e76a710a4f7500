#pragma once
// Ads: the main clip, root of the display tree. Its ten frames are the screens (start-up,
// title, instructions, the six rooms, the end screen); it owns the HUD that lives across the
// room frames and every operation other clips call on the root: the input lock, the pick-up,
// the clock, the room changes.
//
// The operations are spread over the subsystem folders: shell/ (screens, clock, pause),
// rooms/ (navigation, the one-time HUD set-up), inventory/ (bar and pick-up flight).
#include "engine/automation.hpp"
#include "engine/behaviour.hpp"
#include "engine/platform.hpp"
#include "engine/scheduler.hpp"
#include "game/clock/clock.hpp"
#include "game/state/save_record.hpp"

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

    // The play clock and the score.
    Clock& clock() const { return *clock_; }

    // ---- shell state
    bool hudArmed = false;
    double breakCountdown = 0;
    std::vector<int> barItems;
    int itemCount = kItemCount;
    bool holdingItem = false;
    bool dropGuard = false;
    bool inspecting = false;
    int pressedItem = 0;
    // The press point, to which a returned item flies back, and the pressed bar clip.
    double pressX = 0, pressY = 0;
    std::weak_ptr<engine::DisplayObject> pressedBarClip;
    engine::Scheduler::Handle countdownTimer = 0;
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
    void openRatingPage();
    void offerWalkthrough();

    // ---- the pause (shell/pause.cpp)
    void togglePause();

    // ---- input lock and rooms (rooms/navigation.cpp)
    void lockInput();
    void unlockInput();
    bool inputLocked() const;
    void goRight();
    void goLeft();
    void goUp();
    void goDown();
    void armHud();
    // The fade behind every room change and close-up change.
    void showFade();
    void playFade();

    // ---- inventory (inventory/bar.cpp)
    void takeIntoBar(int id);
    void layOutBar();
    void armBarItems();
    void pressBarItem(engine::DisplayObject& item);
    void closePanel();
    void showRoundCount();
    void takeHolderOnceFilled();
    void playSound(const std::string& name);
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

    // ---- adverts and the ad break (services/adverts.cpp)
    std::string bannerUnit, fullScreenUnit;
    bool smartBannerAsked = false;
    bool standardBannerUp = false;
    void initAdverts();
    void removeBanner();
    void showSmartBanner();
    void showAdBottomCenter();
    void showBannerIfAllowed();
    void preloadFullScreenAd();
    void showFullScreenAd();
    void showPendingFullScreenAd();
    void requestVideoAd();
    void startBreakCountdown();
    void countBreakSecond();
    // Starts the countdown's interval anew (one runs at a time): a new game, a continued game
    // (with the saved breakCountdown) and both ends of a break.
    void startCountdown();
    bool bannerCondition() const;
    bool countdownCondition() const;
    void onFailedReceiveAd(const std::string& reason, bool fullScreen);
    void onReceiveAd(bool fullScreen, double width, double height);
    void onScreenPresented();
    void onScreenDismissed();
    void onLeaveApplication();

    // ---- walkthrough offer (services/walkthrough.cpp)
    std::string videoAppId, videoZone, configuredVideoApp, configuredVideoZone, lastVideoZone;
    std::optional<engine::VideoAdNetwork::Advert> videoAdvert;
    void initVideoAdverts();
    void answerWalkthroughOffer();
    void handleVideoEvent(const engine::VideoAdNetwork::Event& event);

    // ---- rating prompt (services/rating.cpp)
    void initRatingPrompt();
    void showRatingsPageNow();
    void onInvoke();
    void onDidRate();
    void onDeclinedToRate();
    void onWillNeverRate();
    void onRateNotDisplayed();
    void onRateDisplayed();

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
    std::unique_ptr<Clock> clock_;
};

}  // namespace game
