/*
 * Finds what a tap can reach by walking the display tree and putting a grid of points inside each
 * pressable object to the stage's own hit test. Nothing is kept between calls, so each answer
 * holds only for the tree as it stands.
 */
#include "game/input/reach.hpp"

#include "engine/display.hpp"

namespace game {

namespace {

bool within(const engine::DisplayObject* o, const engine::DisplayObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

bool reachable(const engine::Stage& stage, const engine::DisplayObject& o, const engine::Rect& r) {
    return reachablePoint(stage, o, r).has_value();
}

// A hidden object ends the walk for its whole subtree. A child is visited even when its parent was
// not listed.
void gather(const engine::Stage& stage, const engine::DisplayObject& o, std::vector<Area>& out) {
    if (!o.visible()) return;
    if (o.hasHandlers(engine::PointerEvent::Press) || o.hasHandlers(engine::PointerEvent::Click)) {
        const engine::Rect r = o.stageBounds();
        if (!r.empty() && reachable(stage, o, r)) out.push_back({o.path(), r, false});
    }
    if (const engine::Clip* c = o.asClip())
        for (const auto& child : c->children()) gather(stage, *child, out);
}

}  // namespace

// A grid of points, since the centre of a large area may be under something else.
std::optional<engine::Point> reachablePoint(const engine::Stage& stage,
                                            const engine::DisplayObject& o, const engine::Rect& r) {
    constexpr int kSteps = 5;
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j) {
            // Points sit at cell centres: a width of 100 from x = 0 gives 10, 30, 50, 70 and 90.
            // The leftmost column with a hit wins.
            const double x = r.x + r.w * (i + 0.5) / kSteps, y = r.y + r.h * (j + 0.5) / kSteps;
            if (within(stage.hitTarget(x, y), &o)) return engine::Point{x, y};
        }
    return std::nullopt;
}

std::vector<Area> tappableAreas(const engine::Stage& stage) {
    std::vector<Area> out;
    if (stage.started()) gather(stage, stage.root(), out);
    return out;
}

}  // namespace game
