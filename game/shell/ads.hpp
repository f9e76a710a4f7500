#pragma once
// Ads: the main clip, root of the display tree. Its ten frames are the screens (start-up,
// title, instructions, the six rooms, the end screen). It makes the game's subsystems (the
// clock, the bar, the uses, the lifecycle, the adverts, the walkthrough offer, the rating
// prompt) and enters
// them in the game context (context/context.hpp), through which the rest of the game reaches them.
//
// What it holds itself: the screens and the title's continue (shell/ads.cpp), the HUD across the
// room frames and the room changes (shell/navigation.cpp) and the pause (shell/pause.cpp).
#include "engine/automation.hpp"
#include "engine/behaviour.hpp"
#include "engine/platform.hpp"
#include "engine/scheduler.hpp"
#include "game/clock/clock.hpp"
#include "game/context/tools.hpp"
#include "game/input/keyboard.hpp"
#include "game/inventory/bar.hpp"
#include "game/lifecycle/lifecycle.hpp"
#include "game/services/adverts.hpp"
#include "game/services/rating.hpp"
#include "game/services/walkthrough.hpp"
#include "game/state/save_record.hpp"
#include "game/uses/uses.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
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
    Bar& bar() const { return *bar_; }
    Uses& uses() const { return *uses_; }
    Lifecycle& lifecycle() const { return *lifecycle_; }

    // ---- screens (shell/ads.cpp)
    void startNewGame();
    void leaveInstructions();
    void disarmPlay();
    void playAgain();
    void resetGameFields();

    // ---- the pause (shell/pause.cpp)
    void togglePause();
    // The gentle offer of a hint: the pause control pulses (on) or rests (off).
    void nudgeHint(bool on);
    // What the hint just read on the pause screen names at its last level, marked in the view
    // once play goes on; none: nothing to mark.
    void markAfterPause(std::optional<HintThing> thing) { hintToMark_ = std::move(thing); }

    // ---- room changes and the HUD (shell/navigation.cpp)
    void goRight();
    // An arrow that leads nowhere yet answers its tap.
    void refuseArrow(const char* name);
    void goLeft();
    void goUp();
    void goDown();
    void armHud();

    // The title's continue control: shown, and wired, only for a record with a room in it.
    void offerContinue();
    void continueGame();

    // Child lookups on the main clip.
    engine::Clip* hud(const std::string& name) const;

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
    std::unique_ptr<Bar> bar_;
    std::unique_ptr<Uses> uses_;
    std::unique_ptr<Lifecycle> lifecycle_;
    std::unique_ptr<Adverts> adverts_;
    std::unique_ptr<Walkthrough> walkthrough_;
    std::unique_ptr<Rating> rating_;
    std::unique_ptr<KeyboardPlay> keyboard_;
    // The rooms whose name was shown on entry in this game; kept in the player's settings
    // beside the sound switch, so that a continued game does not name them again.
    std::set<std::string> roomsNamed_;
    std::optional<HintThing> hintToMark_;
    void readRoomsNamed();
    void writeRoomsNamed();
};

}  // namespace game
