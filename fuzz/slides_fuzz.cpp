// A slide-show list as the title screen's snow reads it: refused with a message, or gone through
// entry by entry, whatever its durations, winds, gravities and addresses say. Every entry stays
// more than 3 seconds, and the snow's wind, gravity and flakes stay numbers a frame can draw.
#include "engine/fakes.hpp"
#include "engine/report.hpp"
#include "fuzz/common.hpp"
#include "game/context/platform.hpp"
#include "game/effects/snow_effect.hpp"
#include "game/game.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr const char* kList = "/art/slides/show.xml";

// Hands over the list's bytes, and a small picture for every other address but those that
// name a missing file; on deliver(), as the main loop would.
class Loader : public engine::PictureLoader {
public:
    std::string list;
    void load(const std::string& address,
              std::function<void(const engine::LoadedPicture&)> done) override {
        waiting_.emplace_back(address, std::move(done));
    }
    void deliver() {
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& [address, done] : waiting) {
            engine::LoadedPicture r;
            if (address == kList) {
                r.ok = true;
                r.bytes = list;
            } else if (address.find("gone") == std::string::npos) {
                r.ok = true;
                r.bitmap = std::make_shared<engine::Bitmap>(8, 5);
            } else {
                r.error = "picture file not found: " + address;
            }
            done(r);
        }
    }

private:
    std::vector<std::pair<std::string, std::function<void(const engine::LoadedPicture&)>>> waiting_;
};

bool finite(const engine::DisplayObject* o) {
    return std::isfinite(o->x()) && std::isfinite(o->y()) && std::isfinite(o->scaleX()) &&
           std::isfinite(o->scaleY());
}

void check(const game::SnowEffect& snow) {
    if (!std::isfinite(snow.wind()) || !std::isfinite(snow.gravity()))
        fuzz::broken("wind " + std::to_string(snow.wind()) + ", gravity " +
                     std::to_string(snow.gravity()));
    for (int d = 0; d < game::SnowEffect::kLayers; ++d) {
        engine::Clip* layer = snow.layerGroup(d);
        for (std::size_t i = 0; i < layer->numChildren(); ++i)
            if (!finite(layer->childAt(i)))
                fuzz::broken("a flake of layer " + std::to_string(d) + " at " +
                             std::to_string(layer->childAt(i)->x()) + ", " +
                             std::to_string(layer->childAt(i)->y()));
    }
    if (auto* shown = snow.currentBackground(); shown && !finite(shown))
        fuzz::broken("a slide placed where no frame can draw it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A stage of the title screen's size holding the snow alone, with one flake a layer.
    static const auto library = [] {
        nlohmann::json lib = {
            {"root", "Root"},
            {"stage", {{"width", 800}, {"height", 480}, {"frameRate", 30}}},
            {"pictures",
             {{"star.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'/>"}}},
            {"clips",
             {{"Root",
               {{"items",
                 {{{"name", "snow"},
                   {"clip", "SnowEffect"},
                   {"settings", {{"numOfFlakes", 0}}}}}}}},
              {"SnowEffect", {{"items", {{{"picture", "star.svg"}}}}}}}}};
        return engine::Library::fromJson(lib.dump());
    }();
    static std::vector<std::string> reports;
    static const bool sink = [] {
        engine::setReportSink([](const std::string& m) { reports.push_back(m); });
        return true;
    }();
    (void)sink;
    reports.clear();

    Loader loader;
    loader.list.assign(reinterpret_cast<const char*>(data), size);
    engine::FakePictureDecoder decoder;
    engine::Scheduler scheduler(library->frameRate());
    engine::BehaviourRegistry registry;
    engine::FieldRegistry fields;
    game::install(registry, fields,
                  {.store = nullptr,
                   .network = nullptr,
                   .app = nullptr,
                   .browser = nullptr,
                   .sound = nullptr,
                   .pictures = &loader,
                   .decoder = &decoder,
                   .ads = nullptr,
                   .videoAds = nullptr,
                   .rating = nullptr,
                   .playerSettings = nullptr,
                   .languages = {}});
    engine::Stage stage(library, registry, scheduler);
    stage.start();
    auto* snow = stage.root().clip("snow")->behaviourAs<game::SnowEffect>();
    if (!snow || !snow->built()) fuzz::broken("the snow was not built");

    snow->loadList(kList);
    loader.deliver();
    std::string error;
    auto list = game::readSlideList(loader.list, error);
    if (!list || list->empty()) {
        if (reports.empty()) fuzz::broken("a list that shows nothing, without a message");
        return 0;
    }
    const double fps = library->frameRate();
    // Each entry for up to 80 frames (a change of wind takes 72), then the next one.
    for (std::size_t i = 0; i < std::min<std::size_t>(list->size() + 1, 8); ++i) {
        if (i > 0) snow->load();
        loader.deliver();
        // The count runs down to -1 before the next entry comes up.
        if (snow->framesToNextLoad() + 1 <= 3 * fps)
            fuzz::broken("an entry shown for " + std::to_string(snow->framesToNextLoad() + 1) +
                         " frames");
        for (int f = 0; f < 80 && snow->framesToNextLoad() > 1; ++f) {
            scheduler.advanceTo(scheduler.nextDue());
            check(*snow);
        }
    }
    return 0;
}
