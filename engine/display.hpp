#pragma once
// The display tree: clips with timelines, pictures and text fields.
//
// A clip shows one frame of its class's timeline at a time. Arriving at a frame (by playing into
// it or jumping to it) rebuilds the children from the art, keeping every child whose span the
// frame is still inside, and then runs the frame actions: the clip's own action first, then the
// first-frame actions of the children created by that arrival, in stacking order, depth first.
#include "engine/geometry.hpp"
#include "engine/value.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class DisplayObject;
class Clip;
class Stage;
class Behaviour;
struct ClipClass;
struct Placement;
struct PictureAsset;

enum class PointerEvent { Press, Click, Release };

struct PointerInfo {
    DisplayObject* target = nullptr;         // the object the pointer hit
    DisplayObject* currentTarget = nullptr;  // the object whose handler runs
    double stageX = 0;
    double stageY = 0;
};

using PointerHandler = std::function<void(const PointerInfo&)>;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    enum class Kind { Clip, Picture, Text };

    DisplayObject(Kind kind, Stage& stage, std::string name);
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    Kind kind() const { return kind_; }
    bool isClip() const { return kind_ == Kind::Clip; }
    Clip* asClip();
    const Clip* asClip() const;

    const std::string& name() const { return name_; }
    Clip* parent() const { return parent_; }
    Stage& stage() const { return *stage_; }
    // The root clip of the tree this object is in (itself when it has no parent).
    Clip* root();
    // Dotted path of names from the root clip, e.g. "dor2.dor.m3".
    std::string path() const;

    double x() const { return x_; }
    double y() const { return y_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    double alpha() const { return alpha_; }
    bool visible() const { return visible_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y);
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double v);
    void setAlpha(double v);
    void setVisible(bool v);

    // Takes pointer input itself.
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    // Shows the hand cursor while the pointer is over it.
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    // Keyboard focus is never used by the game; kept so code can state it.
    bool tabEnabled() const { return tabEnabled_; }
    void setTabEnabled(bool v) { tabEnabled_ = v; }

    // Handlers are keyed by name: attaching a key that is already attached has no effect.
    void addHandler(PointerEvent ev, const std::string& key, PointerHandler fn);
    void removeHandler(PointerEvent ev, const std::string& key);
    bool hasHandler(PointerEvent ev, const std::string& key) const;
    bool hasHandlers(PointerEvent ev) const;
    // Runs this object's own handlers for the event (no bubbling).
    void dispatch(PointerEvent ev, PointerInfo info);

    // Named values that code attaches to an object (a spot's "num", an item's "id").
    Value var(const std::string& name) const;
    void setVar(const std::string& name, Value v);

    // Local transform: own coordinates into the parent's.
    Transform transform() const { return {scaleX_, scaleY_, x_, y_}; }
    // Own coordinates into stage coordinates.
    Transform stageTransform() const;
    Point localToStage(Point p) const { return stageTransform().apply(p); }
    Point stageToLocal(Point p) const { return stageTransform().invert(p); }
    // Bounds of what is drawn, in own coordinates: invisible children do not count.
    virtual Rect contentBounds() const = 0;
    // Bounds in stage coordinates (empty when nothing is drawn).
    Rect stageBounds() const;

    // Attached to the stage's root.
    bool onStage() const;
    // Visible, with every ancestor visible, and on the stage.
    bool shown() const;

    // The placement of the art that created this object (null for code-made objects).
    const Placement* placement() const { return placement_; }

protected:
    friend class Clip;
    void touch();

    Kind kind_;
    Stage* stage_;
    std::string name_;
    Clip* parent_ = nullptr;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, alpha_ = 1;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    bool buttonMode_ = false;
    bool tabEnabled_ = false;

    // Timeline bookkeeping: which layer and span of the parent's art made this child.
    const Placement* placement_ = nullptr;
    int layer_ = 1 << 20;
    int span_ = -1;

private:
    struct Handler {
        std::string key;
        std::shared_ptr<PointerHandler> fn;
    };
    std::map<PointerEvent, std::vector<Handler>> handlers_;
    std::map<std::string, Value> vars_;
};

class Picture : public DisplayObject {
public:
    Picture(Stage& stage, std::string name, std::shared_ptr<const PictureAsset> asset);
    const PictureAsset& asset() const { return *asset_; }
    Rect contentBounds() const override;

private:
    std::shared_ptr<const PictureAsset> asset_;
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string font = "font2";
    double size = 20;
    std::uint32_t color = 0x000000;  // 0xRRGGBB
    TextAlign align = TextAlign::Left;
    double width = 100;
    double height = 24;
    // A text wider than the field breaks at spaces onto more lines; a shrinking field keeps
    // each line whole and draws the text smaller until its widest line fits.
    bool shrink = false;
};

