#pragma once
// The stage: the root clip, the pointer and the frame ticks.
//
// Pointer routing: an event goes to the topmost object under the pointer that may take it:
// hidden objects and what lies outside a clip's mask are not hit; a clip whose children may
// not take input takes hits on its content itself (if it takes input); a clip that does not
// take input itself lets hits on its own pictures fall through to what lies below. Pictures
// and texts never take input: hitting one hits the clip that holds it. The event then bubbles
// from the target up through its ancestors. A press is the pointer going down on an object, a
// click is down and up on the same object, and the stage-wide release reaches the stage's
// release handlers whatever lies under the pointer, locked or not. A picture is hit only where
// it is drawn (engine/hit_shape.hpp); a text field on its whole box.
#include "engine/behaviour.hpp"
#include "engine/display.hpp"
#include "engine/hit_shape.hpp"
#include "engine/library.hpp"
#include "engine/scheduler.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What the clips did since the stage started, for tools that relate costs to events (the
// window's frame-time trace). Counted, never acted on.
struct StageActivity {
    std::uint64_t rootFrames = 0;    // the root arrived on another frame
    std::uint64_t jumps = 0;         // a clip below the root was sent to another frame by code
    std::uint64_t clipsCreated = 0;  // clips made by frame arrivals
};

class Stage {
public:
    Stage(std::shared_ptr<const Library> library, const BehaviourRegistry& registry,
          Scheduler& scheduler);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Creates the root clip from the library's root class and runs its first frame.
    void start();
    Clip& root() const { return *root_; }
    bool started() const { return root_ != nullptr; }
    const Library& library() const { return *library_; }
    const BehaviourRegistry& registry() const { return registry_; }
    Scheduler& scheduler() const { return scheduler_; }
    double width() const { return library_->stageWidth(); }
    double height() const { return library_->stageHeight(); }

