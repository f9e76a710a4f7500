#include "game/shell/screens.hpp"

#include "engine/stage.hpp"
#include "game/graph/solver.hpp"
#include "game/shell/ads.hpp"
#include "game/shell/screen_shape.hpp"
#include "game/shell/sound.hpp"
#include "game/state/my_var.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace game {

namespace {

std::shared_ptr<const graph::RoadMap>& offered() {
    static std::shared_ptr<const graph::RoadMap> map;
    return map;
}

std::optional<graph::RoadMap::Builder>& inSlices() {
    static std::optional<graph::RoadMap::Builder> builder;
    return builder;
}

const graph::RoadMap& roadMapFor(const graph::Model& model) {
    auto& map = offered();
    // A map being made in slices is finished now rather than made again from the start.
    if (auto& b = inSlices();
        (!map || !map->model().sameAs(model)) && b && b->model().sameAs(model))
        advanceRoadMap(SIZE_MAX);
    if (!map || !map->model().sameAs(model)) map = std::make_shared<const graph::RoadMap>(model);
    return *map;
}

}  // namespace

void offerRoadMap(std::shared_ptr<const graph::RoadMap> map) {
    offered() = std::move(map);
}

void startRoadMap(graph::Model model) {
    inSlices().emplace(std::move(model));
}

bool advanceRoadMap(std::size_t states) {
    auto& b = inSlices();
    if (!b) return true;
    if (!b->advance(states)) return false;
    offerRoadMap(b->map());
    b.reset();
    return true;
}

graph::State playerState() {
    graph::State now{MyVar::state, 0};
    if (Ads* a = Ads::current())
        for (int id : a->barItems) now.give(id);
    return now;
}

bool endReachable(const engine::Library& art, const graph::State& s) {
    if (graph::Model::finished(s)) return true;
    static std::optional<graph::Model> model;
    static const engine::Library* madeFrom = nullptr;
    if (!model || madeFrom != &art) model.emplace(art), madeFrom = &art;
    const graph::RoadMap& map = roadMapFor(*model);
    if (auto road = map.roadFrom(s)) return !road->empty();
    return !graph::roadFrom(*model, s).empty();
}

Intro::Intro(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        clip().stop();
        if (auto* a = Ads::current()) a->preloadFullScreenAd();
        // The title is made while the intro stands still, the page after it once the intro
        // moves on and the first room by the advert, so that a player quick to press finds
        // them ready.
        if (auto* root = clip().root()) stage().foresee(*root, "playpage");
        after(kIntroHold, [this] {
            clip().gotoAndPlay(2);
            if (auto* root = clip().root()) stage().foresee(*root, "instrcutionpage");
        });
        clip().addHandler(engine::PointerEvent::Press, "skipIntro", [this](auto&) { skip(); });
    });
    frame(kAdvertFrame, [this] {
        if (auto* root = clip().root()) stage().foresee(*root, "main");
        showAdvert();
    });
    frame(kLastFrame, [this] { handOver(); });
}

void Intro::showAdvert() {
    if (advertShown_) return;
    advertShown_ = true;
    if (auto* a = Ads::current()) a->showPendingFullScreenAd();
}

void Intro::handOver() {
    clip().stop();
    if (auto* root = clip().root()) root->gotoAndStop("playpage");
}

// A skipped intro still brings the start-up advert it would have shown on the way.
void Intro::skip() {
    showAdvert();
    handOver();
}

PauseOverlay::PauseOverlay(engine::Clip& c) : Behaviour(c) {
    frame(1, [this] {
        if (auto* b = clip().child("pause_btn")) {
            b->setButtonMode(true);
            b->addHandler(engine::PointerEvent::Press, "pauseGame", [](auto&) {
                if (auto* a = Ads::current()) a->togglePause();
            });
        }
        // The sound's switch: frame 1 sound on, frame 2 muted.
        wireSwitch("mute_btn", "muteFun", soundMuted, setSoundMuted);
        // The shape's switch: frame 1 the stage stretched over the screen, frame 2 kept.
        engine::Stage* s = &clip().stage();
        wireSwitch(
            "shape_btn", "shapeFun", [s] { return keepShape(*s); },
            [s](bool keep) { setKeepShape(*s, keep); });
        if (auto* b = clip().child("hint_btn")) {
            b->setButtonMode(true);
            b->addHandler(engine::PointerEvent::Click, "hintFun", [this](auto&) { nextHint(); });
        }
        // The handler finds the overlay anew each time: the overlay may be gone by then.
        clip().stage().addKeyHandler("hint", [](const std::string& key) {
            Ads* a = Ads::current();
            if ((key != "H" && key != "h") || !a || !a->inPlay) return;
            engine::Clip* overlay = a->hud("pauseBg");
            auto* self = overlay ? overlay->behaviourAs<PauseOverlay>() : nullptr;
            if (!self) return;
            if (!a->paused) {
                if (a->inputLocked()) return;  // as the pause control, which it presses
                a->togglePause();
            }
            self->nextHint();
        });
    });
}

void PauseOverlay::wireSwitch(const char* name, const char* handler, std::function<bool()> get,
                              std::function<void(bool)> set) {
    engine::Clip* button = clip().clip(name);
    if (!button) return;
    button->gotoAndStop(get() ? 2 : 1);
    button->setButtonMode(true);
    button->addHandler(engine::PointerEvent::Click, handler,
                       [get, set](const engine::PointerInfo& e) {
                           set(!get());
                           if (auto* self = e.currentTarget->asClip())
                               self->gotoAndStop(get() ? 2 : 1);
                       });
}

void PauseOverlay::nextHint() {
    Ads* a = Ads::current();
    engine::TextField* text = clip().text("hint_txt");
    if (!a || !text) return;
    const graph::State now = playerState();
    if (!model_) model_.emplace(clip().stage().library());
    const graph::RoadMap& map = roadMapFor(*model_);
    text->setText(levels_.next(roads_.next(map.model(), &map, now)));
}

}  // namespace game
