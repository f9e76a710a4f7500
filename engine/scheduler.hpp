#pragma once
// The one clock of the game. Time is whole milliseconds from the start, advanced only by the
// caller (the window's loop from the real clock, the headless runner from the script).
//
// Everything that is due (frame ticks, interval firings, delays, tween ends) is one event in one
// queue. Events run in the order of their due time; events due at the same millisecond run in
// the order they were scheduled (an interval's next firing is scheduled when it fires, a frame
// tick's successor when the tick runs, a tween's end when the tween starts). A frame tick first
// steps every running tween, then lets the frame listener (the stage) advance the clips.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace engine {

class DisplayObject;
using TimeMs = std::int64_t;

enum class Ease { Default, Linear, QuadOut, SineIn, BackOut };
double applyEase(Ease ease, double t);

struct TweenTo {
    std::optional<double> x = {}, y = {}, scaleX = {}, scaleY = {}, alpha = {};
};

class Scheduler {
public:
    using Handle = std::uint64_t;  // 0 is never a live handle

    explicit Scheduler(double frameRate = 30);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    TimeMs now() const { return now_; }
    double frameRate() const { return frameRate_; }

    Handle setInterval(TimeMs period, std::function<void()> fn);
    Handle setTimeout(TimeMs delay, std::function<void()> fn);
    // Stops an interval, a delay or a tween (a stopped tween does not complete). Unknown or
    // finished handles are ignored.
    void cancel(Handle h);
    bool pending(Handle h) const;

    // Moves the target's properties to the given values over `seconds`. A new tween takes over
    // the properties it moves from older tweens of the same target.
    Handle tween(const std::shared_ptr<DisplayObject>& target, double seconds, TweenTo to,
                 Ease ease = Ease::Default, std::function<void()> onComplete = {});
    std::size_t runningTweens() const { return tweens_.size(); }
    // Tweens started since the scheduler was made.
    std::uint64_t tweensStarted() const { return tweensStarted_; }

    void setFrameListener(std::function<void()> fn) { frameListener_ = std::move(fn); }

    // Runs, in order, everything due at or before t, then sets the clock to t.
    void advanceTo(TimeMs t);
    void advanceBy(TimeMs dt) { advanceTo(now_ + dt); }
    // When the next event is due.
    TimeMs nextDue() const;

private:
    struct Event {
        TimeMs due;
        std::uint64_t seq;
        Handle handle;
    };
    struct EventOrder {
        bool operator()(const Event& a, const Event& b) const {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        }
    };
    struct Job {
        enum class Kind { Timeout, Interval, FrameTick, TweenEnd } kind;
        TimeMs period = 0;
        std::function<void()> fn;
    };
    struct Tween;

    Handle schedule(Job job, TimeMs due);
    void runFrameTick();
    void stepTweens();
    void finishTween(Handle h);
    TimeMs frameTime(std::int64_t n) const;

    TimeMs now_ = 0;
    double frameRate_;
    std::int64_t frameNumber_ = 0;
    std::uint64_t seq_ = 0;
    Handle nextHandle_ = 1;
    std::set<Event, EventOrder> queue_;
    std::map<Handle, Job> jobs_;
    std::map<Handle, std::unique_ptr<Tween>> tweens_;
    std::uint64_t tweensStarted_ = 0;
    std::function<void()> frameListener_;
};

}  // namespace engine
