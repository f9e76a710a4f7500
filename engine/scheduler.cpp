/*
 * Runs delays, intervals, frame ticks and tween ends from one ordered queue as advanceTo moves the
 * clock. A handle links an event in queue_ with its record in jobs_ and, for a tween, its state in
 * tweens_, so whatever ends a job must clear all of them. Tweens move their targets on frame
 * ticks, and a separate end event puts the exact final values in place. Callbacks run inside
 * advanceTo and may schedule or cancel, so the bookkeeping for an event is done before its
 * callback runs.
 */
#include "engine/scheduler.hpp"

#include "engine/display.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

double applyEase(Ease ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::Default:  // the house default: quadratic ease-out
        case Ease::QuadOut:
            return 1 - (1 - t) * (1 - t);
        case Ease::SineIn:
            return 1 - std::cos(t * M_PI / 2);
        // Overshoots before settling: at t = 0.5, u is -0.5 and the result is about 1.088, so a
        // tween passes its end value and comes back.
        case Ease::BackOut: {
            const double s = 1.70158;
            double u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
    }
    return t;
}

// The target is held weakly, so a running tween does not keep its object alive.
struct Scheduler::Tween {
    std::weak_ptr<DisplayObject> target;
    TimeMs start = 0, end = 0;
    Ease ease = Ease::Default;
    struct Prop {
        int which;  // 0 x, 1 y, 2 scaleX, 3 scaleY, 4 alpha
        double from, to;
    };
    std::vector<Prop> props;
    std::function<void()> onComplete;
};

namespace {

double getProp(const DisplayObject& o, int which) {
    switch (which) {
        case 0:
            return o.x();
        case 1:
            return o.y();
        case 2:
            return o.scaleX();
        case 3:
            return o.scaleY();
        default:
            return o.alpha();
    }
}

void setProp(DisplayObject& o, int which, double v) {
    switch (which) {
        case 0:
            o.setX(v);
            break;
        case 1:
            o.setY(v);
            break;
        case 2:
            o.setScaleX(v);
            break;
        case 3:
            o.setScaleY(v);
            break;
        default:
            o.setAlpha(v);
            break;
    }
}

}  // namespace

Scheduler::Scheduler(double frameRate) : frameRate_(frameRate > 0 ? frameRate : 30) {
    Job tick{Job::Kind::FrameTick, 0, {}};
    schedule(std::move(tick), frameTime(1));
}

// Defaulted here because destroying the unique_ptrs in tweens_ needs the complete Tween type.
Scheduler::~Scheduler() = default;

// Computed from the frame number rather than by adding a rounded period, so rounding never builds
// up: at 30 frames a second the ticks fall at 33, 66 and 100 ms. The small addend keeps a quotient
// just under a whole millisecond from being floored to the one before.
TimeMs Scheduler::frameTime(std::int64_t n) const {
    return static_cast<TimeMs>(std::floor(static_cast<double>(n) * 1000.0 / frameRate_ + 1e-9));
}

Scheduler::Handle Scheduler::schedule(Job job, TimeMs due) {
    Handle h = nextHandle_++;
    jobs_.emplace(h, std::move(job));
    queue_.insert({due, seq_++, h});
    return h;
}

Scheduler::Handle Scheduler::setInterval(TimeMs period, std::function<void()> fn) {
    // A period of 0 would requeue the interval at the same due time and advanceTo would never
    // finish.
    period = std::max<TimeMs>(period, 1);
    return schedule({Job::Kind::Interval, period, std::move(fn)}, now_ + period);
}

Scheduler::Handle Scheduler::setTimeout(TimeMs delay, std::function<void()> fn) {
    return schedule({Job::Kind::Timeout, 0, std::move(fn)}, now_ + std::max<TimeMs>(delay, 0));
}

void Scheduler::cancel(Handle h) {
    if (jobs_.erase(h) == 0) return;
    tweens_.erase(h);
    // The queue is ordered by due time, not by handle, so the event has to be searched for.
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->handle == h) {
            queue_.erase(it);
            break;
        }
    }
}

bool Scheduler::pending(Handle h) const {
    return h != 0 && jobs_.count(h) != 0;
}

