/*
 * Shakes a display object through a chain of short tweens and remembers where it stood, so that it
 * can be put back at any moment. wobble() enters the object in a shared list and starts step(),
 * which runs one tween per offset and calls itself from the tween's end. An object is shaking
 * exactly while a live entry for it is in that list.
 */
#include "game/context/wobble.hpp"

#include "engine/behaviour.hpp"
#include "engine/stage.hpp"
#include "game/context/context.hpp"
#include "game/state/numbers.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace game {

namespace {

// The offsets from home the shake passes through, in stage pixels, ending at home.
constexpr std::array<double, 4> kWobbleSteps = {kWobbleReach, -kWobbleReach, kWobbleReach / 2, 0};

struct Shake {
    std::weak_ptr<engine::DisplayObject> target;
    double homeX = 0;
    engine::Behaviour* main = nullptr;  // whose scheduler runs the tween
    engine::Scheduler::Handle tween = 0;
};

std::vector<Shake>& shakes() {
    static std::vector<Shake> list;
    return list;
}

// An entry whose object is gone locks to null and so matches nothing, even if a new object has
// taken the old address.
std::vector<Shake>::iterator find(const engine::DisplayObject& o) {
    auto& list = shakes();
    return std::find_if(list.begin(), list.end(), [&o](const Shake& s) {
        auto t = s.target.lock();
        return t.get() == &o;
    });
}

// The stored main pointer may outlive its clip, so it is used only while it is still the current
// one. The tween is cancelled before x is set, or it could move the object off home again.
void rest(Shake& s) {
    if (s.main && s.main == context().main) s.main->scheduler().cancel(s.tween);
    if (auto t = s.target.lock()) t->setX(s.homeX);
}

void step(std::weak_ptr<engine::DisplayObject> target, std::size_t k) {
    auto t = target.lock();
    auto at = t ? find(*t) : shakes().end();
    if (at == shakes().end()) return;
    if (k == kWobbleSteps.size() || !context().main || at->main != context().main) {
        rest(*at);
        shakes().erase(at);
        return;
    }
    // Each of the four offsets gets a quarter of kWobbleTime.
    constexpr double seconds = static_cast<double>(kWobbleTime) / 1000 / kWobbleSteps.size();
    at->tween =
        at->main->scheduler().tween(t, seconds, {.x = at->homeX + kWobbleSteps[k]},
                                    engine::Ease::Linear, [target, k] { step(target, k + 1); });
}

}  // namespace

void wobble(engine::DisplayObject& o) {
    // Starting again in mid-shake would record the shifted x as home and leave the object out of
    // place.
    if (!context().main || find(o) != shakes().end()) return;
    // Shakes of an earlier game whose things are gone are dropped.
    std::erase_if(shakes(), [](const Shake& s) { return s.target.expired(); });
    shakes().push_back({o.weak_from_this(), o.x(), context().main, 0});
    step(o.weak_from_this(), 0);
}

void settleWobbles() {
    for (Shake& s : shakes()) rest(s);
    shakes().clear();
}

bool wobbling(const engine::DisplayObject& o) {
    return find(o) != shakes().end();
}

}  // namespace game
