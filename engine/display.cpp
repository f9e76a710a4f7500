/*
 * Keeps the tree of things on the stage: pictures and text fields as leaves, clips as branches
 * with a timeline. Setters and tree edits report real changes to the stage through touch(), while
 * positions, bounds and visibility on the stage are worked out by climbing parent pointers. When a
 * clip comes to a new frame, arrive() rebuilds its timeline children from the keyframes, tells the
 * stage, then runs the frame's script and after it the actions of the new child clips. A clip
 * fresh from Clip::create has its children but holds its actions back until runPendingActions() is
 * called. Children are owned through shared pointers and point back to their parent with a plain
 * pointer, which has to be cleared whenever they part.
 */
#include "engine/display.hpp"

#include "engine/behaviour.hpp"
#include "engine/catalogue.hpp"
#include "engine/library.hpp"
#include "engine/stage.hpp"

#include <algorithm>

namespace engine {

// ---------------------------------------------------------------- DisplayObject

DisplayObject::DisplayObject(Kind kind, Stage& stage, std::string name)
    : kind_(kind), stage_(&stage), name_(std::move(name)) {}

DisplayObject::~DisplayObject() = default;

// Climbs to the topmost ancestor, which for a detached branch is not the stage's root.
Clip* DisplayObject::root() {
    DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->asClip();
}

// The topmost object's own name is left out, so the result can be given to find() on it: an "icon"
// in a "panel" under the root gives "panel.icon". A detached object, having no parent, also
// answers "root".
std::string DisplayObject::path() const {
    if (!parent_) return "root";
    std::string p = name_;
    for (const DisplayObject* o = parent_; o && o->parent_; o = o->parent_) p = o->name_ + "." + p;
    return p;
}

void DisplayObject::touch() {
    stage_->touch();
}

// The setters touch the stage on a real change only, so code may write the same value every tick
// without marking anything as changed.
void DisplayObject::setX(double v) {
    if (x_ != v) x_ = v, touch();
}
void DisplayObject::setY(double v) {
    if (y_ != v) y_ = v, touch();
}
void DisplayObject::setPosition(double x, double y) {
    setX(x);
    setY(y);
}
void DisplayObject::setScaleX(double v) {
    if (scaleX_ != v) scaleX_ = v, touch();
}
void DisplayObject::setScaleY(double v) {
    if (scaleY_ != v) scaleY_ = v, touch();
}
void DisplayObject::setScale(double v) {
    setScaleX(v);
    setScaleY(v);
}
void DisplayObject::setAlpha(double v) {
    // Clamped before the comparison, so setting 1.5 on an object already at 1 counts as no change.
    v = std::clamp(v, 0.0, 1.0);
    if (alpha_ != v) alpha_ = v, touch();
}
void DisplayObject::setVisible(bool v) {
    if (visible_ != v) visible_ = v, touch();
}

// The first handler under a key stays: adding another with the same key and event does nothing, so
// replacing one means removing it first.
void DisplayObject::addHandler(PointerEvent ev, const std::string& key, PointerHandler fn) {
    auto& list = handlers_[ev];
    for (const auto& h : list)
        if (h.key == key) return;
    list.push_back({key, std::make_shared<PointerHandler>(std::move(fn))});
}

// The emptied list stays in the map, which is why hasHandlers() also looks at whether the list is
// empty.
void DisplayObject::removeHandler(PointerEvent ev, const std::string& key) {
    auto it = handlers_.find(ev);
    if (it == handlers_.end()) return;
    auto& list = it->second;
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const Handler& h) { return h.key == key; }),
        list.end());
}

bool DisplayObject::hasHandler(PointerEvent ev, const std::string& key) const {
    auto it = handlers_.find(ev);
    if (it == handlers_.end()) return false;
    for (const auto& h : it->second)
        if (h.key == key) return true;
    return false;
}

bool DisplayObject::hasHandlers(PointerEvent ev) const {
    auto it = handlers_.find(ev);
    return it != handlers_.end() && !it->second.empty();
}

