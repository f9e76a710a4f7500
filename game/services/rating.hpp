#pragma once
// The rating prompt (the service keeps its own account of launches and answers) and the two
// link controls, each opening its page on a press.
#include "engine/behaviour.hpp"

namespace game {

class Rating {
public:
    void init();
    // The rating controls: the store's rating page.
    void openRatingPage();
    void onInvoke();
    void onDidRate();
    void onDeclinedToRate();
    void onWillNeverRate();
    void onRateNotDisplayed();
    void onRateDisplayed();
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