class TextField : public DisplayObject {
public:
    // `context`: where the art's text stands, by which the current catalogue translates it;
    // empty for a text that is shown as it is.
    TextField(Stage& stage, std::string name, TextStyle style, std::string text,
              std::string context = {});
    // The text shown: the art's looked up in the current catalogue, or what code set.
    const std::string& text() const;
    // What code sets is shown as it is: the code composes it in the player's language.
    void setText(const std::string& t);
    // The art's text, before its translation, and where it stands; empty once code set one.
    const std::string& sourceText() const { return text_; }
    const std::string& context() const { return context_; }
    // Draws it again after the language changed.
    void retranslate();
    const TextStyle& style() const { return style_; }
    Rect contentBounds() const override;

private:
    TextStyle style_;
    std::string text_;
    std::string context_;
    mutable std::string shown_;
    mutable std::uint64_t shownGeneration_ = ~std::uint64_t{0};
};

class Clip : public DisplayObject {
public:
    // Creates a clip of the class, builds its first frame (children included, recursively) and
    // binds its behaviour. Frame actions do not run until runPendingActions() (the parent's
    // arrival does that for children it creates; the stage does it for the root).
    static std::shared_ptr<Clip> create(Stage& stage, const ClipClass& cls, std::string name);
    // An empty clip of one frame and no class, for code to fill with children of its own.
    static std::shared_ptr<Clip> createGroup(Stage& stage, std::string name);
    ~Clip() override;

    const ClipClass& clipClass() const { return *class_; }
    const std::string& className() const;

    int currentFrame() const { return frame_; }
    int totalFrames() const;
    // The label at or before the current frame; empty when there is none.
    std::string currentLabel() const;
    bool isPlaying() const { return playing_; }
    // The frame number of a label, or 0.
    int frameOfLabel(const std::string& label) const;

    void stop();
    void play();
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void nextFrame();
    void prevFrame();
    // Advances a playing clip by one frame (the stage's frame tick). Loops to frame 1.
    void tickFrame();

    // Frame actions, registered by behaviours. One action per frame; a later one replaces it.
    void addFrameScript(int frame, std::function<void()> fn);

    // Lets children take pointer input.
    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

    std::size_t numChildren() const { return children_.size(); }
    DisplayObject* childAt(std::size_t index) const;
    // The first child of that name in stacking order (bottom first), or null.
    DisplayObject* child(const std::string& name) const;
    Clip* clip(const std::string& name) const;
    TextField* text(const std::string& name) const;
    // A dotted path of child names below this clip ("dor.m3.box"); null when any step is missing.
    DisplayObject* find(const std::string& path) const;
    // Stacking position (0 = bottom), or -1.
    int childIndex(const DisplayObject* child) const;
    // Moves a child to a stacking position (clamped to the valid range).
    void setChildIndex(DisplayObject* child, int index);
    void raiseToTop(DisplayObject* child);
    // Children that code adds stay until code removes them: no frame of the timeline drops
    // them. The child is taken from any parent it has and put on top.
    void addChild(std::shared_ptr<DisplayObject> child);
    // Takes a child (one the art placed, too) off this clip; false when it is not a child.
    bool removeChild(DisplayObject* child);
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

    // Drawing and hit tests of children are cut to this rectangle of own coordinates.
    const std::optional<Rect>& mask() const;
    // Whether the mask cuts this child: not when its layer of the art is unmasked.
    bool masks(const DisplayObject& child) const;

    Behaviour* behaviour() const { return behaviour_.get(); }
    template <class T>
    T* behaviourAs() const {
        return dynamic_cast<T*>(behaviour_.get());
    }

    Rect contentBounds() const override;

    // Runs the first-frame actions of a freshly created clip (and of its new children) once.
    void runPendingActions();

private:
    Clip(Stage& stage, const ClipClass& cls, std::string name);
    // Goes to the frame and, if it differs from the current one, rebuilds children and runs the
    // arrival actions.
    void arrive(int frame, bool jumped = true);
    // Rebuilds children for frame_; returns the clips created.
    std::vector<std::shared_ptr<Clip>> rebuildChildren();
    void runArrival(std::vector<std::shared_ptr<Clip>> created);
    std::shared_ptr<DisplayObject> instantiate(const Placement& p);
    int resolveFrame(int frame) const;

    const ClipClass* class_;
    int frame_ = 0;
    bool playing_ = true;
    // On the stage's list of clips that may be playing (see Stage::tick).
    bool listedPlaying_ = false;
    void listIfPlaying();
    friend class Stage;
    bool mouseChildren_ = true;
    bool pendingActions_ = false;
    std::vector<std::shared_ptr<Clip>> pendingCreated_;
    std::vector<std::shared_ptr<DisplayObject>> children_;
    std::map<int, std::function<void()>> scripts_;
    std::unique_ptr<Behaviour> behaviour_;
};

// Bounding-rectangle hit test of two objects in stage coordinates.
bool hitTestObject(const DisplayObject& a, const DisplayObject& b);

// Inline: every walk of the tree asks this of every object.
inline Clip* DisplayObject::asClip() {
    return isClip() ? static_cast<Clip*>(this) : nullptr;
}
inline const Clip* DisplayObject::asClip() const {
    return isClip() ? static_cast<const Clip*>(this) : nullptr;
}

}  // namespace engine
