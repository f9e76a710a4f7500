// Pressing an item in the bar: it opens the inspection panel, or starts a drag of the flying
// copy that the use rules resolve when the pointer is let go.
#include "game/context/context.hpp"
#include "game/context/sound.hpp"
#include "game/inventory/bar.hpp"
#include "game/inventory/inspect.hpp"
#include "game/state/my_var.hpp"

#include "engine/stage.hpp"

namespace game {

using engine::PointerEvent;

namespace {

constexpr double kPanelX = 440, kPanelY = 230;
constexpr double kPanelParkX = 1500;
constexpr double kCopyAsideX = 900, kCopyAsideY = 0;

// The pointer is not tested, so context().main must be set before an item can be pressed.
engine::Behaviour& main() {
    return *context().main;
}

}  // namespace

// Answers a press in one of two ways. The pressed item, the press point and the flying copy are
// prepared first for both; then the panel opens and the press is over, or a drag starts and
// holdingItem stays true.
void Bar::press(engine::DisplayObject& item) {
    play(Cue::Button);
    // A press during a drag still makes its sound but must not replace the pressed item or the
    // press point, which the return flight needs.
    if (holdingItem) return;
    holdingItem = true;
    const std::string& name = item.name();
    // The id follows the two-letter prefix of the clip's name: "md12" gives 12. A name of two
    // characters or fewer gives 0.
    pressedItem = name.size() > 2 ? std::atoi(name.c_str() + 2) : 0;
    pressedBarClip = item.shared_from_this();
    pressX = main().stage().pointer().x;
    pressY = main().stage().pointer().y;
    auto* copy = flyingCopy();
    if (copy) {
        copy->setAlpha(1);
        copy->setVar("id", item.var("id"));
        copy->gotoAndStop(item.var("id").asInt(pressedItem));
    }
    auto* p = panel();
    // A missing panel gives 0 and so a drag. The panel's frame is read before gotoAndStop changes
    // it, since the answer depends on the view open now.
    if (const int f = p ? inspectFrame(pressedItem, p->currentFrame(), MyVar::state) : 0) {
        inspecting = true;
        item.setVisible(true);
        p->setPosition(kPanelX, kPanelY);
        if (copy) copy->setPosition(kCopyAsideX, kCopyAsideY);
        p->gotoAndStop(f);
        // No release handler is added on this path, so the hold must be dropped here or later
        // presses would be ignored.
        holdingItem = false;
        return;
    }
    if (pressedItem == 9) {
        if (MyVar::roundPiecesInHand >= 1) {
            roundPieceToHand();
            // The count is read after roundPieceToHand has run, so the clip stays in its slot only
            // while pieces are left in it.
            item.setVisible(MyVar::roundPiecesInHand > 0);
        }
    } else {
        item.setVisible(false);
    }
    main().stage().setSystemPointerHidden(true);
    context().lockInput();
    if (copy) main().stage().startDrag(*copy);
    // The drop function is looked up at release, not at press, so the one set at that moment runs;
    // an empty one does nothing.
    main().stage().addReleaseHandler(kDropOnRelease, [](const engine::PointerInfo&) {
        if (const auto& drop = context().drop) drop();
    });
}

void Bar::closePanel() {
    auto* p = panel();
    if (!p) return;
    // The frame must be tested before the panel returns to frame 1. Frame 7 is the view shared by
    // items 9 and 47, where the holder may have received a piece.
    if (p->currentFrame() == 7) takeHolderOnceFilled();
    inspecting = false;
    p->setPosition(kPanelParkX, kPanelY);
    // Frame 1 is what inspectFrame takes as closed, so the next press can open a view again.
    p->gotoAndStop(1);
}

InspectionPanel::InspectionPanel(engine::Clip& c) : Behaviour(c) {
    // Every view rests; each open view arms its close button (the closed frame 1 has none).
    for (int f = 1; f <= c.totalFrames(); ++f)
        frame(f, [this, f] {
            clip().stop();
            if (f == 1) return;
            // A view without a close button simply rests.
            if (auto* btn = clip().child("btn")) {
                btn->setButtonMode(true);
                btn->addHandler(PointerEvent::Press, "closePanel", [](auto&) {
                    if (Bar* bar = context().bar) bar->closePanel();
                });
            }
        });
}

}  // namespace game
