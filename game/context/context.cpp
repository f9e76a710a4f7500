#include "game/context/context.hpp"

#include "engine/behaviour.hpp"

namespace game {

Context& context() {
    static Context c;
    return c;
}

engine::Clip* Context::hud(const std::string& name) const {
    return main ? main->clip().clip(name) : nullptr;
}

bool Context::adBreakOn() const {
    const engine::Clip* adBreak = hud("nMc");
    return adBreak && adBreak->currentLabel() == "adv";
}

}  // namespace game