void DisplayObject::dispatch(PointerEvent ev, PointerInfo info) {
    auto it = handlers_.find(ev);
    if (it == handlers_.end()) return;
    // A handler may remove handlers or drop this very object: run from a copy and keep the
    // object alive for the duration.
    auto self = shared_from_this();
    // The copy shares the functions through their shared pointers, so a handler that removes
    // itself does not destroy the function it is running in. Handlers added during the dispatch
    // are not in the copy and wait for the next event.
    auto list = it->second;
    info.currentTarget = this;
    for (const auto& h : list) {
        if (!hasHandler(ev, h.key)) continue;  // removed by an earlier handler
        (*h.fn)(info);
    }
}

Value DisplayObject::var(const std::string& name) const {
    auto it = vars_.find(name);
    return it == vars_.end() ? Value() : it->second;
}

void DisplayObject::setVar(const std::string& name, Value v) {
    vars_[name] = std::move(v);
}

// Wraps the transform of every ancestor, the topmost included, round the object's own. Nothing is
// cached, so each call walks the whole chain.
Transform DisplayObject::stageTransform() const {
    Transform t = transform();
    for (const DisplayObject* o = parent_; o; o = o->parent_) t = o->transform().then(t);
    return t;
}

Rect DisplayObject::stageBounds() const {
    Rect local = contentBounds();
    // Masks of the ancestors cut what can be seen.
    Transform t = stageTransform();
    Rect r = t.apply(local);
    const DisplayObject* child = this;
    // `child` trails one step below `c`: whether a clip's mask applies depends on the layer of its
    // direct child on the way down to this object. The mask is in the clip's own coordinates,
    // hence the clip's stage transform.
    for (const Clip* c = parent_; c; child = c, c = c->parent()) {
        if (c->masks(*child)) r = r.intersected(c->stageTransform().apply(*c->mask()));
    }
    return r;
}

// False until the stage has started, even for objects already under its root.
bool DisplayObject::onStage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return stage_->started() && o == &stage_->root();
}

// One hidden ancestor is enough to hide the object. Alpha plays no part: at alpha 0 it still
// counts as shown.
bool DisplayObject::shown() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->visible_) return false;
    return onStage();
}

// ---------------------------------------------------------------- Picture, TextField

Picture::Picture(Stage& stage, std::string name, std::shared_ptr<const PictureAsset> asset)
    : DisplayObject(Kind::Picture, stage, std::move(name)), asset_(std::move(asset)) {}

Rect Picture::contentBounds() const {
    return {0, 0, asset_->width, asset_->height};
}

TextField::TextField(Stage& stage, std::string name, TextStyle style, std::string text,
                     std::string context)
    : DisplayObject(Kind::Text, stage, std::move(name)),
      style_(std::move(style)),
      text_(std::move(text)),
      context_(std::move(context)) {}

// An empty context marks a text set by code, shown as it is. Otherwise the translation is kept and
// looked up again at the first read after the catalogue's generation has moved on.
const std::string& TextField::text() const {
    if (context_.empty()) return text_;
    if (shownGeneration_ != catalogueGeneration()) {
        shown_ = translated(context_, text_);
        shownGeneration_ = catalogueGeneration();
    }
    return shown_;
}

// Setting even the same text on a field with a context goes through, since it clears the context:
// after setText("Start") the field reads "Start" in every language.
void TextField::setText(const std::string& t) {
    if (text_ != t || !context_.empty()) text_ = t, context_.clear(), touch();
}

// Marks the stage as changed and no more; text() does the new lookup when it is next read.
void TextField::retranslate() {
    if (!context_.empty()) touch();
}

// The box the style gives, not the extent of the words in it.
Rect TextField::contentBounds() const {
    return {0, 0, style_.width, style_.height};
}

// ---------------------------------------------------------------- Clip

Clip::Clip(Stage& stage, const ClipClass& cls, std::string name)
    : DisplayObject(Kind::Clip, stage, std::move(name)), class_(&cls) {}