Scheduler::Handle Scheduler::tween(const std::shared_ptr<DisplayObject>& target, double seconds,
                                   TweenTo to, Ease ease, std::function<void()> onComplete) {
    ++tweensStarted_;
    auto tw = std::make_unique<Tween>();
    tw->target = target;
    tw->ease = ease;
    tw->onComplete = std::move(onComplete);
    // The order must match the indices that getProp and setProp switch on.
    const std::optional<double>* wanted[5] = {&to.x, &to.y, &to.scaleX, &to.scaleY, &to.alpha};
    for (int i = 0; i < 5; ++i)
        if (*wanted[i]) tw->props.push_back({i, target ? getProp(*target, i) : 0, **wanted[i]});

    // Older tweens of the same target give up the properties this one moves.
    std::vector<Handle> emptied;
    // An old tween left with some properties runs on and still completes; one left with none is
    // cancelled, so its onComplete never runs. Handles are collected first because cancel erases
    // from the map being walked.
    for (auto& [h, old] : tweens_) {
        if (old->target.lock() != target) continue;
        auto& ps = old->props;
        ps.erase(std::remove_if(ps.begin(), ps.end(),
                                [&](const Tween::Prop& p) {
                                    return std::any_of(
                                        tw->props.begin(), tw->props.end(),
                                        [&](const Tween::Prop& q) { return q.which == p.which; });
                                }),
                 ps.end());
        if (ps.empty()) emptied.push_back(h);
    }
    for (Handle h : emptied) cancel(h);

    TimeMs ms = static_cast<TimeMs>(std::llround(std::max(seconds, 0.0) * 1000));
    tw->start = now_;
    tw->end = now_ + ms;
    Handle h = schedule({Job::Kind::TweenEnd, 0, {}}, tw->end);
    tweens_.emplace(h, std::move(tw));
    return h;
}

void Scheduler::stepTweens() {
    for (auto& [h, tw] : tweens_) {
        auto target = tw->target.lock();
        // A zero-length tween is left to its end event; stepping it would divide by zero.
        if (!target || tw->end <= tw->start) continue;
        double t = static_cast<double>(now_ - tw->start) / static_cast<double>(tw->end - tw->start);
        double e = applyEase(tw->ease, t);
        for (const auto& p : tw->props) setProp(*target, p.which, p.from + (p.to - p.from) * e);
    }
}

void Scheduler::finishTween(Handle h) {
    auto it = tweens_.find(h);
    if (it == tweens_.end()) return;
    // Taken out of the map before onComplete runs, so a callback that starts another tween on this
    // target does not find the finished one.
    auto tw = std::move(it->second);
    tweens_.erase(it);
    auto target = tw->target.lock();
    if (!target) return;  // the object has gone: nothing to finish
    for (const auto& p : tw->props) setProp(*target, p.which, p.to);
    if (tw->onComplete) tw->onComplete();
}

void Scheduler::runFrameTick() {
    stepTweens();
    if (frameListener_) frameListener_();
}

TimeMs Scheduler::nextDue() const {
    return queue_.empty() ? now_ : queue_.begin()->due;
}

void Scheduler::advanceTo(TimeMs t) {
    while (!queue_.empty() && queue_.begin()->due <= t) {
        // Taken out as a node, so that what comes again (frame ticks, intervals) goes back in
        // the same node: a steady game allocates nothing per frame.
        auto node = queue_.extract(queue_.begin());
        Event& ev = node.value();
        // Callbacks see their event's due time as now(), not t: advancing from 0 to 100 fires a 30
        // ms interval at 30, 60 and 90.
        now_ = std::max(now_, ev.due);
        auto it = jobs_.find(ev.handle);
        if (it == jobs_.end()) continue;
        switch (it->second.kind) {
            case Job::Kind::Timeout: {
                // The job is erased before the call, so the handle is no longer pending inside its
                // own callback.
                auto fn = std::move(it->second.fn);
                jobs_.erase(it);
                if (fn) fn();
                break;
            }
            case Job::Kind::Interval: {
                // The next firing is queued before this one runs, so a handler that stops its
                // own interval stops it for good.
                ev.due += it->second.period;
                ev.seq = seq_++;
                queue_.insert(std::move(node));
                // A copy, because the handler may cancel its own interval and so destroy the
                // stored function while it runs.
                auto fn = it->second.fn;
                if (fn) fn();
                break;
            }
            case Job::Kind::FrameTick: {
                ++frameNumber_;
                ev.due = frameTime(frameNumber_ + 1);
                ev.seq = seq_++;
                queue_.insert(std::move(node));
                runFrameTick();
                break;
            }
            case Job::Kind::TweenEnd:
                jobs_.erase(it);
                finishTween(ev.handle);
                break;
        }
    }
    // The clock never goes back, even when t is earlier than now.
    now_ = std::max(now_, t);
}

}  // namespace engine
