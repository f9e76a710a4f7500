#include "engine/stage.hpp"

#include <algorithm>
#include <functional>

namespace engine {

Stage::Stage(std::shared_ptr<const Library> library, const BehaviourRegistry& registry,
             Scheduler& scheduler)
    : library_(std::move(library)), registry_(registry), scheduler_(scheduler) {
    scheduler_.setFrameListener([this] { tick(); });
}

Stage::~Stage() {
    scheduler_.setFrameListener({});
    root_.reset();
}

Rect Stage::placeOn(double w, double h) const {
    if (scaleMode_ == ScaleMode::Stretch || !(width() > 0 && height() > 0) || !(w > 0 && h > 0))
        return {0, 0, w, h};
    double k = std::min(w / width(), h / height());
    double sw = width() * k, sh = height() * k;
    return {(w - sw) / 2, (h - sh) / 2, sw, sh};
}

Point Stage::toStage(double x, double y, double w, double h) const {
    Rect box = placeOn(w, h);
    if (!(box.w > 0 && box.h > 0)) return {0, 0};
    return {std::clamp((x - box.x) / box.w, 0.0, 1.0) * width(),
            std::clamp((y - box.y) / box.h, 0.0, 1.0) * height()};
}

void Stage::start() {
    const ClipClass* cls = library_->find(library_->rootClass());
    if (!cls) throw ArtError("library: unknown root class \"" + library_->rootClass() + "\"");
    root_ = Clip::create(*this, *cls, "root");
    root_->runPendingActions();
    touch();
}

namespace {

bool inMask(const Clip& c, double x, double y) {
    if (!c.mask()) return true;
    Point p = c.stageToLocal({x, y});
    return c.mask()->contains(p.x, p.y);
}

// A search for what lies under a point. Without waiting, it gives up (unsure) at the first
// picture whose shape is still being made, rather than make it on the spot.
struct HitSearch {
    double x, y;
    bool wait = true;
    bool unsure = false;
};

// Whether any visible picture or text inside the object lies under the stage point.
bool contentHit(const DisplayObject& o, HitSearch& s) {
    if (!o.visible() || s.unsure) return false;
    if (const Clip* c = o.asClip()) {
        const bool inside = inMask(*c, s.x, s.y);
        for (const auto& child : c->children())
            if ((inside || !c->masks(*child)) && contentHit(*child, s)) return true;
        return false;
    }
    Point p = o.stageToLocal({s.x, s.y});
    if (!o.contentBounds().contains(p.x, p.y)) return false;
    if (o.kind() != DisplayObject::Kind::Picture) return true;
    const HitShapes& shapes = o.stage().hitShapes();
    const PictureAsset& asset = static_cast<const Picture&>(o).asset();
    if (!s.wait && !shapes.known(asset)) {
        s.unsure = true;
        return false;
    }
    Transform t = o.stageTransform();
    return shapes.covers(asset, p, t.sx, t.sy);
}

// The topmost object inside `c` that takes the event; `c` may take it for its own pictures.
DisplayObject* findTarget(Clip& c, HitSearch& s) {
    const bool inside = inMask(c, s.x, s.y);
    const auto& kids = c.children();
    for (auto it = kids.rbegin(); it != kids.rend() && !s.unsure; ++it) {
        DisplayObject& child = **it;
        if (!child.visible() || (!inside && c.masks(child))) continue;
        if (Clip* cc = child.asClip()) {
            if (cc->mouseChildren()) {
                if (DisplayObject* t = findTarget(*cc, s)) return t;
            } else if (cc->mouseEnabled() && contentHit(*cc, s)) {
                return cc;
            }
        } else if (contentHit(child, s) && c.mouseEnabled()) {
            return &c;
        }
    }
    return nullptr;
}

DisplayObject* search(Clip* root, HitSearch& s) {
    if (!root || !root->visible()) return nullptr;
    if (root->mouseChildren()) return findTarget(*root, s);
    if (root->mouseEnabled() && contentHit(*root, s)) return root;
    return nullptr;
}

}  // namespace

DisplayObject* Stage::hitTarget(double x, double y) const {
    HitSearch s{x, y};
    return search(root_.get(), s);
}

bool Stage::drawnAt(const DisplayObject& o, double x, double y) const {
    const DisplayObject* child = &o;
    for (const Clip* c = o.parent(); c; child = c, c = c->parent())
        if (!c->visible() || (c->masks(*child) && !inMask(*c, x, y))) return false;
    HitSearch s{x, y};
    return contentHit(o, s);
}

void Stage::foresee(const Clip& clip, const std::string& label) {
    int frame = clip.clipClass().frameOfLabel(label);
    if (frame <= 0) return;
    foreseen_ = {&clip.clipClass(), frame, clip.stageTransform()};
    ++foreseenSerial_;
}

namespace {

void picturesShown(const ClipClass& cls, int frame, const Transform& at, int depth,
                   const std::function<void(const PictureAsset&, const Transform&)>& fn) {
    // Art may place a class inside itself; what is that deep is never seen anyway.
    if (depth > 16) return;
    std::vector<ClipClass::Shown> shown;
    cls.shownAt(frame, shown);
    for (const auto& s : shown)
        for (const Placement& p : s.key->items) {
            if (!p.props.visible || !(p.props.alpha > 0)) continue;
            Transform t = at.then({p.props.scaleX, p.props.scaleY, p.props.x, p.props.y});
            if (p.kind == Placement::Kind::Picture && p.picture)
                fn(*p.picture, t);
            else if (p.kind == Placement::Kind::Clip && p.clipClass)
                picturesShown(*p.clipClass, 1, t, depth + 1, fn);
        }
}

}  // namespace

void Stage::forEachPictureShown(
    const ClipClass& cls, int frame, const Transform& at,
    const std::function<void(const PictureAsset&, const Transform&)>& fn) {
    picturesShown(cls, frame, at, 0, fn);
}

bool Stage::handCursor() const {
    return *handCursorIfKnown(true);
}

std::optional<bool> Stage::handCursorIfKnown(bool wait) const {
    HitSearch s{pointer_.x, pointer_.y, wait};
    DisplayObject* found = search(root_.get(), s);
    if (s.unsure) return std::nullopt;
    for (DisplayObject* o = found; o; o = o->parent())
        if (o->buttonMode()) return true;
    return false;
}

void Stage::bubble(PointerEvent ev, DisplayObject* target, double x, double y) {
    if (!target) return;
    // Collect the chain first: handlers may drop parts of the tree.
    std::vector<std::shared_ptr<DisplayObject>> chain;
    for (DisplayObject* o = target; o; o = o->parent()) chain.push_back(o->shared_from_this());
    PointerInfo info;
    info.target = target;
    info.stageX = x;
    info.stageY = y;
    for (auto& o : chain) o->dispatch(ev, info);
}

void Stage::pointerDown(double x, double y) {
    if (inputListener_ && !handlingKey_) inputListener_(PointerInput::Down, x, y);
    pointer_ = {x, y};
    pointerDown_ = true;
    followDrag();
    DisplayObject* target = hitTarget(x, y);
    pressed_ = target ? target->weak_from_this() : std::weak_ptr<DisplayObject>();
    bubble(PointerEvent::Press, target, x, y);
    touch();
}

void Stage::pointerMove(double x, double y) {
    if (inputListener_ && !handlingKey_) inputListener_(PointerInput::Move, x, y);
    pointer_ = {x, y};
    followDrag();
    touch();
}

void Stage::pointerUp(double x, double y) {
    if (inputListener_ && !handlingKey_) inputListener_(PointerInput::Up, x, y);
    pointer_ = {x, y};
    followDrag();
    bool wasDown = pointerDown_;
    pointerDown_ = false;
    DisplayObject* target = hitTarget(x, y);
    // The release handlers may drop the target from the tree; it must live until the click.
    auto keepTarget = target ? target->shared_from_this() : nullptr;
    bubble(PointerEvent::Release, target, x, y);
    // The stage-wide release arrives whatever the pointer is over, locked or not.
    auto handlers = releaseHandlers_;
    PointerInfo info;
    info.target = target;
    info.stageX = x;
    info.stageY = y;
    for (const auto& h : handlers) {
        if (!hasReleaseHandler(h.key)) continue;
        (*h.fn)(info);
    }
    auto pressed = pressed_.lock();
    pressed_.reset();
    // A click needs the same object under the pointer at both ends.
    if (wasDown && pressed && pressed.get() == target) bubble(PointerEvent::Click, target, x, y);
    touch();
}

void Stage::addReleaseHandler(const std::string& key, PointerHandler fn) {
    if (hasReleaseHandler(key)) return;
    releaseHandlers_.push_back({key, std::make_shared<PointerHandler>(std::move(fn))});
}

void Stage::removeReleaseHandler(const std::string& key) {
    releaseHandlers_.erase(std::remove_if(releaseHandlers_.begin(), releaseHandlers_.end(),
                                          [&](const ReleaseHandler& h) { return h.key == key; }),
                           releaseHandlers_.end());
}

bool Stage::hasReleaseHandler(const std::string& key) const {
    return std::any_of(releaseHandlers_.begin(), releaseHandlers_.end(),
                       [&](const ReleaseHandler& h) { return h.key == key; });
}

void Stage::addKeyHandler(const std::string& name, KeyHandler fn) {
    keyHandlers_.try_emplace(name, std::make_shared<KeyHandler>(std::move(fn)));
}

void Stage::removeKeyHandler(const std::string& name) {
    keyHandlers_.erase(name);
}

namespace {
void runKeyHandlers(const std::map<std::string, std::shared_ptr<Stage::KeyHandler>>& handlers,
                    const std::string& key) {
    // A handler may remove handlers: run copies.
    std::vector<std::shared_ptr<Stage::KeyHandler>> fns;
    for (const auto& [name, fn] : handlers) fns.push_back(fn);
    for (const auto& fn : fns) (*fn)(key);
}
}  // namespace

void Stage::keyDown(const std::string& key) {
    if (keyListener_) keyListener_(true, key);
    ++handlingKey_;
    if (!keyGrab_ || !keyGrab_(key)) runKeyHandlers(keyHandlers_, key);
    --handlingKey_;
    touch();
}

void Stage::addKeyUpHandler(const std::string& name, KeyHandler fn) {
    keyUpHandlers_[name] = std::make_shared<KeyHandler>(std::move(fn));
}

void Stage::removeKeyUpHandler(const std::string& name) {
    keyUpHandlers_.erase(name);
}

void Stage::keyUp(const std::string& key) {
    if (keyListener_) keyListener_(false, key);
    ++handlingKey_;
    runKeyHandlers(keyUpHandlers_, key);
    --handlingKey_;
    touch();
}

void Stage::startDrag(DisplayObject& obj) {
    dragged_ = obj.weak_from_this();
    followDrag();
}

void Stage::stopDrag() {
    dragged_.reset();
}

void Stage::followDrag() {
    auto d = dragged_.lock();
    if (!d) return;
    Point p{pointer_.x, pointer_.y - lift_};
    if (Clip* parent = d->parent()) p = parent->stageToLocal(p);
    d->setPosition(p.x, p.y);
}

void Stage::setSystemPointerHidden(bool hidden) {
    if (pointerHidden_ != hidden) pointerHidden_ = hidden, touch();
}

namespace {

int depth(const Clip& c) {
    int d = 0;
    for (const Clip* p = c.parent(); p; p = p->parent()) ++d;
    return d;
}

// Whether a comes before b in the tree, parents before their children (both on the stage).
bool before(const Clip* a, const Clip* b) {
    int da = depth(*a), db = depth(*b);
    const Clip* x = a;
    const Clip* y = b;
    while (da > db) x = x->parent(), --da;
    while (db > da) y = y->parent(), --db;
    if (x == y) return a != b && x == a;  // one holds the other: the holder first
    while (x->parent() != y->parent()) x = x->parent(), y = y->parent();
    return x->parent()->childIndex(x) < x->parent()->childIndex(y);
}

}  // namespace

void Stage::tick() {
    if (!root_) return;
    // Snapshot the playing clips first (parents before children), so that clips made during
    // this tick start playing on the next one.
    // The list's room is kept from tick to tick (taken while in use, in case a tick runs
    // another).
    std::vector<std::weak_ptr<Clip>> playing = std::move(playing_);
    playing.clear();
    // The listed clips that play now and are on the stage, in the tree's order. A clip that
    // stopped or left is taken off the list until it plays again.
    for (std::size_t i = 0; i < listedPlaying_.size();) {
        auto c = listedPlaying_[i].lock();
        if (c && c->isPlaying() && c->totalFrames() > 1) {
            if (c->onStage()) playing.push_back(c);
            ++i;
            continue;
        }
        if (c) c->listedPlaying_ = false;
        listedPlaying_[i] = std::move(listedPlaying_.back());
        listedPlaying_.pop_back();
    }
    std::sort(playing.begin(), playing.end(),
              [](const auto& a, const auto& b) { return before(a.lock().get(), b.lock().get()); });
    for (auto& w : playing) {
        auto c = w.lock();
        if (c && c->onStage()) c->tickFrame();
    }
    playing.clear();
    playing_ = std::move(playing);
    if (frameHandlers_.empty()) return;
    // A handler may add or remove handlers: run the ones there now, skipping removed ones. The
    // list of them keeps its room from tick to tick, as the playing clips' does.
    auto handlers = std::move(runningHandlers_);
    handlers.clear();
    for (const auto& h : frameHandlers_) handlers.push_back(h.fn);
    for (const auto& fn : handlers) {
        bool still = std::any_of(frameHandlers_.begin(), frameHandlers_.end(),
                                 [&](const FrameHandler& f) { return f.fn == fn; });
        if (still) (*fn)();
    }
    handlers.clear();
    runningHandlers_ = std::move(handlers);
}

void Stage::addFrameHandler(const std::string& key, std::function<void()> fn) {
    for (const auto& h : frameHandlers_)
        if (h.key == key) return;
    frameHandlers_.push_back({key, std::make_shared<std::function<void()>>(std::move(fn))});
}

void Stage::removeFrameHandler(const std::string& key) {
    frameHandlers_.erase(std::remove_if(frameHandlers_.begin(), frameHandlers_.end(),
                                        [&](const FrameHandler& h) { return h.key == key; }),
                         frameHandlers_.end());
}

}  // namespace engine
