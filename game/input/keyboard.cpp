#include "game/input/keyboard.hpp"

#include "engine/automation.hpp"
#include "engine/display.hpp"
#include "game/context/context.hpp"
#include "game/input/reach.hpp"
#include "game/uses/use_rules.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace game {

namespace {

constexpr const char* kLayer = "focus";
constexpr const char* kEdgeClass = "FocusEdge";
// FocusEdge's frames: the ring's light inner band, its dark outer band, and the inner band's
// colour around a drop area.
constexpr int kLightFrame = 1, kDarkFrame = 2, kDropFrame = 3;
constexpr double kEdgeSize = 10;      // the edge picture's side, in stage units
constexpr double kRowTolerance = 24;  // centres closer than this in height read as one row
// The item bar stands to the side of the room as a column of its own: it is read as one block,
// top to bottom, where its first stop comes, not line by line with the room beside it.
constexpr const char* kColumn = "pannals.";

// The running game's keyboard play; only reached while the main clip is there (the handlers and
// the functions below ask first).
KeyboardPlay& kb() {
    return *context().keyboard;
}

const std::string kNothingRinged;

bool returnKey(const std::string& key) {
    return key == "Return" || key == "Enter";
}

std::vector<FocusStop> dropStops(const engine::Stage& stage) {
    std::vector<FocusStop> out;
    if (!context().main || !stage.started()) return out;
    for (const UseRule& r : useRules()) {
        engine::Clip* target = ruleTarget(r);
        auto* hit = target ? target->child("hit") : nullptr;
        if (!hit || !hit->shown()) continue;
        std::string path = hit->path();
        if (std::any_of(out.begin(), out.end(), [&](const FocusStop& s) { return s.path == path; }))
            continue;
        out.push_back({std::move(path), hit->stageBounds(), true});
    }
    return out;
}

// Rows from the top, each from the left: a stop joins the row above while its centre is within
// a small height of the row's first centre.
void readingOrder(std::vector<FocusStop>& stops) {
    std::stable_sort(stops.begin(), stops.end(), [](const FocusStop& a, const FocusStop& b) {
        return a.rect.centre().y < b.rect.centre().y;
    });
    for (std::size_t start = 0; start < stops.size();) {
        const double rowY = stops[start].rect.centre().y;
        std::size_t end = start + 1;
        while (end < stops.size() && stops[end].rect.centre().y - rowY <= kRowTolerance) ++end;
        std::stable_sort(stops.begin() + static_cast<std::ptrdiff_t>(start),
                         stops.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const FocusStop& a, const FocusStop& b) {
                             return a.rect.centre().x < b.rect.centre().x;
                         });
        start = end;
    }
    auto inColumn = [](const FocusStop& s) { return s.path.rfind(kColumn, 0) == 0; };
    const auto first = std::find_if(stops.begin(), stops.end(), inColumn);
    if (first == stops.end()) return;
    std::vector<FocusStop> column;
    std::copy_if(first, stops.end(), std::back_inserter(column), inColumn);
    std::stable_sort(column.begin(), column.end(), [](const FocusStop& a, const FocusStop& b) {
        return a.rect.centre().y < b.rect.centre().y;
    });
    const auto at = first - stops.begin();
    stops.erase(std::remove_if(stops.begin(), stops.end(), inColumn), stops.end());
    stops.insert(stops.begin() + at, column.begin(), column.end());
}

bool under(const std::string& path, const char* name) {
    const std::size_t n = std::char_traits<char>::length(name);
    return path.compare(0, n, name) == 0 && (path.size() == n || path[n] == '.');
}

// Whether the stop at `path` belongs to the dialog on top (true while none is open).
bool inOpenDialog(const std::string& path) {
    const Dialog* d = context().openDialog();
    return !d || under(path, d->clip) || (d->companion && under(path, d->companion));
}

engine::Clip* layer(engine::Stage& stage) {
    return stage.root().clip(kLayer);
}

void hideRing(engine::Stage& stage) {
    if (auto* l = layer(stage); l && l->visible()) l->setVisible(false);
    kb().ringed = {};
}

