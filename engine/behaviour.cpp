/*
 * Ties the callbacks of a clip's code to that code's life: delayed calls are wrapped by guarded(),
 * which tests the shared alive_ flag, and the frame handler is taken off the stage in the
 * destructor.
 */
#include "engine/behaviour.hpp"

#include "engine/stage.hpp"

#include <cstdint>
#include <string>

namespace engine {

Behaviour::Behaviour(Clip& clip) : clip_(clip), alive_(std::make_shared<bool>(true)) {}

Behaviour::~Behaviour() {
    *alive_ = false;
    if (!frameKey_.empty()) stage().removeFrameHandler(frameKey_);
}

void Behaviour::everyFrame(std::function<void()> fn) {
    // The key is made once and kept, so a later call registers under the same key, the one the
    // destructor removes.
    if (frameKey_.empty()) {
        // Unique while this behaviour lives, as no two live behaviours share an address.
        frameKey_ = "behaviour@" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    }
    stage().addFrameHandler(frameKey_, std::move(fn));
}

Stage& Behaviour::stage() const {
    return clip_.stage();
}

Scheduler& Behaviour::scheduler() const {
    return clip_.stage().scheduler();
}

std::function<void()> Behaviour::guarded(std::function<void()> fn) const {
    std::weak_ptr<bool> alive = alive_;
    return [alive, fn = std::move(fn)] {
        auto a = alive.lock();
        if (a && *a) fn();
    };
}

Scheduler::Handle Behaviour::after(TimeMs ms, std::function<void()> fn) {
    return scheduler().setTimeout(ms, guarded(std::move(fn)));
}

}  // namespace engine