Clip::~Clip() {
    // Behaviours may hold pointers into the children: let them go first.
    behaviour_.reset();
    // A child held elsewhere can outlive this clip, and its parent pointer would then dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

std::shared_ptr<Clip> Clip::create(Stage& stage, const ClipClass& cls, std::string name) {
    // The shared pointer has to exist before listIfPlaying(), which calls shared_from_this(); that
    // could not work from the constructor.
    std::shared_ptr<Clip> clip(new Clip(stage, cls, std::move(name)));
    clip->frame_ = 1;
    clip->playing_ = cls.frames > 1 && !cls.stops.count(1);
    clip->listIfPlaying();
    // The new child clips are put by, not run, so that runPendingActions() can start them after
    // this clip's own script.
    clip->pendingCreated_ = clip->rebuildChildren();
    clip->pendingActions_ = true;
    // Made after the children, so a behaviour finds them in place, and before the pending actions
    // run, so a script it adds for frame 1 is still in time.
    if (auto* factory = stage.registry().find(cls.behaviour)) clip->behaviour_ = (*factory)(*clip);
    return clip;
}

std::shared_ptr<Clip> Clip::createGroup(Stage& stage, std::string name) {
    // Clips keep the address of their class, so the one shared by all groups has to be static.
    static const ClipClass group = [] {
        ClipClass c;
        c.behaviour = "";
        return c;
    }();
    return create(stage, group, std::move(name));
}

const std::string& Clip::className() const {
    return class_->name;
}

int Clip::totalFrames() const {
    return class_->frames;
}

// The label nearest at or before the current frame: with labels at 1 and 10, frame 12 gives the
// one at 10. Empty when no label has been reached.
std::string Clip::currentLabel() const {
    std::string best;
    int bestFrame = 0;
    for (const auto& [label, f] : class_->labels) {
        if (f <= frame_ && f > bestFrame) best = label, bestFrame = f;
    }
    return best;
}

int Clip::frameOfLabel(const std::string& label) const {
    return class_->frameOfLabel(label);
}

// Out-of-range frames go to the nearest end: in a clip of 20 frames, 99 gives 20 and 0 gives 1.
int Clip::resolveFrame(int frame) const {
    return std::clamp(frame, 1, class_->frames);
}

// The clip is not taken off the stage's list here; tickFrame() does nothing while it is halted.
void Clip::stop() {
    playing_ = false;
}
void Clip::play() {
    playing_ = class_->frames > 1;
    listIfPlaying();
}

// The flag keeps a clip from being listed twice when it is stopped and played again while still
// listed.
void Clip::listIfPlaying() {
    if (!playing_ || listedPlaying_) return;
    listedPlaying_ = true;
    stage().listPlaying(std::static_pointer_cast<Clip>(shared_from_this()));
}

void Clip::gotoAndStop(int frame) {
    playing_ = false;
    arrive(resolveFrame(frame));
}

void Clip::gotoAndPlay(int frame) {
    // Set before arriving, so that a stop on the target frame wins and halts the clip there. If
    // the clip already stands on that frame, arrive() returns at once and it plays on.
    playing_ = class_->frames > 1;
    listIfPlaying();
    arrive(resolveFrame(frame));
}

// A label that yields no positive frame leaves the clip wholly as it was, still playing if it was
// playing.
void Clip::gotoAndStop(const std::string& label) {
    int f = frameOfLabel(label);
    if (f > 0) gotoAndStop(f);
}

void Clip::gotoAndPlay(const std::string& label) {
    int f = frameOfLabel(label);
    if (f > 0) gotoAndPlay(f);
}

void Clip::nextFrame() {
    playing_ = false;
    if (frame_ < class_->frames) arrive(frame_ + 1);
}

void Clip::prevFrame() {
    playing_ = false;
    if (frame_ > 1) arrive(frame_ - 1);
}

void Clip::tickFrame() {
    if (!playing_ || class_->frames <= 1) return;
    // Wraps from the last frame to 1. The false marks an ordinary step, as against a jump, for the
    // stage's noteArrival().
    arrive(frame_ >= class_->frames ? 1 : frame_ + 1, false);
}

// One script per frame: a later one replaces the earlier. Adding one for the frame the clip
// already stands on does not run it.
void Clip::addFrameScript(int frame, std::function<void()> fn) {
    scripts_[frame] = std::move(fn);
}

DisplayObject* Clip::childAt(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// Of children sharing a name, the lowest in stacking order is found. A miss is reported to the
// stage, so this is no silent test for presence.
DisplayObject* Clip::child(const std::string& name) const {
    for (const auto& c : children_)
        if (c->name() == name) return c.get();
    stage_->lookupMissed(*this, name);
    return nullptr;
}

Clip* Clip::clip(const std::string& name) const {
    auto* c = child(name);
    return c ? c->asClip() : nullptr;
}

TextField* Clip::text(const std::string& name) const {
    auto* c = child(name);
    return c && c->kind() == Kind::Text ? static_cast<TextField*>(c) : nullptr;
}

// Goes down one name at a time: "panel.icon" asks this clip for "panel", then that clip for
// "icon". A part that is missing, or a middle part that is no clip, gives null.
DisplayObject* Clip::find(const std::string& path) const {
    const Clip* at = this;
    DisplayObject* found = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t dot = path.find('.', start);
        std::string part =
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!at) return nullptr;
        found = at->child(part);
        if (!found) return nullptr;
        if (dot == std::string::npos) return found;
        at = found->asClip();
        start = dot + 1;
    }
    return found;
}

