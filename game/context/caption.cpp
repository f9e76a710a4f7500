#include "game/context/caption.hpp"

#include "engine/behaviour.hpp"
#include "engine/stage.hpp"
#include "game/context/context.hpp"
#include "game/context/sound.hpp"

namespace game {

namespace {

constexpr engine::TimeMs kCaptionShown = 1600;

engine::Scheduler::Handle& hideCaption() {
    static engine::Scheduler::Handle h = 0;
    return h;
}

}  // namespace

void showCaption(const std::string& text, bool refused) {
    if (refused) play(Cue::Refused);
    engine::Clip* c = context().hud("caption");
    engine::TextField* t = c ? c->text("caption_txt") : nullptr;
    if (!t || !context().main) return;
    t->setText(text);
    c->setMouseEnabled(false);  // taps go through to what lies under it
    c->setMouseChildren(false);
    c->setVisible(true);
    auto& scheduler = context().main->scheduler();
    if (hideCaption()) scheduler.cancel(hideCaption());
    hideCaption() = context().main->after(kCaptionShown, [] {
        hideCaption() = 0;
        if (engine::Clip* shown = context().hud("caption")) shown->setVisible(false);
    });
}

void showCaption(Caption c) {
    showCaption(captionText(c));
}

std::string shownCaption() {
    const engine::Clip* c = context().hud("caption");
    const engine::TextField* t = c && c->visible() ? c->text("caption_txt") : nullptr;
    return t ? t->text() : "";
}

}  // namespace game
