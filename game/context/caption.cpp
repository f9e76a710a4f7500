#include "game/context/caption.hpp"

#include "engine/behaviour.hpp"
#include "engine/stage.hpp"
#include "game/context/context.hpp"
#include "game/context/sound.hpp"

namespace game {

namespace {

constexpr engine::TimeMs kCaptionShown = 1600;

// Each caption shown counts one up; a hide meant for an older caption leaves a newer one.
unsigned captionsShown = 0;
// How the caption on show was made, when it was composed from the game's texts.
std::function<std::string()> composed;

}  // namespace

void showCaption(const std::string& text, bool refused) {
    composed = nullptr;
    if (refused) play(Cue::Refused);
    engine::Clip* c = context().hud("caption");
    engine::TextField* t = c ? c->text("caption_txt") : nullptr;
    if (!t || !context().main) return;
    t->setText(text);
    c->setMouseEnabled(false);  // taps go through to what lies under it
    c->setMouseChildren(false);
    c->setVisible(true);
    const unsigned shown = ++captionsShown;
    context().main->after(kCaptionShown, [shown] {
        if (shown != captionsShown) return;
        if (engine::Clip* clip = context().hud("caption")) clip->setVisible(false);
    });
}

void showCaption(Caption c) {
    showComposedCaption([c] { return captionText(c); });
}

void showComposedCaption(std::function<std::string()> compose, bool refused) {
    showCaption(compose(), refused);
    composed = std::move(compose);
}

void showNameCaption(const std::string& key, bool refused) {
    showComposedCaption(
        [key] {
            const std::string name = nameIn(key);
            return name.empty() ? captionText(Caption::NotHere) : capitalised(name);
        },
        refused);
}

void recomposeCaption() {
    engine::Clip* c = context().hud("caption");
    engine::TextField* t = c && c->visible() ? c->text("caption_txt") : nullptr;
    if (t && composed) t->setText(composed());
}

std::string shownCaption() {
    const engine::Clip* c = context().hud("caption");
    const engine::TextField* t = c && c->visible() ? c->text("caption_txt") : nullptr;
    return t ? t->text() : "";
}

}  // namespace game
