#pragma once
// Behaviours give clips of the art their code: frame actions and handlers. The art names a
// class ("Symbol14_219"); the registry maps that name to a C++ class that the clip owns.
#include "engine/display.hpp"
#include "engine/scheduler.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Behaviour {
public:
    explicit Behaviour(Clip& clip);
    virtual ~Behaviour();
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    Clip& clip() const { return clip_; }
    Stage& stage() const;
    Scheduler& scheduler() const;

    // A one-shot delay that is dropped if this behaviour's clip has gone by then.
    Scheduler::Handle after(TimeMs ms, std::function<void()> fn);
    // Wraps a callback so that it does nothing once this behaviour has gone.
    std::function<void()> guarded(std::function<void()> fn) const;
    // The same for a callback that is handed a result (a loaded picture).
    template <class Arg>
    std::function<void(const Arg&)> guarded(std::function<void(const Arg&)> fn) const {
        std::weak_ptr<bool> alive = alive_;
        return [alive, fn = std::move(fn)](const Arg& arg) {
            auto a = alive.lock();
            if (a && *a) fn(arg);
        };
    }
    // Runs fn on every frame tick from now until this behaviour goes.
    void everyFrame(std::function<void()> fn);

protected:
    void frame(int n, std::function<void()> fn) { clip_.addFrameScript(n, std::move(fn)); }

private:
    Clip& clip_;
    std::shared_ptr<bool> alive_;
    std::string frameKey_;
};

class BehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>(Clip&)>;
    void bind(const std::string& name, Factory factory) { factories_[name] = std::move(factory); }
    template <class T>
    void bind(const std::string& name) {
        bind(name, [](Clip& c) { return std::make_unique<T>(c); });
    }
    const Factory* find(const std::string& name) const {
        auto it = factories_.find(name);
        return it == factories_.end() ? nullptr : &it->second;
    }
    bool has(const std::string& name) const { return factories_.count(name) != 0; }

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace engine
