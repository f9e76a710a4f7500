#pragma once
// The advertising and rating services, as abstract clients. Our own house clients live in
// frontend/house_ads.hpp; scriptable fakes for tests and headless runs in engine/advert_fakes.hpp.
// A real network's client can take their place without the game noticing. Every event is
// delivered on the game's one thread, never inside the call that caused it.
#include <functional>
#include <optional>
#include <string>

namespace engine {

// Banners and full-screen adverts.
class AdNetwork {
public:
    enum class BannerKind { Smart, Standard };
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Middle, Bottom };
    struct Event {
        enum class Kind { FailedToReceive, Received, ScreenPresented, ScreenDismissed, LeftApp };
        Kind kind = Kind::Received;
        bool fullScreen = false;       // FailedToReceive, Received: which kind of advert
        std::string reason;            // FailedToReceive
        double width = 0, height = 0;  // Received
    };

    virtual ~AdNetwork() = default;
    // Everything below is called only when this says yes.
    virtual bool supported() const = 0;
    virtual void init(const std::string& bannerUnit) = 0;
    virtual void showBanner(BannerKind kind, HAlign h, VAlign v) = 0;
    virtual void destroyBanner() = 0;
    // Returns false, and does nothing, when the request is refused at once (a full-screen
    // advert is still loading or showing).
    virtual bool loadFullScreen(const std::string& unit, bool showWhenLoaded) = 0;
    virtual bool fullScreenReady() const = 0;
    virtual void showFullScreen() = 0;
    virtual void onEvent(std::function<void(const Event&)> handler) = 0;
};

// Full-screen video adverts, requested by zone.
class VideoAdNetwork {
public:
    struct Advert {
        std::string id;
        std::string zone;
    };
    struct Event {
        enum class Kind {
            Clicked,
            Closed,
            Expiring,
            InAppPurchase,
            LeftApp,
            Opened,
            RequestFilled,
            RequestNotFilled
        };
        Kind kind = Kind::RequestFilled;
        std::optional<Advert> advert;  // the advert the event is about, when there is one
        std::string zone;              // otherwise the zone it is about
    };

    virtual ~VideoAdNetwork() = default;
    virtual bool supported() const = 0;
    virtual void configure(const std::string& appId, const std::string& zoneId) = 0;
    virtual void request(const std::string& zoneId) = 0;
    virtual void show(const Advert& advert) = 0;
    virtual void onEvent(std::function<void(const Event&)> handler) = 0;
};

// Asks the player, now and then, to rate the game; opens the store's rating page on demand.
class RatingService {
public:
    // In the order the service takes them. The three numbers are the service's own rules for
    // when to ask (see the implementation).
    struct Prompt {
        std::string storeId, title, message, rateButton, laterButton, neverButton;
        int first = 0, second = 0, third = 0;
    };
    enum class Event { Rated, Later, Never, NotShownOffline, Shown };

    virtual ~RatingService() = default;
    virtual bool supported() const = 0;
    virtual void create(const Prompt& prompt) = 0;
    // The app was launched or brought up by the system: the service may ask now.
    virtual void launched() = 0;
    virtual void openRatingPage() = 0;
    virtual void onEvent(std::function<void(Event)> handler) = 0;
};

// Where a rating prompt's text ("title", "rateButton") stands among the translators' texts.
inline std::string promptContext(const char* field) {
    return std::string("settings rating.") + field;
}

}  // namespace engine
