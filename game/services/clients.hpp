#pragma once
// The advert and rating clients the game was installed with, or null where the device has none
// or the client says it is not supported: every operation then does nothing.
#include "engine/behaviour.hpp"
#include "game/context/platform.hpp"

#include <memory>

namespace game {

inline engine::AdNetwork* adClient() {
    auto* c = platform().ads;
    return c && c->supported() ? c : nullptr;
}
inline engine::VideoAdNetwork* videoClient() {
    auto* c = platform().videoAds;
    return c && c->supported() ? c : nullptr;
}
inline engine::RatingService* ratingClient() {
    auto* c = platform().rating;
    return c && c->supported() ? c : nullptr;
}

// Hands a client's events to `handler`. The clients outlive the main clip: an event that comes
// after its owner has gone is dropped.
template <class Event, class Client, class Handler>
void subscribe(const engine::Behaviour& owner, Client& client, Handler handler) {
    auto event = std::make_shared<Event>();
    auto run = owner.guarded([event, handler] { handler(*event); });
    client.onEvent([event, run](const Event& e) {
        *event = e;
        run();
    });
}

}  // namespace game
