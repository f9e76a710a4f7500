#pragma once
// Addresses of the outside pages, built from the settings. Every query value is URL-encoded:
// a developer name such as "Lantern & Key" must stay one value.
#include "engine/platform.hpp"
#include "engine/scheduler.hpp"
#include "game/services/settings.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

// Percent-encodes everything but the unreserved characters (letters, digits, - . _ ~).
std::string urlEncode(const std::string& value);
std::string pageAddress(const std::string& host, const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& query = {});

std::string developerPage(const Settings& s);
std::string privacyPage(const Settings& s);
// The store's details page of a game of the maker, given its identifier after the prefix.
std::string detailsPage(const Settings& s, const std::string& game);
std::string walkthroughPage(const Settings& s);
// The store page of this game, where it is rated.
std::string ratingPage(const Settings& s);

// Nothing outside the game opens within kOutsideOpenGap of the last opening.
class OutsidePace {
public:
    // True, and counted as an opening, when the last opening is far enough back.
    bool pass(engine::TimeMs now);

private:
    std::optional<engine::TimeMs> last_;
};

// The window's browser as the game and the advert clients share it: a burst of taps on a
// banner or a link opens one page.
class PacedBrowser : public engine::Browser {
public:
    PacedBrowser(engine::Browser& browser, const engine::Scheduler& clock)
        : browser_(browser), clock_(clock) {}
    void open(const std::string& url) override;

private:
    engine::Browser& browser_;
    const engine::Scheduler& clock_;
    OutsidePace pace_;
};

}  // namespace game
