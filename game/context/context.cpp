/*
 * Holds the one context object and answers questions about the main clip's state by looking at its
 * children by name. Each answer is read from the clips at the moment of asking, so there is no
 * copy to keep in step; without a main clip nothing counts as locked, open or on a break.
 */
#include "game/context/context.hpp"

#include "engine/behaviour.hpp"

namespace game {

Context& context() {
    static Context c;
    return c;
}

void Context::lockInput() const {
    if (!main) return;
    main->clip().setMouseEnabled(false);
    main->clip().setMouseChildren(false);
}

void Context::unlockInput() const {
    if (!main) return;
    main->clip().setMouseEnabled(true);
    main->clip().setMouseChildren(true);
}

bool Context::inputLocked() const {
    return main && !main->clip().mouseEnabled() && !main->clip().mouseChildren();
}

engine::Clip* Context::hud(const std::string& name) const {
    return main ? main->clip().clip(name) : nullptr;
}

bool Context::adBreakOn() const {
    const engine::Clip* adBreak = hud("nMc");
    return adBreak && adBreak->currentLabel() == "adv";
}

bool Context::exitDialogOpen() const {
    const engine::Clip* dialog = hud(kExitDialog);
    return dialog && dialog->visible();
}

// The shown dialog with the highest child index wins, whatever its place in kDialogs: of two at
// indices 12 and 30, the one at 30 is returned.
const Dialog* Context::openDialog() const {
    if (!main) return nullptr;
    const Dialog* top = nullptr;
    int topIndex = -1;
    for (const Dialog& d : kDialogs) {
        const engine::Clip* c = hud(d.clip);
        if (!c || !c->shown()) continue;
        if (const int i = main->clip().childIndex(c); i > topIndex) top = &d, topIndex = i;
    }
    return top;
}

}  // namespace game
