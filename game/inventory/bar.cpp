#include "game/inventory/bar.hpp"
#include "game/context/context.hpp"

#include "engine/stage.hpp"
#include "game/context/sound.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"

namespace game {

using engine::PointerEvent;

namespace {

constexpr double kPickupY = 74.2;
constexpr double kFlightCentreX = 450, kFlightCentreY = 217;
constexpr double kBarX = 40, kBarY = 110;
constexpr double kParkX = -500;

Ads* ads() {
    return Ads::current();
}

// Marks d1..d3 shown exactly for the round pieces placed in the holder.
void showHolderMarks(engine::Clip& holder) {
    const bool* placed[] = {&MyVar::roundPieceInFirstHollow, &MyVar::roundPieceInSecondHollow,
                            &MyVar::roundPieceInThirdHollow};
    for (int k = 0; k < 3; ++k)
        if (auto* d = holder.child("d" + std::to_string(k + 1))) d->setVisible(*placed[k]);
}

}  // namespace

engine::Clip* Ads::itemClip(int id) const {
    auto* o = clip().find("pannals.content.md" + std::to_string(id));
    return o ? o->asClip() : nullptr;
}

engine::Clip* Ads::slotMarker(int slot) const {
    auto* o = clip().find("pannals.content.nn" + std::to_string(slot));
    return o ? o->asClip() : nullptr;
}

void Ads::takeIntoBar(int id) {
    play(Cue::Button);
    barItems.insert(barItems.begin(), id);
    if (auto* md = itemClip(id)) {
        md->setY(kPickupY);
        md->setAlpha(1);
        md->setVisible(true);
    }
    auto* copy = hud("called");
    if (copy) {
        copy->setAlpha(1);
        copy->gotoAndStop(id);
        engine::Point p = stage().pointer();
        if (auto* parent = copy->parent()) p = parent->stageToLocal(p);
        copy->setPosition(p.x, p.y);
    }
    context().lockInput();
    // The whole record, not the bar alone: a game killed after this write continues with the
    // item held and no longer offered.
    writeRecordNow();
    if (!copy) {
        context().unlockInput();
        layOutBar();
        return;
    }
    auto target = copy->shared_from_this();
    auto& s = scheduler();
    s.tween(target, 0.5, {.x = kFlightCentreX, .y = kFlightCentreY, .scaleX = 4, .scaleY = 4},
            engine::Ease::Default, guarded([this, target, &s] {
                s.tween(target, 0.3, {.scaleX = 1, .scaleY = 1}, engine::Ease::Default,
                        guarded([this, target, &s] {
                            s.tween(target, 0.3, {.x = kBarX, .y = kBarY}, engine::Ease::SineIn,
                                    guarded([this, target] {
                                        target->setX(kParkX);
                                        play(Cue::PickUp);
                                        context().unlockInput();
                                        layOutBar();
                                    }));
                        }));
            }));
}

void Ads::layOutBar() {
    for (std::size_t k = 0; k < barItems.size(); ++k) {
        auto* md = itemClip(barItems[k]);
        auto* nn = slotMarker(static_cast<int>(k));
        if (!md || !nn) continue;
        md->setX(nn->x());
        nn->gotoAndStop(1);
        scheduler().tween(md->shared_from_this(), 0.3, {.y = nn->y()});
    }
    if (auto* bar = hud("pannals"))
        if (auto* b = bar->behaviourAs<InventoryBar>()) b->showArrows();
}

void Ads::armBarItems() {
    for (int id = 1; id <= itemCount; ++id) {
        auto* md = itemClip(id);
        if (!md) continue;
        md->setTabEnabled(false);
        md->setVar("id", id);
        md->addHandler(PointerEvent::Press, "pannalscontentclicks",
                       [this](const engine::PointerInfo& e) { pressBarItem(*e.currentTarget); });
    }
    // The panel's close button exists only on its open frames: the panel arms it there.
}

void Ads::showRoundCount() {
    if (auto* md9 = itemClip(9))
        if (auto* t = md9->text("gtxt")) t->setText(std::to_string(MyVar::roundPiecesInHand));
}

void Ads::takeHolderOnceFilled() {
    if ((MyVar::roundPieceInFirstHollow || MyVar::roundPieceInSecondHollow ||
         MyVar::roundPieceInThirdHollow) &&
        MyVar::holderTaken == 0) {
        MyVar::holderTaken = 1;
        takeIntoBar(47);
    }
    if (MyVar::holderTaken == 1)
        if (auto* md47 = itemClip(47)) showHolderMarks(*md47);
}

// ---------------------------------------------------------------- the bar

InventoryBar::InventoryBar(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        arm();
    });
}

engine::Clip* InventoryBar::content() const {
    return clip().clip("content");
}

void InventoryBar::showArrows() {
    auto* sheet = content();
    auto* down = clip().child("Down_Arr");
    if (!sheet || !down) return;
    const bool more = ads() && ads()->barItems.size() > static_cast<std::size_t>(kBarPageSize);
    const bool wouldScroll = sheet->y() < 0;
    down->setVisible(more || wouldScroll);
    down->setAlpha(wouldScroll ? 1 : kDimmed);
}

void InventoryBar::arm() {
    auto* sheet = content();
    if (!sheet) return;
    showArrows();
    if (sheet->y() > kUpLimit)
        if (auto* up = clip().child("Up_Arr")) {
            up->setButtonMode(true);
            up->setTabEnabled(false);
            up->addHandler(PointerEvent::Press, "scrollUp", [this](auto&) { scrollUp(); });
        }
    if (sheet->y() <= 0)
        if (auto* down = clip().child("Down_Arr")) {
            down->setButtonMode(true);
            down->setTabEnabled(false);
            down->addHandler(PointerEvent::Click, "scrollDown", [this](auto&) { scrollDown(); });
        }
}

void InventoryBar::scrollUp() {
    auto* sheet = content();
    if (sheet && sheet->y() > kUpLimit) scrollBy(-kBarPageHeight);
}

void InventoryBar::scrollDown() {
    auto* sheet = content();
    if (sheet && sheet->y() < 0) scrollBy(kBarPageHeight);
}

void InventoryBar::scrollBy(double dy) {
    auto* sheet = content();
    if (ads()) context().lockInput();
    scheduler().tween(sheet->shared_from_this(), 0.5, {.y = sheet->y() + dy}, engine::Ease::Default,
                      guarded([this] {
                          if (ads()) context().unlockInput();
                          arm();
                      }));
}

FlyingCopy::FlyingCopy(engine::Clip& c) : Behaviour(c) {
    // The copy never takes the pointer: after an item's last use it stays where it was dropped,
    // fully transparent, and must not swallow the presses meant for what lies under it.
    c.setMouseEnabled(false);
    c.setMouseChildren(false);
    frame(1, [this] { clip().stop(); });
    frame(47, [this] { showHolderMarks(clip()); });
}

}  // namespace game
