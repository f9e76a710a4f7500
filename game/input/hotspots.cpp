#include "game/input/hotspots.hpp"

#include "game/clock/clock.hpp"
#include "game/context/context.hpp"
#include "game/context/platform.hpp"
#include "game/input/reach.hpp"
#include "game/inventory/bar.hpp"
#include "game/rooms/room_table.hpp"
#include "game/uses/use_rules.hpp"

#include <algorithm>

namespace game {

namespace {

constexpr const char* kLayer = "hotspots";
constexpr const char* kSettingKey = "hotspots";

bool revealKey(const std::string& key) {
    return key == "Space" || key == "space" || key == "TwoFingers";
}

// The room's own things: spots, what lies in them, the close-up's back button, the panel's
// contents and the room arrows; not the HUD's controls or the bar.
bool roomThing(const std::string& path) {
    return path.rfind("dor", 0) == 0 || path.rfind("panel.", 0) == 0 || path == "Right_btn" ||
           path == "Left_btn" || path == "Up_btn";
}

bool wayOut(const std::string& path, const RoomRow* room) {
    if (path.size() > 9 && path.compare(path.size() - 9, 9, ".Down_btn") == 0) return true;
    if (!room) return false;
    return (path == "Right_btn" && room->toRight) || (path == "Left_btn" && room->toLeft) ||
           (path == "Up_btn" && room->toUp);
}

void hide(engine::Stage& stage) {
    if (auto* layer = stage.root().child(kLayer)) stage.root().removeChild(layer);
}

void show(engine::Stage& stage) {
    hide(stage);
    const engine::ClipClass* cls = stage.library().find("HotspotMarker");
    if (!cls || !hotspotsEnabled()) return;
    auto marks = hotspotMarks(stage);
    if (marks.empty()) return;
    auto layer = engine::Clip::createGroup(stage, kLayer);
    // The markers only show: presses go to what they stand over.
    layer->setMouseEnabled(false);
    layer->setMouseChildren(false);
    for (const HotspotMark& m : marks) {
        auto marker = engine::Clip::create(stage, *cls, "mark");
        marker->setPosition(m.at.x, m.at.y);
        marker->gotoAndStop(static_cast<int>(m.kind));
        layer->addChild(marker);
    }
    stage.root().addChild(layer);
}

}  // namespace

bool hotspotsEnabled() {
    return playerFlag(kSettingKey, true);
}

std::vector<HotspotMark> hotspotMarks(const engine::Stage& stage) {
    std::vector<HotspotMark> out;
    const Context& game = context();
    const Clock* clock = game.clock;
    if (!game.main || !game.bar || !clock || !clock->inPlay || clock->gameOver ||
        game.inputLocked())
        return out;
    const std::vector<int>& held = game.bar->items;
    const RoomRow* room = roomByFrame(game.main->clip().currentFrame());
    for (const auto& area : tappableAreas(stage)) {
        if (!roomThing(area.path)) continue;
        auto kind = wayOut(area.path, room) ? HotspotMark::Kind::WayOut : HotspotMark::Kind::Tap;
        // An arrow that leads nowhere takes the press and does nothing: not worth a mark.
        if (kind == HotspotMark::Kind::Tap &&
            (area.path == "Right_btn" || area.path == "Left_btn" || area.path == "Up_btn"))
            continue;
        out.push_back({area.path, kind, area.rect.centre()});
    }
    // The drop areas that an item in the bar would be taken by, by the use rules themselves.
    for (const UseRule& r : useRules()) {
        if (std::find(held.begin(), held.end(), r.item) == held.end()) continue;
        engine::Clip* target = ruleTarget(r);
        auto* hit = target ? target->child("hit") : nullptr;
        if (!hit || !hit->shown()) continue;
        const std::string path = hit->path();
        if (std::any_of(out.begin(), out.end(),
                        [&](const HotspotMark& m) { return m.path == path; }))
            continue;
        out.push_back({path, HotspotMark::Kind::Drop, hit->stageBounds().centre()});
    }
    return out;
}

void installHotspotReveal(engine::Stage& stage) {
    engine::Stage* s = &stage;
    stage.addKeyHandler("hotspots", [s](const std::string& key) {
        if (revealKey(key)) show(*s);
    });
    stage.addKeyUpHandler("hotspots", [s](const std::string& key) {
        if (revealKey(key)) hide(*s);
    });
}

}  // namespace game
