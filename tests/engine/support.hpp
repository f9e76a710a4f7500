#pragma once
// Small clip libraries written in the tests, and a behaviour that logs its frame arrivals.
#include "engine/behaviour.hpp"
#include "engine/library.hpp"
#include "engine/scheduler.hpp"
#include "engine/stage.hpp"

#include <memory>
#include <string>
#include <vector>

namespace testlib {

inline const char* kSquare =
    R"(<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>)";

// A library whose clips are given as JSON text ("Name": {...}, ...) with the picture "sq" (10 x
// 10).
inline std::shared_ptr<engine::Library> library(const std::string& clips,
                                                const std::string& root = "Root") {
    std::string text = std::string(R"({"root": ")") + root + R"(", "pictures": {"sq": ")" +
                       kSquare + R"("}, "clips": {)" + clips + "}}";
    return engine::Library::fromJson(text, {}, "test.json");
}

// Every clip of a class bound to "Logger" writes "<name>:<frame>" into the log on each arrival.
struct Log {
    std::vector<std::string> lines;
    std::string joined() const {
        std::string s;
        for (const auto& l : lines) s += (s.empty() ? "" : " ") + l;
        return s;
    }
};

class Logger : public engine::Behaviour {
public:
    Logger(engine::Clip& c, Log& log) : Behaviour(c) {
        for (int f = 1; f <= c.totalFrames(); ++f)
            frame(f, [this, &log, f] {
                log.lines.push_back(clip().name() + ":" + std::to_string(f));
            });
    }
};

struct World {
    engine::Scheduler scheduler;
    engine::BehaviourRegistry registry;
    Log log;
    std::unique_ptr<engine::Stage> stage;

    explicit World(std::shared_ptr<engine::Library> lib,
                   const std::vector<std::string>& loggers = {}) {
        for (const auto& name : loggers)
            registry.bind(name,
                          [this](engine::Clip& c) { return std::make_unique<Logger>(c, log); });
        stage = std::make_unique<engine::Stage>(std::move(lib), registry, scheduler);
    }
    engine::Clip& root() { return stage->root(); }
    engine::DisplayObject* at(const std::string& path) { return root().find(path); }
    engine::Clip* clip(const std::string& path) {
        auto* o = at(path);
        return o ? o->asClip() : nullptr;
    }
};

}  // namespace testlib
