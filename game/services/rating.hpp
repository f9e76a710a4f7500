#pragma once
// The rating prompt (the service keeps its own account of launches and answers), the two link
// controls, each opening its page on a press, and the one way out to the pages outside.
#include "engine/behaviour.hpp"
#include "game/services/links.hpp"
#include "game/state/player_names.hpp"

#include <functional>

#include <string>

namespace game {

class Rating {
public:
    void init();
    // The rating controls: the store's rating page.
    void openRatingPage();
    // Every page the game opens in the browser, `what` telling which kind it is. Like the rating
    // page, it opens only if nothing outside the game was opened within kOutsideOpenGap.
    void openPage(const std::string& url, Caption what = Caption::OpensStore);
    void onInvoke();
    void onDidRate();
    void onDeclinedToRate();
    void onWillNeverRate();
    void onRateNotDisplayed();
    void onRateDisplayed();

private:
    // The one way out: the caption `what` says a page outside the game opens, and `open` runs
    // kOutsidePageDelay later, the caption still up.
    void openOutside(Caption what, std::function<void()> open);
    bool mayOpenOutside();
    OutsidePace outside_;
};

// The browser as the house adverts in the window reach it: their pages go the game's one way
// out, told first like every other (the store pages of the maker's games); with no game
// running, straight to `browser`.
class AnnouncedBrowser : public engine::Browser {
public:
    explicit AnnouncedBrowser(engine::Browser& browser) : browser_(browser) {}
    void open(const std::string& url) override;

private:
    engine::Browser& browser_;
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