int Clip::childIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

// `index` is the place after the move: in A, B, C, moving A to 2 first leaves B, C and then gives
// B, C, A. The child's layer stays what it was.
void Clip::setChildIndex(DisplayObject* child, int index) {
    int at = childIndex(child);
    if (at < 0) return;
    index = std::clamp(index, 0, static_cast<int>(children_.size()) - 1);
    if (index == at) return;
    auto keep = children_[at];
    children_.erase(children_.begin() + at);
    children_.insert(children_.begin() + index, keep);
    touch();
}

void Clip::raiseToTop(DisplayObject* child) {
    setChildIndex(child, static_cast<int>(children_.size()) - 1);
}

void Clip::addChild(std::shared_ptr<DisplayObject> child) {
    if (!child || child.get() == this) return;
    // Also taken when the old parent is this clip, so adding a child again moves it to the top.
    if (Clip* old = child->parent_) old->removeChild(child.get());
    child->parent_ = this;
    // A negative span marks a child as placed by code, which rebuildChildren() never drops or
    // moves. The very high layer makes timeline children that come later go in beneath it, and
    // puts it outside the class's layers, so masks() counts it as masked.
    child->span_ = -1;
    child->layer_ = 1 << 20;
    children_.push_back(std::move(child));
    touch();
}

// Removing a timeline child does not end its span: the next arrival on a frame that still shows
// the span makes a new object for it.
bool Clip::removeChild(DisplayObject* child) {
    int at = childIndex(child);
    if (at < 0) return false;
    // Keep it alive past the erase: the caller may hold only this pointer.
    auto keep = children_[at];
    children_.erase(children_.begin() + at);
    keep->parent_ = nullptr;
    touch();
    return true;
}

const std::optional<Rect>& Clip::mask() const {
    return class_->mask;
}

bool Clip::masks(const DisplayObject& child) const {
    if (!class_->mask) return false;
    // A negative layer becomes a huge index here, so it fails the range test below and counts as
    // masked, as does any layer the class does not have.
    const auto layer = static_cast<std::size_t>(child.layer_);
    return child.parent_ != this || layer >= class_->layers.size() ||
           !class_->layers[layer].unmasked;
}

Rect Clip::contentBounds() const {
    Rect cut, whole;
    for (const auto& c : children_) {
        if (!c->visible()) continue;
        // Two sums, because the mask cuts only some children: under a mask 100 wide, a masked
        // child 150 wide counts up to 100 and one in an unmasked layer in full. Without a mask
        // everything goes into `cut`, which is then left uncut.
        Rect& r = masks(*c) || !class_->mask ? cut : whole;
        r = r.united(c->transform().apply(c->contentBounds()));
    }
    if (class_->mask) cut = cut.intersected(*class_->mask);
    return cut.united(whole);
}

