#include "game/context/caption.hpp"

#include "engine/behaviour.hpp"
#include "engine/stage.hpp"
#include "game/context/context.hpp"
#include "game/context/sound.hpp"
#include "game/context/wobble.hpp"

namespace game {

namespace {

constexpr engine::TimeMs kCaptionShown = 1600;
// Where the caption stands, clear of what can be tapped beneath it: on the title in the open sky
// right of the house (not over its buttons), under an open exit dialog below its Yes and No, and
// on every other screen where the art places it (clear of a close-up's back button).
constexpr double kTitleCaptionY = 250;
constexpr double kUnderExitDialogY = 424;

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
    // Where the art places it, read off the clip before the title first moved it.
    static const engine::Clip* placed = nullptr;
    static double artY = 0;
    if (placed != c) placed = c, artY = c->y();
    engine::Clip* root = c->parent();
    c->setY(context().exitDialogOpen()                   ? kUnderExitDialogY
            : root && root->currentLabel() == "playpage" ? kTitleCaptionY
                                                         : artY);
    c->setMouseEnabled(false);  // taps go through to what lies under it
    c->setMouseChildren(false);
    c->setVisible(true);
    // Over whatever was raised since (the exit dialog over the game).
    if (root) root->raiseToTop(c);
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

void refuse(engine::DisplayObject& tapped, Caption c) {
    showCaption(c);
    wobble(tapped);
}

std::string shownCaption() {
    const engine::Clip* c = context().hud("caption");
    const engine::TextField* t = c && c->visible() ? c->text("caption_txt") : nullptr;
    return t ? t->text() : "";
}

}  // namespace game
