#pragma once
#include "engine/behaviour.hpp"

namespace game {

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
