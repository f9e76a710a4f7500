/*
 * Keeps the item bar in step with the list of held ids, whose order decides the slot each item
 * clip stands in. A pick-up goes to the front of the list, then one shared flying copy carries it
 * to the bar in a chain of tweens, and the layout that follows also refreshes the scroll arrows.
 * Input is locked for each flight and each scroll, and the last callback of the chain releases it.
 */
#include "game/inventory/bar.hpp"

#include "engine/stage.hpp"
#include "game/context/context.hpp"
#include "game/context/sound.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"

namespace game {

using engine::PointerEvent;

namespace {

constexpr double kPickupY = 74.2;
constexpr double kFlightCentreX = 450, kFlightCentreY = 217;
constexpr double kBarX = 40, kBarY = 110;
constexpr double kParkX = -500;

engine::Behaviour& main() {
    return *context().main;
}

// Marks d1..d3 shown exactly for the round pieces placed in the holder.
void showHolderMarks(engine::Clip& holder) {
    // The order matters: entry k drives the child d(k+1), so the second hollow's flag shows d2.
    const bool* placed[] = {&MyVar::roundPieceInFirstHollow, &MyVar::roundPieceInSecondHollow,
                            &MyVar::roundPieceInThirdHollow};
    for (int k = 0; k < 3; ++k)
        if (auto* d = holder.child("d" + std::to_string(k + 1))) d->setVisible(*placed[k]);
}

}  // namespace

engine::Clip* Bar::panel() const {
    return context().hud("panel");
}

engine::Clip* Bar::flyingCopy() const {
    return context().hud("called");
}

engine::Clip* Bar::itemClip(int id) const {
    auto* o = main().clip().find("pannals.content.md" + std::to_string(id));
    return o ? o->asClip() : nullptr;
}

engine::Clip* Bar::slotMarker(int slot) const {
    auto* o = main().clip().find("pannals.content.nn" + std::to_string(slot));
    return o ? o->asClip() : nullptr;
}

void Bar::takeIntoBar(int id) {
    play(Cue::Button);
    // At the front, so the newest item takes slot 0 and the others each move one slot on at the
    // next layOut. The id must not be held already, as two entries would share one clip.
    items.insert(items.begin(), id);
    if (auto* md = itemClip(id)) {
        // The height from which layOut slides the clip to its slot: it sets x at once and tweens
        // only y.
        md->setY(kPickupY);
        md->setAlpha(1);
        md->setVisible(true);
    }
    auto* copy = context().hud("called");
    if (copy) {
        copy->setAlpha(1);
        // The copy's frame number is the item's id.
        copy->gotoAndStop(id);
        engine::Point p = main().stage().pointer();
        // The pointer is in stage coordinates, but a position is set in those of the parent.
        if (auto* parent = copy->parent()) p = parent->stageToLocal(p);
        copy->setPosition(p.x, p.y);
    }
    context().lockInput();
    // The whole record, not the bar alone: a game killed after this write continues with the
    // item held and no longer offered.
    if (const auto& write = context().writeRecord) write();
    // With no copy there is no last tween to release the lock, so it is released here and the item
    // goes straight to its slot.
    if (!copy) {
        context().unlockInput();
        layOut();
        return;
    }
    auto target = copy->shared_from_this();
    auto& s = main().scheduler();
    // Three legs, each started by the end of the one before: 0.5 out to the centre while growing,
    // 0.3 shrinking in place, 0.3 to the bar. Input is thus locked for 1.1 in all, and the item
    // clips are laid out only once the copy is parked.
    s.tween(target, 0.5, {.x = kFlightCentreX, .y = kFlightCentreY, .scaleX = 4, .scaleY = 4},
            engine::Ease::Default, main().guarded([this, target, &s] {
                s.tween(target, 0.3, {.scaleX = 1, .scaleY = 1}, engine::Ease::Default,
                        main().guarded([this, target, &s] {
                            s.tween(target, 0.3, {.x = kBarX, .y = kBarY}, engine::Ease::SineIn,
                                    main().guarded([this, target] {
                                        target->setX(kParkX);
                                        play(Cue::PickUp);
                                        context().unlockInput();
                                        layOut();
                                    }));
                        }));
            }));
}

void Bar::layOut() {
    for (std::size_t k = 0; k < items.size(); ++k) {
        auto* md = itemClip(items[k]);
        // Slot markers count from 0, like the list. An entry with no clip or no marker is skipped
        // and stays where it is, without shifting the later ones.
        auto* nn = slotMarker(static_cast<int>(k));
        if (!md || !nn) continue;
        md->setX(nn->x());
        nn->gotoAndStop(1);
        main().scheduler().tween(md->shared_from_this(), 0.3, {.y = nn->y()});
    }
    // The down arrow depends on how many items are held, so it is refreshed with each layout.
    if (auto* bar = context().hud("pannals"))
        if (auto* b = bar->behaviourAs<InventoryBar>()) b->showArrows();
}

// Arms the clip of each id from 1 to itemCount, held or not, so a later pick-up needs no arming.
// The handlers keep a bare pointer to this Bar, which must outlive them.
void Bar::armItems() {
    for (int id = 1; id <= itemCount; ++id) {
        auto* md = itemClip(id);
        if (!md) continue;
        md->setTabEnabled(false);
        md->setVar("id", id);
        md->addHandler(PointerEvent::Press, "pressBarItem",
                       [this](const engine::PointerInfo& e) { press(*e.currentTarget); });
    }
    // The panel's close button exists only on its open frames: the panel arms it there.
}

void Bar::showRoundCount() {
    if (auto* md9 = itemClip(9))
        if (auto* t = md9->text("gtxt")) t->setText(std::to_string(MyVar::roundPiecesInHand));
}

// One piece in any of the three hollows is enough to take item 47. After that holderTaken bars a
// second take, and further calls only refresh the marks on the bar's clip.
void Bar::takeHolderOnceFilled() {
    if ((MyVar::roundPieceInFirstHollow || MyVar::roundPieceInSecondHollow ||
         MyVar::roundPieceInThirdHollow) &&
        MyVar::holderTaken == 0) {
        // Set before takeIntoBar, which writes the record.
        MyVar::holderTaken = 1;
        takeIntoBar(47);
    }
    if (MyVar::holderTaken == 1)
        if (auto* md47 = itemClip(47)) showHolderMarks(*md47);
}

// Without parkY the clip keeps its height. The items left close up: with 5, 9 and 12 held, taking
// out 9 moves 12 from slot 2 to slot 1.
void Bar::takeOut(int id, double parkX, std::optional<double> parkY) {
    if (auto* md = itemClip(id)) {
        md->setX(parkX);
        if (parkY) md->setY(*parkY);
    }
    items.erase(std::remove(items.begin(), items.end(), id), items.end());
    layOut();
}

// Nothing here stops the count at zero, so a piece must be in hand.
void Bar::roundPieceToHand() {
    MyVar::roundPiecesInHand -= 1;
    showRoundCount();
}

void Bar::roundPieceBack() {
    MyVar::roundPiecesInHand += 1;
    showRoundCount();
}

// Flies the copy as item 9 without touching the count or the list. The number shown on the bar is
// refreshed only when the flight ends, so a caller changes the count itself.
void Bar::flyRoundPieceCount() {
    context().lockInput();
    auto* copy = flyingCopy();
    if (!copy) {
        showRoundCount();
        context().unlockInput();
        return;
    }
    copy->setAlpha(1);
    engine::Point p = main().stage().pointer();
    if (auto* parent = copy->parent()) p = parent->stageToLocal(p);
    copy->setPosition(p.x, p.y);
    copy->gotoAndStop(9);
    auto target = copy->shared_from_this();
    main().scheduler().tween(target, 0.5, {.x = 470, .y = 230, .scaleX = 3, .scaleY = 3},
                             engine::Ease::Default,
                             main().guarded([this, target] { roundCountFlightOut(target); }));
}

void Bar::roundCountFlightOut(const std::shared_ptr<engine::DisplayObject>& target) {
    main().scheduler().tween(target, 0.2, {.scaleX = 1, .scaleY = 1}, engine::Ease::Default,
                             main().guarded([this, target] { roundCountFlightBack(target); }));
}

void Bar::roundCountFlightBack(const std::shared_ptr<engine::DisplayObject>& target) {
    target->setX(-500);
    showRoundCount();
    context().unlockInput();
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

// The sheet rests at y = 0 and goes negative as it scrolls. The down arrow is lit when there is
// something to scroll back to, dimmed at rest when more than a page is held, and hidden otherwise.
void InventoryBar::showArrows() {
    auto* sheet = content();
    auto* down = clip().child("Down_Arr");
    if (!sheet || !down) return;
    const Bar* held = context().bar;
    const bool more = held && held->items.size() > static_cast<std::size_t>(kBarPageSize);
    const bool wouldScroll = sheet->y() < 0;
    down->setVisible(more || wouldScroll);
    down->setAlpha(wouldScroll ? 1 : kDimmed);
}

// Runs on frame 1 and again after each scroll, as the sheet's position decides which arrow gets a
// handler. An arrow armed earlier is not disarmed here, so scrollUp and scrollDown test the limits
// again.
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

// Both callers have checked that the sheet exists. The target is worked out from the current y, so
// the lock keeps a second press from starting halfway and leaving the sheet between pages.
void InventoryBar::scrollBy(double dy) {
    auto* sheet = content();
    context().lockInput();
    scheduler().tween(sheet->shared_from_this(), 0.5, {.y = sheet->y() + dy}, engine::Ease::Default,
                      guarded([this] {
                          context().unlockInput();
                          arm();
                      }));
}

FlyingCopy::FlyingCopy(engine::Clip& c) : Behaviour(c) {
    // The copy never takes the pointer: after an item's last use it stays where it was dropped,
    // fully transparent, and must not swallow the presses meant for what lies under it.
    c.setMouseEnabled(false);
    c.setMouseChildren(false);
    frame(1, [this] { clip().stop(); });
    // Item 47 shows its placed pieces in flight too, as its clip in the bar does.
    frame(47, [this] { showHolderMarks(clip()); });
}

}  // namespace game
