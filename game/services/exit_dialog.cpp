/*
 * Shows, hides and serves the exit dialog and the quit control, two HUD clips that appear and go
 * together. exitKey flips both by the dialog's present visibility, while the "no" button can only
 * hide them. On its first frame the dialog copies the sibling games from the settings and wires
 * its buttons; a press on a game button goes through Rating to the store page. Quitting itself is
 * left to the callback kept in the context.
 */
#include "game/services/exit_dialog.hpp"

#include "engine/stage.hpp"
#include "game/context/context.hpp"
#include "game/context/platform.hpp"
#include "game/services/links.hpp"
#include "game/services/rating.hpp"

namespace game {

namespace {

using engine::PointerEvent;

// The order of the names matters when showing: the dialog is raised first and the quit control
// after it, so the quit control ends up on top. A clip that is missing is skipped and the other
// still follows.
void showExit(bool shown) {
    const Context& game = context();
    if (!game.main) return;
    for (const char* name : {kExitDialog, kQuitControl}) {
        auto* c = game.hud(name);
        if (!c) continue;
        c->setVisible(shown);
        if (shown) game.main->clip().raiseToTop(c);
    }
}

}  // namespace

void exitKey() {
    auto* d = context().hud(kExitDialog);
    if (d) showExit(!d->visible());
}

ExitDialog::ExitDialog(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        const auto& s = settings();
        // The empty first entry lets button n read siblingGames[n] directly: button 1 opens
        // siblings[0].
        siblingGames = {"", s.siblings[0], s.siblings[1], s.siblings[2], s.siblings[3]};
        if (auto* rate = clip().child("rateBtn")) {
            // This button has a second Press handler, added by init() under another key, which
            // gives the press feedback.
            rate->addHandler(PointerEvent::Press, "openRatingPage", [](const engine::PointerInfo&) {
                if (Rating* r = context().rating) r->openRatingPage();
            });
        }
        init();
        // How the dialog goes away again is ours: its "no" hides it.
        if (auto* no = clip().child("no"))
            no->addHandler(PointerEvent::Click, "hide",
                           [](const engine::PointerInfo&) { showExit(false); });
    });
}

void ExitDialog::init() {
    auto wire = [this](engine::DisplayObject* b, const char* key,
                       void (ExitDialog::*fn)(engine::DisplayObject&)) {
        if (!b) return;
        b->setButtonMode(true);
        b->addHandler(PointerEvent::Press, key,
                      [this, fn, b](const engine::PointerInfo&) { (this->*fn)(*b); });
    };
    for (int n = 1; n <= 4; ++n) {
        auto* b = clip().child("b" + std::to_string(n));
        if (!b) continue;
        keepRestingScale(*b);
        if (auto* bc = b->asClip()) bc->setMouseChildren(false);
        b->setVar("aa", n);
        wire(b, "openSiblingGame", &ExitDialog::openSiblingGame);
    }
    for (const char* name : {"yes", "rateBtn", "no"})
        if (auto* b = clip().child(name)) keepRestingScale(*b);
    wire(clip().child("yes"), "pressYes", &ExitDialog::pressYes);
    wire(clip().child("no"), "pressNo", &ExitDialog::pressNo);
    wire(clip().child("rateBtn"), "pressYes", &ExitDialog::pressYes);
}

// Must run before the first press: during a tween the live scale is a passing value, and returning
// to that would leave the button smaller after quick presses.
void ExitDialog::keepRestingScale(engine::DisplayObject& b) {
    b.setVar("scalevx", b.scaleX());
    b.setVar("scalevy", b.scaleY());
}

// The shrink is subtracted, not multiplied: a button resting at 1 drops to 0.7 at once, one
// resting at 0.5 to 0.2, and each is tweened back to its resting scale.
void ExitDialog::feedback(engine::DisplayObject& b) {
    double sx = b.var("scalevx").asNumber(1), sy = b.var("scalevy").asNumber(1);
    b.setScaleX(sx - kPressShrink);
    b.setScaleY(sy - kPressShrink);
    // A new tween of the same button takes over from one still running: a quick second press
    // starts again from the shrunk size.
    scheduler().tween(b.shared_from_this(), kPressSeconds, {.scaleX = sx, .scaleY = sy},
                      engine::Ease::BackOut);
}

void ExitDialog::pressYes(engine::DisplayObject& b) {
    feedback(b);
}

void ExitDialog::pressNo(engine::DisplayObject& b) {
    feedback(b);
}

void ExitDialog::openSiblingGame(engine::DisplayObject& b) {
    feedback(b);
    int n = b.var("aa").asInt(0);
    Rating* r = context().rating;
    // The feedback has already run, so a button without a valid number or without a Rating still
    // answers the press but opens nothing.
    if (n < 1 || n > 4 || !r) return;
    r->openPage(detailsPage(settings(), siblingGames[static_cast<std::size_t>(n)]));
}

QuitControl::QuitControl(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        auto* dm = clip().child("dm");
        if (!dm) return;
        dm->setVisible(true);
        dm->setButtonMode(true);
        dm->addHandler(PointerEvent::Click, "saveAndQuit",
                       [this](const engine::PointerInfo&) { saveAndQuit(); });
    });
}

void QuitControl::saveAndQuit() {
    if (const auto& leave = context().saveAndQuit) leave();
}

}  // namespace game
