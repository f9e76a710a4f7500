#pragma once
// The rating prompt (the service keeps its own account of launches and answers), the two link
// controls, each opening its page on a press, and the one way out to the pages outside.
#include "engine/behaviour.hpp"
#include "game/services/links.hpp"

#include <string>

namespace game {

class Rating {
public:
    void init();
    // The rating controls: the store's rating page.
    void openRatingPage();
    // Every page the game opens in the browser. Like the rating page, it opens only if nothing
    // outside the game was opened within kOutsideOpenGap.
    void openPage(const std::string& url);
    void onInvoke();
    void onDidRate();
    void onDeclinedToRate();
    void onWillNeverRate();
    void onRateNotDisplayed();
    void onRateDisplayed();

private:
    bool mayOpenOutside();
    OutsidePace outside_;
};

// The more-games control: the maker's developer page on the app store.
class MoreGamesLink : public engine::Behaviour {
public:
    explicit MoreGamesLink(engine::Clip& clip);
    void openMoreGames();
};

// The privacy-policy control: the maker's privacy-policy page.
class PolicyLink : public engine::Behaviour {
public:
    explicit PolicyLink(engine::Clip& clip);
    void openPrivacyPolicy();
};

}  // namespace game
