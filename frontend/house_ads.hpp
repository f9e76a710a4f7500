#pragma once
// Our own advert and rating clients for the desktop: house adverts for the maker's other games,
// drawn over the stage from clips of the art (HouseBannerSmart, HouseBannerStandard,
// HouseFullScreen, HouseVideoAd, RatePrompt) and pictures listed in the settings, loaded by the
// picture loader. They need no window: the headless tests drive them on the virtual clock.
#include "engine/adverts.hpp"
#include "engine/platform.hpp"
#include "engine/stage.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace frontend {

struct HouseAd {
    std::string picture;  // path or address, for the picture loader
    std::string link;     // the page a press on the advert opens
};

// Pieces the house clients share: the stage they draw on and the services they use.
struct HouseServices {
    engine::Stage& stage;
    engine::PictureLoader& pictures;
    engine::Browser& browser;
    engine::Network& network;
};

class HouseAdNetwork : public engine::AdNetwork {
public:
    HouseAdNetwork(HouseServices services, std::vector<HouseAd> banners,
                   std::vector<HouseAd> fullScreen);
    ~HouseAdNetwork() override;
    bool supported() const override { return true; }
    void init(const std::string& bannerUnit) override;
    void showBanner(BannerKind kind, HAlign h, VAlign v) override;
    void destroyBanner() override;
    bool loadFullScreen(const std::string& unit, bool showWhenLoaded) override;
    bool fullScreenReady() const override;
    void showFullScreen() override;
    void onEvent(std::function<void(const Event&)> handler) override;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

class HouseVideoAds : public engine::VideoAdNetwork {
public:
    HouseVideoAds(HouseServices services, std::vector<HouseAd> videos);
    ~HouseVideoAds() override;
    bool supported() const override { return true; }
    void configure(const std::string& appId, const std::string& zoneId) override;
    void request(const std::string& zoneId) override;
    void show(const Advert& advert) override;
    void onEvent(std::function<void(const Event&)> handler) override;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// Asks for a rating under its three numbers: `first` days after the first launch and `second`
// launches (counted again after "later"), and `third` days after a "later". It keeps its own
// account (launches, "later", "don't ask again", rated) in a small file of its own.
class HouseRating : public engine::RatingService {
public:
    // `today` gives the day number of the real calendar (tests pass their own).
    HouseRating(HouseServices services, std::filesystem::path stateFile, std::string ratingPage,
                std::function<long()> today = {});
    ~HouseRating() override;
    bool supported() const override { return true; }
    void create(const Prompt& prompt) override;
    void launched() override;
    void openRatingPage() override;
    void onEvent(std::function<void(Event)> handler) override;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace frontend
