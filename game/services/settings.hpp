#pragma once
// The game's settings: advert identifiers, hosts of outside pages, the maker's names, the
// sibling games, the walkthrough video and the house adverts. They are read from one file,
// settings.json beside the art's library.json (README.md describes every key), so that none of
// them is built into the code.
#include "engine/adverts.hpp"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HouseAdvert {
    std::string picture;  // a path (made absolute against the settings file) or an address
    int sibling = 0;      // 1 to 4: the sibling game the advert leads to
};

struct Settings {
    std::string bannerUnit, fullScreenUnit;  // the ad network's unit identifiers
    std::string videoAppId, videoZoneId;     // the video-ad network's identifiers
    engine::RatingService::Prompt rating;
    std::string storeHost, siteHost, videoHost;
    std::string developer;
    std::string packagePrefix;  // ends in "."
    std::string game;           // this game's identifier after the prefix
    std::array<std::string, 4> siblings;
    std::string walkthroughVideo;
    std::vector<HouseAdvert> banners, fullScreen, videos;
};

// Parses the text of a settings file; relative picture paths are taken from `dir`. Throws
// SettingsError naming the file and the key at fault.
Settings parseSettings(const std::string& text, const std::string& fileName,
                       const std::filesystem::path& dir);
Settings loadSettings(const std::filesystem::path& file);

const Settings& settings();
void setSettings(Settings s);

}  // namespace game