std::shared_ptr<DisplayObject> Clip::instantiate(const Placement& p) {
    std::shared_ptr<DisplayObject> obj;
    switch (p.kind) {
        case Placement::Kind::Clip:
            obj = Clip::create(*stage_, *p.clipClass, p.name);
            break;
        case Placement::Kind::Picture:
            obj = std::make_shared<Picture>(*stage_, p.name, p.picture);
            break;
        case Placement::Kind::Text:
            obj =
                std::make_shared<TextField>(*stage_, p.name, p.textStyle, p.source, p.textContext);
            break;
    }
    // Written straight to the fields, not through the setters: rebuildChildren() touches the stage
    // once for all the children it adds. It also sets the layer and parent, which are still
    // missing here.
    obj->x_ = p.props.x;
    obj->y_ = p.props.y;
    obj->scaleX_ = p.props.scaleX;
    obj->scaleY_ = p.props.scaleY;
    obj->alpha_ = p.props.alpha;
    obj->visible_ = p.props.visible;
    // A plain pointer into the clip class's keyframes, so the class has to outlive its clips.
    obj->placement_ = &p;
    obj->span_ = p.span;
    return obj;
}

namespace {

// Applies what changed between two keyframes of one span, leaving what code set alone.
void applyChanged(DisplayObject& o, const PlacedProps& from, const PlacedProps& to) {
    // Compares the two keyframes, not the object: if both have x 10 and code moved it to 50, it
    // stays at 50; if the second has 30, it goes to 30.
    if (from.x != to.x) o.setX(to.x);
    if (from.y != to.y) o.setY(to.y);
    if (from.scaleX != to.scaleX) o.setScaleX(to.scaleX);
    if (from.scaleY != to.scaleY) o.setScaleY(to.scaleY);
    if (from.alpha != to.alpha) o.setAlpha(to.alpha);
    if (from.visible != to.visible) o.setVisible(to.visible);
}

// Null when the span does not reach that keyframe; the object then holds its place with nothing to
// move towards.
const Placement* sameSpan(const Keyframe& k, int span) {
    for (const auto& p : k.items)
        if (p.span == span) return &p;
    return nullptr;
}

}  // namespace

namespace {

// Which spans a frame shows, and with which placement.
struct Want {
    int layer;
    const Placement* p;
    const Keyframe* key;
    const Keyframe* next;
    // How far between the two keyframes: 0 gives the placement in `key`, 1 the one in `next`.
    double t;
};

// Lists for rebuilding children, one pair per depth of clips being built inside clips being
// built, kept for their room: a playing clip arrives on a frame every tick.
struct Scratch {
    std::vector<ClipClass::Shown> shown;
    std::vector<Want> wants;
};
// Held by pointer so that each Scratch stays put when the vector grows: an outer rebuild still
// uses its own while a clip inside it takes the next.
thread_local std::vector<std::unique_ptr<Scratch>> tScratch;
thread_local std::size_t tScratchDepth = 0;

struct ScratchLease {
    Scratch& s;
    ScratchLease() : s(take()) {}
    ~ScratchLease() { --tScratchDepth; }
    // A copy would lower the depth a second time when destroyed, and two rebuilds would then share
    // one Scratch.
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    static Scratch& take() {
        if (tScratch.size() <= tScratchDepth) tScratch.push_back(std::make_unique<Scratch>());
        return *tScratch[tScratchDepth++];
    }
};

}  // namespace

