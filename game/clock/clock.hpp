#pragma once
// The play clock and the score: a second counts, and scores, only while the player can play.
// Its fields are the main clip's script fields `Ads.gametimeStart`, `Ads.timerunss`, ... (the
// table in shell/ads.cpp) and part of the save record.
#include "engine/scheduler.hpp"

#include "game/state/my_var.hpp"

#include <functional>
#include <string>

namespace game {

class Clock {
public:
    bool inPlay = false;    // a game is on (from the instructions' next, or continue, to the end)
    bool gameOver = false;  // the end screen has come, or play has been disarmed
    bool paused = false;    // the pause screen is up
    bool heldAway = false;  // the app is in the background
    // An advert covers the whole game: the ad network's full-screen one, or a video advert.
    bool fullScreenAdvertUp = false;
    bool videoAdvertUp = false;
    int playSeconds = 0;
    std::string clockMinutes = "0";
    std::string clockSeconds = "0";
    int score = 0;
    // Counted seconds since the game last moved on, and whether the hint was offered this game.
    int quietSeconds = 0;
    bool hintOffered = false;
    // Shows (true) or takes away (false) the gentle offer of a hint; the main clip's.
    std::function<void(bool)> offerHint;

    // Every field of a game back to a new game's; the state flags stay as they are.
    void resetGame();
    // Shows the time and starts the one-second tick.
    void start();
    void stop();
    // The game stands still by its own rules: the pause, no network, the walkthrough offer or
    // the ad break. No banner is asked for meanwhile.
    bool stopped() const;
    // Something keeps the player from playing: one of those, the background, an advert over
    // the game or the exit dialog. The clock and the break's countdown count only without one.
    bool held() const;
    // One tick: a second played and scored while a game is on and nothing holds it; a skipped
    // second is lost.
    void countPlaySecond();
    void show() const;

    static std::string clockPart(int n);

private:
    // After a counted second: the quiet time grows, or starts again when the game moved on;
    // the hint is offered once when it reaches kHintOfferAfter.
    void watchProgress();
    engine::Scheduler::Handle timer_ = 0;
    GameState seen_;  // the progress when the quiet time last started
};

}  // namespace game