// One band of the ring: the four edges between `inner` and `outer` stage units outside `r`.
void placeBand(engine::Clip& l, const char* prefix, const engine::Rect& r, double inner,
               double outer) {
    const double t = outer - inner;
    const engine::Rect edges[4] = {
        {r.x - outer, r.y - outer, r.w + 2 * outer, t},
        {r.x - outer, r.bottom() + inner, r.w + 2 * outer, t},
        {r.x - outer, r.y - inner, t, r.h + 2 * inner},
        {r.right() + inner, r.y - inner, t, r.h + 2 * inner},
    };
    for (int i = 0; i < 4; ++i) {
        auto* e = l.child(prefix + std::to_string(i));
        if (!e) continue;
        e->setPosition(edges[i].x, edges[i].y);
        e->setScaleX(edges[i].w / kEdgeSize);
        e->setScaleY(edges[i].h / kEdgeSize);
    }
}

// Above whatever came on the screen since (a dialog, the hot-spot markers).
void keepOnTop(engine::Stage& stage) {
    engine::Clip* l = layer(stage);
    if (l && stage.root().childIndex(l) + 1 != static_cast<int>(stage.root().numChildren()))
        stage.root().raiseToTop(l);
}

void showRing(engine::Stage& stage, engine::Rect r, bool drop) {
    engine::Clip* l = layer(stage);
    if (!l) {
        const engine::ClipClass* cls = stage.library().find(kEdgeClass);
        if (!cls) return;  // art without the ring: the keys still work, unseen
        auto group = engine::Clip::createGroup(stage, kLayer);
        // The ring only shows: presses go to what it stands around.
        group->setMouseEnabled(false);
        group->setMouseChildren(false);
        for (const char* prefix : {"o", "i"})
            for (int i = 0; i < 4; ++i) {
                auto edge = engine::Clip::create(stage, *cls, prefix + std::to_string(i));
                edge->gotoAndStop(*prefix == 'o' ? kDarkFrame : kLightFrame);
                group->addChild(edge);
            }
        stage.root().addChild(group);
        l = group.get();
    }
    // Kept on the screen: a stop as large as the stage is ringed just inside its edge.
    const engine::Rect screen{8, 8, stage.width() - 16, stage.height() - 16};
    if (auto cut = r.intersected(screen); !cut.empty()) r = cut;
    for (int i = 0; i < 4; ++i)
        if (auto* e = l->clip("i" + std::to_string(i))) {
            const int f = drop ? kDropFrame : kLightFrame;
            if (e->currentFrame() != f) e->gotoAndStop(f);
        }
    placeBand(*l, "o", r, 1, 7);
    placeBand(*l, "i", r, 2.5, 5.5);
    if (!l->visible()) l->setVisible(true);
    keepOnTop(stage);
    kb().ringed = r;
}