// Brings the timeline children in line with frame_ and gives back the clips it made, without
// running their actions: that is left to the caller, once all children are in place.
std::vector<std::shared_ptr<Clip>> Clip::rebuildChildren() {
    ScratchLease lease;
    auto& shown = lease.s.shown;
    class_->shownAt(frame_, shown);
    auto& wants = lease.s.wants;
    wants.clear();
    for (const auto& s : shown)
        for (const auto& p : s.key->items) wants.push_back({s.layer, &p, s.key, s.next, s.t});

    // Layer and span together identify a timeline child. While both match, the same object lives
    // on across keyframes, with its variables, handlers and inner state.
    auto wanted = [&](const DisplayObject& c) -> const Want* {
        if (c.span_ < 0) return nullptr;
        for (const auto& w : wants)
            if (w.layer == c.layer_ && w.p->span == c.span_) return &w;
        return nullptr;
    };

    // Drop timeline children whose span this frame leaves.
    bool changed = false;
    // Holds the dropped children until the function ends, so that none is destroyed, behaviour and
    // all, while children_ is being walked.
    std::vector<std::shared_ptr<DisplayObject>> dropped;
    for (auto it = children_.begin(); it != children_.end();) {
        if ((*it)->span_ >= 0 && !wanted(**it)) {
            dropped.push_back(*it);
            (*it)->parent_ = nullptr;
            it = children_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }

    std::vector<std::shared_ptr<Clip>> created;
    for (const auto& w : wants) {
        DisplayObject* existing = nullptr;
        for (const auto& c : children_)
            if (c->layer_ == w.layer && c->span_ == w.p->span) existing = c.get();
        if (existing) {
            if (existing->placement_ != w.p) {
                applyChanged(*existing, existing->placement_->props, w.p->props);
                existing->placement_ = w.p;
            }
        } else {
            auto obj = instantiate(*w.p);
            obj->layer_ = w.layer;
            obj->parent_ = this;
            // Above every child of a lower or equal layer that is already there.
            std::size_t at = 0;
            // With layers 0, 0, 2 present, a child of layer 1 goes in at index 2, giving 0, 0, 1,
            // 2.
            for (std::size_t i = 0; i < children_.size(); ++i)
                if (children_[i]->layer_ <= w.layer) at = i + 1;
            children_.insert(children_.begin() + static_cast<long>(at), obj);
            if (obj->isClip()) created.push_back(std::static_pointer_cast<Clip>(obj));
            existing = obj.get();
            changed = true;
        }
        if (w.next) {
            if (const Placement* to = sameSpan(*w.next, w.p->span)) {
                const auto& a = w.p->props;
                const auto& b = to->props;
                // Set afresh on each arrival, so between keyframes these five values override what
                // code set: x from 10 to 30 at t 0.25 gives 15. Visibility is not blended.
                auto lerp = [&](double u, double v) { return u + (v - u) * w.t; };
                existing->setX(lerp(a.x, b.x));
                existing->setY(lerp(a.y, b.y));
                existing->setScaleX(lerp(a.scaleX, b.scaleX));
                existing->setScaleY(lerp(a.scaleY, b.scaleY));
                existing->setAlpha(lerp(a.alpha, b.alpha));
            }
        }
    }
    if (changed) touch();
    return created;
}

// Arriving on the current frame does nothing, so its script does not run again. The stop is
// applied before the scripts, so a script that calls play() has the last word.
void Clip::arrive(int frame, bool jumped) {
    if (frame == frame_) return;
    frame_ = frame;
    if (class_->stops.count(frame)) playing_ = false;
    touch();
    auto created = rebuildChildren();
    stage().noteArrival(*this, jumped, created.size());
    runArrival(std::move(created));
}

void Clip::runArrival(std::vector<std::shared_ptr<Clip>> created) {
    // An action may drop this very clip from its parent: keep it alive until the arrival ends.
    auto keep = std::static_pointer_cast<Clip>(shared_from_this());
    auto it = scripts_.find(frame_);
    if (it != scripts_.end()) {
        auto fn = it->second;  // the action may replace itself
        fn();
    }
    // The children made by this arrival, in stacking order as it stands now.
    std::sort(created.begin(), created.end(), [&](const auto& a, const auto& b) {
        return childIndex(a.get()) < childIndex(b.get());
    });
    for (auto& c : created) {
        // The script, or an earlier child's actions, may have removed this one or sent the clip to
        // another frame; such a child is skipped.
        if (c->parent_ == this) c->runPendingActions();
    }
}

void Clip::runPendingActions() {
    if (!pendingActions_) return;
    // Cleared first, so a call made from within the actions does nothing and they run once.
    // Through runArrival() the call goes on down to the child clips made with this one.
    pendingActions_ = false;
    auto created = std::move(pendingCreated_);
    pendingCreated_.clear();
    runArrival(std::move(created));
}

// Compares upright boxes on the stage, after the masks have cut them, not the drawn shapes.
// Whether either object is itself visible is not asked.
bool hitTestObject(const DisplayObject& a, const DisplayObject& b) {
    return a.stageBounds().intersects(b.stageBounds());
}

}  // namespace engine
