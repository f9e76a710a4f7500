#include "game/input/hint_mark.hpp"

#include "game/context/context.hpp"
#include "game/input/reach.hpp"
#include "game/rooms/room_table.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"

#include <algorithm>
#include <memory>

namespace game {

namespace {

constexpr const char* kLayer = "hintmark";
// The marker's own size (the hot-spot marks' art), and how far it grows on a pulse.
constexpr double kMarkerSize = 40;
constexpr double kPulseGrowth = 1.3;

// The mark under way: its layer, what it stands over, where that stood, and the watch on it
// (kept on the clock of the stage that holds the layer: while the layer lives, so does that).
struct Shown {
    std::weak_ptr<engine::DisplayObject> layer;
    std::weak_ptr<engine::DisplayObject> over;
    engine::Rect bounds;
    engine::Scheduler* clock = nullptr;
    engine::Scheduler::Handle watch = 0, end = 0;
};
Shown shown;

bool same(const engine::Rect& a, const engine::Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool reachable(const engine::Stage& stage, const engine::DisplayObject* o) {
    if (!o || !o->shown()) return false;
    const engine::Rect r = o->stageBounds();
    return !r.empty() && reachablePoint(stage, *o, r).has_value();
}

void stopWatching() {
    if (!shown.layer.expired() && shown.clock) {
        shown.clock->cancel(shown.watch);
        shown.clock->cancel(shown.end);
    }
    shown = {};
}

void pulse(const std::weak_ptr<engine::DisplayObject>& marker, double scale, int left) {
    auto m = marker.lock();
    if (!m || left <= 0 || !context().main) return;
    constexpr double half = static_cast<double>(kHintMarkShown) / 1000 / kHintMarkPulses / 2;
    auto& s = context().main->scheduler();
    s.tween(m, half, {.scaleX = scale * kPulseGrowth, .scaleY = scale * kPulseGrowth},
            engine::Ease::SineIn, [marker, scale, left] {
                auto again = marker.lock();
                if (!again || !context().main) return;
                context().main->scheduler().tween(
                    again, half, {.scaleX = scale, .scaleY = scale}, engine::Ease::QuadOut,
                    [marker, scale, left] { pulse(marker, scale, left - 1); });
            });
}

}  // namespace

HintMarkAt hintMarkAt(const engine::Stage& stage, const HintThing& thing) {
    const Context& game = context();
    if (!game.main || game.inputLocked()) return {};
    const RoomRow* here = roomByFrame(game.main->clip().currentFrame());
    const RoomRow* there = roomByLabel(thing.room);
    if (!here || !there) return {};
    engine::Clip* wrapper = game.hud(here->wrapper);
    engine::Clip* room = wrapper ? wrapper->clip("dor") : nullptr;
    if (!room) return {};
    auto way = [&](engine::DisplayObject* o) {
        return reachable(stage, o) ? HintMarkAt{o, true} : HintMarkAt{};
    };
    const int open = MyVar::openSpot;
    // Elsewhere, or in another close-up of this room: the way out first.
    if (here != there || (open && open != thing.spot)) {
        if (open) return way(wrapper->child("Down_btn"));
        const int apart = roomPlace(there->label) - roomPlace(here->label);
        return way(game.hud(apart > 0 ? "Right_btn" : "Left_btn"));
    }
    engine::DisplayObject* over = nullptr;
    if (thing.spot && !open)
        over = room->child("m" + std::to_string(thing.spot));  // the way into its close-up
    else if (engine::Clip* base = thing.spot ? room->clip("m" + std::to_string(thing.spot)) : room)
        over = base->find(thing.path);
    // A drop area is not tapped: it counts while it shows.
    if (over && over->name() == "hit" && over->shown() && !over->stageBounds().empty())
        return {over, false};
    return reachable(stage, over) ? HintMarkAt{over, false} : HintMarkAt{};
}

void showHintMark(engine::Stage& stage, const HintThing& thing) {
    hideHintMark(stage);
    const engine::ClipClass* cls = stage.library().find("HotspotMarker");
    const HintMarkAt at = hintMarkAt(stage, thing);
    if (!cls || !at.over || !context().main) return;
    auto layer = engine::Clip::createGroup(stage, kLayer);
    // The mark only shows: presses go to what it stands over.
    layer->setMouseEnabled(false);
    layer->setMouseChildren(false);
    auto marker = engine::Clip::create(stage, *cls, "mark");
    const engine::Rect r = at.over->stageBounds();
    marker->setPosition(r.centre().x, r.centre().y);
    marker->gotoAndStop(at.way ? 2 : 1);
    // A ring around the thing: as large as its short side, within reason.
    const double scale = at.way ? 1 : std::clamp(std::min(r.w, r.h) / kMarkerSize, 1.0, 3.0);
    marker->setScaleX(scale);
    marker->setScaleY(scale);
    layer->addChild(marker);
    stage.root().addChild(layer);
    pulse(marker->weak_from_this(), scale, kHintMarkPulses);

    engine::Behaviour& main = *context().main;
    engine::Stage* st = &stage;
    auto hide = main.guarded([st] { hideHintMark(*st); });
    shown = {layer, at.over->weak_from_this(), r, &main.scheduler(), 0, 0};
    // What it stands over moved, went or was covered: the mark goes too.
    shown.watch = main.scheduler().setInterval(1000 / 30, [hide] {
        auto o = shown.over.lock();
        if (!o || !o->shown() || !same(o->stageBounds(), shown.bounds) || context().inputLocked())
            hide();
    });
    shown.end = main.after(kHintMarkShown, hide);
}

void hideHintMark(engine::Stage& stage) {
    // The layer is held, not looked up by name: no mark, no lookup.
    auto layer = shown.layer.lock();
    stopWatching();
    if (layer && layer->parent() == &stage.root()) stage.root().removeChild(layer.get());
}

const engine::Clip* hintMark(const engine::Stage& stage) {
    auto layer = shown.layer.lock();
    return layer && layer->parent() == &stage.root() ? layer->asClip() : nullptr;
}

}  // namespace game
