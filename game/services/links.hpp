#pragma once
// Addresses of the outside pages, built from the settings. Every query value is URL-encoded:
// a developer name such as "Lantern & Key" must stay one value.
#include "game/services/settings.hpp"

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

}  // namespace game
