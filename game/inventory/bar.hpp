#pragma once
// The bar: the items held, in the order the bar shows them, the pick-up's flight into it, a
// press on an item (the inspection panel, or the drag of the flying copy that the use rules
// resolve on release, context().drop) and the take-outs; with the bar's clips.
#include "engine/behaviour.hpp"
#include "game/state/numbers.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace game {

// The key of the release handler on the stage that tries the drop of a dragged item.
inline constexpr const char* kDropOnRelease = "dropHeldItem";

class Bar {
public:
    std::vector<int> items;      // first slot first
    int itemCount = kItemCount;  // the bar's clips md1 .. md<itemCount>
    bool holdingItem = false;    // a press on an item is being answered (a drag is under way)
    bool inspecting = false;     // the inspection panel shows an item
    int pressedItem = 0;         // the id of the item pressed last
    // The press point, to which a returned item flies back, and the pressed bar clip.
    double pressX = 0, pressY = 0;
    std::weak_ptr<engine::DisplayObject> pressedBarClip;

    // An item arrives as a pick-up: first in the bar, its flight from the pointer, the record
    // written at once (context().writeRecord).
    void takeIntoBar(int id);
    // Each held item's clip to its slot.
    void layOut();
    // Every item clip takes presses (once, when the HUD is set up).
    void armItems();
    void press(engine::DisplayObject& item);
    void closePanel();
    // Takes an item out of the bar for good: parks its bar clip and closes the gap.
    void takeOut(int id, double parkX = 1500, std::optional<double> parkY = 1500);
    // The round piece (item 9): its count on its bar clip, one piece taken into the hand or
    // given back, and the count's flight when a piece is gathered while item 9 is held.
    void showRoundCount();
    void roundPieceToHand();
    void roundPieceBack();
    void flyRoundPieceCount();
    // The holder (item 47) comes into the bar once a piece is in it.
    void takeHolderOnceFilled();

    // The inspection panel and the drag subject (always the flying copy `called`).
    engine::Clip* panel() const;
    engine::Clip* flyingCopy() const;
    engine::Clip* itemClip(int id) const;
    engine::Clip* slotMarker(int slot) const;

private:
    void roundCountFlightOut(const std::shared_ptr<engine::DisplayObject>& target);
    void roundCountFlightBack(const std::shared_ptr<engine::DisplayObject>& target);
};

// The bar `pannals`: a scrolling sheet of slots behind a window, with two scroll arrows.
class InventoryBar : public engine::Behaviour {
public:
    static constexpr double kUpLimit = -1300;  // Up acts only while the sheet is below this
    static constexpr double kDimmed = 0.4;     // alpha of an arrow that would not scroll
    explicit InventoryBar(engine::Clip& clip);
    void arm();
    // The down arrow shows while more items are held than the window shows, or while the
    // sheet is away from its rest; it looks dimmed (and still takes its click) when it would
    // not scroll.
    void showArrows();
    void scrollUp();
    void scrollDown();

private:
    // One scroll step: input locked while the sheet slides, the arrows armed again after.
    void scrollBy(double dy);
    engine::Clip* content() const;
};

// The flying copy `called`: frame N shows item N; on frame 47 it shows the holder's marks.
class FlyingCopy : public engine::Behaviour {
public:
    explicit FlyingCopy(engine::Clip& clip);
};

// The inspection panel `panel`: closed on frame 1, one view per inspectable item after.
class InspectionPanel : public engine::Behaviour {
public:
    explicit InspectionPanel(engine::Clip& clip);
};

}  // namespace game