    // How the stage fills a screen of another shape: stretched over all of it (the start), or
    // whole at its own shape, as large as fits, centred between black bars.
    enum class ScaleMode { Stretch, KeepShape };
    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode mode) {
        if (mode != scaleMode_) touch();
        scaleMode_ = mode;
    }
    // Where the stage shows on a screen of w x h (pixels, or any unit), in the screen's units.
    Rect placeOn(double w, double h) const;
    // The stage point under a point of that screen (outside the stage: its nearest edge).
    Point toStage(double x, double y, double w, double h) const;

    // Pointer input in stage coordinates.
    void pointerDown(double x, double y);
    void pointerMove(double x, double y);
    void pointerUp(double x, double y);
    Point pointer() const { return pointer_; }
    bool pointerIsDown() const { return pointerDown_; }
    // Told of every pointer event before it is routed: the recorder of a played game. What a
    // key's handler does with the pointer (keyboard play presses through it) is the key's
    // doing and is not told: the key is.
    enum class PointerInput { Down, Move, Up };
    using InputListener = std::function<void(PointerInput, double x, double y)>;
    void setInputListener(InputListener listener) { inputListener_ = std::move(listener); }
    // The object a pointer event at (x, y) would go to, or null.
    DisplayObject* hitTarget(double x, double y) const;
    // True when the object under the pointer (or an ancestor of it) asks for the hand cursor.
    bool handCursor() const;
    // The same, unless a picture under the pointer is still being shaped (see
    // ShapeSource::ready): then nothing, and the shape is on its way. The cursor is only a
    // look; it must not hold up a frame while a new close-up's pictures are shaped.
    std::optional<bool> handCursorIfKnown(bool wait = false) const;
    // Whether something drawn inside the object (shown, inside its masks) lies under (x, y),
    // whether or not it would take a press there.
    bool drawnAt(const DisplayObject& o, double x, double y) const;
    // Who tells the pictures' drawn pixels; without one, a picture is hit on its rectangle.
    void setShapeSource(ShapeSource* source) { shapes_.setSource(source); }
    const HitShapes& hitShapes() const { return shapes_; }

    void addReleaseHandler(const std::string& key, PointerHandler fn);
    void removeReleaseHandler(const std::string& key);
    bool hasReleaseHandler(const std::string& key) const;

    // A key pressed on a device that has keys, by its name ("H", "Escape"); what a key means is
    // the game's business. Handlers are keyed like the release handlers.
    using KeyHandler = std::function<void(const std::string& key)>;
    void addKeyHandler(const std::string& name, KeyHandler fn);
    void removeKeyHandler(const std::string& name);
    // The same for keys let go (and a gesture ending, such as "TwoFingers").
    void addKeyUpHandler(const std::string& name, KeyHandler fn);
    void removeKeyUpHandler(const std::string& name);
    void keyUp(const std::string& key);
    void keyDown(const std::string& key);
    // Sees every key pressed before the handlers do; a key it takes (returns true for) reaches
    // none of them. Keyboard play takes Escape while it holds an item, to put the item back.
    using KeyGrab = std::function<bool(const std::string& key)>;
    void setKeyGrab(KeyGrab grab) { keyGrab_ = std::move(grab); }
    // Told of every key pressed and let go, before anything handles it (the recorder).
    using KeyListener = std::function<void(bool down, const std::string& key)>;
    void setKeyListener(KeyListener listener) { keyListener_ = std::move(listener); }

    // The object's registration point follows the pointer until stopDrag(), `lift` stage units
    // above it (see setDragLift).
    void startDrag(DisplayObject& obj);
    // With a finger as the pointer, a dragged object is drawn a fingertip above it, so that
    // the finger hides neither it nor what it is dragged onto; the drop test takes the object
    // where it is drawn. 0 (a mouse): on the pointer itself.
    void setDragLift(double lift) {
        if (lift == lift_) return;
        lift_ = lift;
        followDrag();
    }
    double dragLift() const { return lift_; }
    void stopDrag();
    DisplayObject* dragged() const { return dragged_.lock().get(); }

    bool systemPointerHidden() const { return pointerHidden_; }
    void setSystemPointerHidden(bool hidden);

    // While set, told of every child looked up by name and not found (a checking tool's view
    // of what the code expects of the art).
    using LookupWatch = std::function<void(const Clip& parent, const std::string& name)>;
    void setLookupWatch(LookupWatch watch) { lookupWatch_ = std::move(watch); }
    void lookupMissed(const Clip& parent, const std::string& name) const {
        if (lookupWatch_) lookupWatch_(parent, name);
    }

    // The game is about to send `clip` to `label` (a room behind a fade): whoever draws may
    // rasterise what that frame shows meanwhile. The latest word counts; nothing of the game
    // changes.
    void foresee(const Clip& clip, const std::string& label);
    struct Foreseen {
        const ClipClass* cls = nullptr;
        int frame = 0;
        Transform at;  // the clip's own coordinates into the stage's
    };
    const Foreseen& foreseen() const { return foreseen_; }
    std::uint64_t foreseenSerial() const { return foreseenSerial_; }
    // The pictures `cls` shows at `frame`, the clips it places at their first frame, each with
    // its own coordinates into the stage's; shown and not transparent by the art.
    static void forEachPictureShown(
        const ClipClass& cls, int frame, const Transform& at,
        const std::function<void(const PictureAsset&, const Transform&)>& fn);

    // Bumped by every change that can alter what is drawn.
    std::uint64_t revision() const { return revision_; }
    void touch() { ++revision_; }

    // Runs on every frame tick, after the clips have advanced, in the order added. Keys work
    // as for handlers: adding a key that is there has no effect.
    void addFrameHandler(const std::string& key, std::function<void()> fn);
    void removeFrameHandler(const std::string& key);

    // The frame tick: advances every playing clip by one frame, then runs the frame handlers.
    void tick();

    // Told by a clip that starts playing; the tick looks at listed clips only, not the tree.
    void listPlaying(const std::shared_ptr<Clip>& clip) { listedPlaying_.push_back(clip); }

    const StageActivity& activity() const { return activity_; }
    // Told by a clip arriving on another frame: `jumped` when code sent it there.
    void noteArrival(const Clip& clip, bool jumped, std::size_t created) {
        if (root_.get() == &clip)
            ++activity_.rootFrames;
        else if (jumped)
            ++activity_.jumps;
        activity_.clipsCreated += created;
    }

private:
    void followDrag();
    void bubble(PointerEvent ev, DisplayObject* target, double x, double y);

    std::shared_ptr<const Library> library_;
    const BehaviourRegistry& registry_;
    Scheduler& scheduler_;
    std::shared_ptr<Clip> root_;
    Point pointer_;
    bool pointerDown_ = false;
    std::weak_ptr<DisplayObject> pressed_;
    std::weak_ptr<DisplayObject> dragged_;
    double lift_ = 0;
    bool pointerHidden_ = false;
    HitShapes shapes_;
    InputListener inputListener_;
    KeyGrab keyGrab_;
    KeyListener keyListener_;
    int handlingKey_ = 0;  // depth of key handlers running
    std::uint64_t revision_ = 1;
    ScaleMode scaleMode_ = ScaleMode::Stretch;
    Foreseen foreseen_;
    std::uint64_t foreseenSerial_ = 0;
    StageActivity activity_;
    std::vector<std::weak_ptr<Clip>> playing_;
    std::vector<std::weak_ptr<Clip>> listedPlaying_;
    struct ReleaseHandler {
        std::string key;
        std::shared_ptr<PointerHandler> fn;
    };
    std::vector<ReleaseHandler> releaseHandlers_;
    LookupWatch lookupWatch_;
    struct FrameHandler {
        std::string key;
        std::shared_ptr<std::function<void()>> fn;
    };
    std::vector<FrameHandler> frameHandlers_;
    std::vector<std::shared_ptr<std::function<void()>>> runningHandlers_;
    std::map<std::string, std::shared_ptr<KeyHandler>> keyHandlers_;
    std::map<std::string, std::shared_ptr<KeyHandler>> keyUpHandlers_;
};

}  // namespace engine
