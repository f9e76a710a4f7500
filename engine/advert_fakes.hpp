#pragma once
// Scriptable stand-ins for the advert and rating clients. Each can be unsupported, can fill or
// fail its requests, or be slow: what a request brings waits in a queue until deliver() (the
// main loop's turn), and a slow client keeps it until release(). What the player does with a
// shown advert (close it, follow it) is driven by a test or script and arrives at once.
#include "engine/adverts.hpp"
#include "engine/automation.hpp"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Results of requests, held until the main loop's turn.
class FakeArrivals {
public:
    bool slow = false;
    void deliver() {
        if (!slow) release();
    }
    void release();
    void drop() { waiting_.clear(); }

protected:
    void later(std::function<void()> fn) { waiting_.push_back(std::move(fn)); }

private:
    std::deque<std::function<void()>> waiting_;
};

class FakeAdNetwork : public AdNetwork, public FakeArrivals {
public:
    bool available = true;
    bool fails = false;
    // Every call the game made, in order: "init UNIT", "banner smart center bottom",
    // "destroy", "load UNIT show|keep", "load refused", "show".
    std::vector<std::string> calls;
    std::string banner = "none";  // what stands at the bottom: none, smart or standard
    int fullScreenShows = 0;
    bool showing() const { return showing_; }

    bool supported() const override { return available; }
    void init(const std::string& bannerUnit) override;
    void showBanner(BannerKind kind, HAlign h, VAlign v) override;
    void destroyBanner() override;
    bool loadFullScreen(const std::string& unit, bool showWhenLoaded) override;
    bool fullScreenReady() const override { return ready_; }
    void showFullScreen() override;
    void onEvent(std::function<void(const Event&)> handler) override {
        handlers_.push_back(std::move(handler));
    }

    // The player closes the full-screen advert, or follows the advert on show.
    void close();
    void follow();

private:
    void emit(Event e);
    std::vector<std::function<void(const Event&)>> handlers_;
    bool loading_ = false, ready_ = false, showing_ = false;
    int bannerRequest_ = 0;
};

class FakeVideoAds : public VideoAdNetwork, public FakeArrivals {
public:
    bool available = true;
    bool fills = true;
    std::vector<std::string> calls;  // "configure APP ZONE", "request ZONE", "show ID"
    int requests = 0;
    bool showing() const { return shown_.has_value(); }

    bool supported() const override { return available; }
    void configure(const std::string& appId, const std::string& zoneId) override;
    void request(const std::string& zoneId) override;
    void show(const Advert& advert) override;
    void onEvent(std::function<void(const Event&)> handler) override {
        handlers_.push_back(std::move(handler));
    }

    // The player closes the video advert.
    void close();

private:
    void emit(Event e);
    std::vector<std::function<void(const Event&)>> handlers_;
    std::optional<Advert> shown_;
};

class FakeRating : public RatingService {
public:
    bool available = true;
    std::optional<Prompt> prompt;  // as create() was given it
    int launches = 0;
    int pageOpens = 0;
    bool supported() const override { return available; }
    void create(const Prompt& p) override { prompt = p; }
    void launched() override { ++launches; }
    void openRatingPage() override { ++pageOpens; }
    void onEvent(std::function<void(Event)> handler) override {
        handlers.push_back(std::move(handler));
    }
    std::vector<std::function<void(Event)>> handlers;
};

class FakeBrowser;

// Gives a script the commands `adverts ...` and `video ...` and the fields Adverts.*, Video.*,
// Rating.* and Browser.* (see README.md).
void scriptAdvertFakes(FieldRegistry& fields, FakeAdNetwork& ads, FakeVideoAds& video,
                       FakeRating& rating, FakeBrowser& browser);

}  // namespace engine
