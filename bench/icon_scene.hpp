#pragma once
// A full-stage ground under `count` outlined icons in four colours, as a busy room would be:
// the engine's clip library for it, and where each icon lies, for drawing the same by hand.
#include "engine/library.hpp"
#include "engine/stage.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace bench {

inline std::string icon(const std::string& fill) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'>"
           "<circle cx='12' cy='13' r='10' fill='#000' fill-opacity='0.25'/>"
           "<circle cx='12' cy='12' r='10' fill='" +
           fill + "' stroke='#2a2230' stroke-width='2'/></svg>";
}
inline const std::string kGround =
    "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='480'><rect width='800' "
    "height='480' fill='#efe2c4'/></svg>";
inline std::string iconFill(int i) {
    const char* fills[] = {"#c8553d", "#3f8f8b", "#d9a441", "#7c9cc4"};
    return fills[i % 4];
}
// Icon i: a grid of 40 x 25, each further thousand shifted a little over the ones before.
inline int iconX(int i) {
    return (i % 40) * 20 - 2 + (i / 1000) % 10;
}
inline int iconY(int i) {
    return (i / 40 % 25) * 19 - 2 + (i / 1000) % 7;
}

struct IconScene {
    engine::Scheduler scheduler{30};
    engine::BehaviourRegistry registry;
    std::shared_ptr<engine::Library> library;
    std::unique_ptr<engine::Stage> stage;

    explicit IconScene(int count = 1000) {
        using nlohmann::json;
        json pictures = {{"ground.svg", kGround}};
        for (int i = 0; i < 4; ++i)
            pictures["icon" + std::to_string(i) + ".svg"] = icon(iconFill(i));
        json items = json::array({{{"picture", "ground.svg"}}});
        for (int i = 0; i < count; ++i)
            items.push_back({{"picture", "icon" + std::to_string(i % 4) + ".svg"},
                             {"x", iconX(i)},
                             {"y", iconY(i)}});
        json lib = {{"root", "Main"},
                    {"stage", {{"width", 800}, {"height", 480}, {"frameRate", 30}}},
                    {"pictures", pictures},
                    {"clips", {{"Main", {{"items", items}}}}}};
        library = engine::Library::fromJson(lib.dump());
        stage = std::make_unique<engine::Stage>(library, registry, scheduler);
        stage->start();
    }
};

}  // namespace bench