bool sameRect(const engine::Rect& a, const engine::Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Where a press on the object lands: where `press` in a script would put it, or else the first
// point of its bounds that the routing gives to it.
engine::Point pressPoint(const engine::Stage& stage, const engine::DisplayObject& o) {
    const engine::Point aim = engine::aimPoint(stage, o);
    for (const engine::DisplayObject* t = stage.hitTarget(aim.x, aim.y); t; t = t->parent())
        if (t == &o) return aim;
    return reachablePoint(stage, o, o.stageBounds()).value_or(aim);
}

void setFocus(engine::Stage& stage, const FocusStop* stop) {
    KeyboardPlay& s = kb();
    if (!stop) {
        s.focus.clear();
        hideRing(stage);
        return;
    }
    s.focus = stop->path;
    s.drop = stop->drop;
    s.focusedAt = stop->rect;
    showRing(stage, stop->rect, stop->drop);
    // The held item hovers over the ringed drop area, as it would under a finger.
    if (s.holding) {
        const engine::Point c = stop->rect.centre();
        stage.pointerMove(c.x, c.y);
    }
}

void step(engine::Stage& stage, int by) {
    const std::vector<FocusStop> stops = focusOrder(stage);
    if (stops.empty()) return setFocus(stage, nullptr);
    const auto n = static_cast<int>(stops.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (stops[static_cast<std::size_t>(i)].path == kb().focus) at = i;
    const int next = at < 0 ? (by > 0 ? 0 : n - 1) : ((at + by) % n + n) % n;
    setFocus(stage, &stops[static_cast<std::size_t>(next)]);
}

void letGo(engine::Stage& stage, engine::Point at) {
    KeyboardPlay& s = kb();
    s.holding = false;
    stage.pointerMove(at.x, at.y);
    stage.pointerUp(at.x, at.y);
    setFocus(stage, nullptr);
}

void pressFocused(engine::Stage& stage) {
    KeyboardPlay& s = kb();
    if (s.holding) {
        engine::DisplayObject* target = s.focus.empty() ? nullptr : stage.root().find(s.focus);
        const bool onArea = target && target != stage.dragged() && target->shown();
        letGo(stage, onArea ? target->stageBounds().centre() : s.origin);
        return;
    }
    engine::DisplayObject* o = s.focus.empty() ? nullptr : stage.root().find(s.focus);
    if (!o || !o->shown()) return setFocus(stage, nullptr);
    const engine::Point p = pressPoint(stage, *o);
    stage.pointerDown(p.x, p.y);
    if (stage.dragged()) {
        // The press picked something up: it stays held until a drop area is chosen. The ring
        // goes straight to the first one; with none on show it stands round the held item.
        s.holding = true;
        s.origin = p;
        setFocus(stage, nullptr);
        step(stage, 1);
        if (s.focus.empty())
            if (engine::DisplayObject* held = stage.dragged()) {
                s.focus = held->path();
                s.drop = true;
                s.focusedAt = held->stageBounds();
                showRing(stage, s.focusedAt, true);
            }
        return;
    }
    stage.pointerUp(p.x, p.y);
}

bool onKey(engine::Stage& stage, const std::string& key) {
    if (key == "Tab" || key == "Shift+Tab") {
        step(stage, key == "Tab" ? 1 : -1);
        return true;
    }
    if (returnKey(key)) {
        pressFocused(stage);
        return true;
    }
    if (isEscape(key) && kb().holding) {
        letGo(stage, kb().origin);
        return true;
    }
    return false;
}

// Every frame while the keys are in use: the ring follows what it rings, and goes when that
// leaves the screen or no longer takes a press.
void keepRing(engine::Stage& stage) {
    KeyboardPlay& s = kb();
    if (s.holding && !stage.dragged()) {
        // Something else ended the drag (the game was left, say): finish the press.
        s.holding = false;
        const engine::Point p = stage.pointer();
        if (stage.pointerIsDown()) stage.pointerUp(p.x, p.y);
    }
    if (s.focus.empty()) return;
    engine::DisplayObject* o = stage.root().find(s.focus);
    if (!o || !o->shown()) return setFocus(stage, nullptr);
    const engine::Rect r = o->stageBounds();
    if (r.empty()) return setFocus(stage, nullptr);
    // A spot that opened into its close-up fills the screen: it is another thing now, and the
    // next Tab starts from the top of the new view.
    auto grown = [](double now, double was) { return now > 2 * was || was > 2 * now; };
    if (grown(r.w, s.focusedAt.w) || grown(r.h, s.focusedAt.h)) return setFocus(stage, nullptr);
    // A dialog came over what the ring stands on: the ring goes to the dialog's first control,
    // and Tab then goes only among what the dialog offers.
    if (!s.holding && context().openDialog() && !inOpenDialog(s.focus)) {
        const std::vector<FocusStop> stops = focusOrder(stage);
        if (!stops.empty()) return setFocus(stage, &stops.front());
    }
    const engine::Rect screen{8, 8, stage.width() - 16, stage.height() - 16};
    engine::Rect shownRect = r.intersected(screen);
    if (shownRect.empty()) shownRect = r;
    if (!sameRect(shownRect, s.ringed)) showRing(stage, r, s.drop);
    keepOnTop(stage);
}

}  // namespace

std::vector<FocusStop> focusOrder(const engine::Stage& stage) {
    std::vector<FocusStop> out;
    if (keysHoldItem()) {
        out = dropStops(stage);
    } else {
        for (auto& a : tappableAreas(stage))
            if (!a.path.empty() && inOpenDialog(a.path))
                out.push_back({std::move(a.path), a.rect, false});
    }
    readingOrder(out);
    return out;
}

const std::string& focusedPath() {
    return context().keyboard ? kb().focus : kNothingRinged;
}

bool keysHoldItem() {
    return context().keyboard && kb().holding;
}

void installKeyboardPlay(engine::Stage& stage) {
    if (!context().keyboard) return;
    kb() = KeyboardPlay{};
    kb().stage = &stage;
    engine::Stage* s = &stage;
    stage.setKeyGrab([s](const std::string& key) { return context().keyboard && onKey(*s, key); });
    stage.addFrameHandler("keyboardPlay", [s] {
        if (!context().keyboard) return;
        if (kb().stage == s && (kb().holding || !kb().focus.empty())) keepRing(*s);
    });
}

void registerKeyboardFields(engine::FieldRegistry& fields) {
    fields.add("Keys.focus", [] { return engine::Value(focusedPath()); });
    fields.add("Keys.holding", [] { return engine::Value(keysHoldItem()); });
}

}  // namespace game
