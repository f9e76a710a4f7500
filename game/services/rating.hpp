#pragma once
// The two link controls: each opens its page on a press.
#include "engine/behaviour.hpp"

namespace game {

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
