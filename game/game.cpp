#include "game/game.hpp"

#include "game/inventory/bar.hpp"
#include "game/objects/locks.hpp"
#include "game/objects/spot_clips.hpp"
#include "game/rooms/controller.hpp"
#include "game/rooms/room_table.hpp"
#include "game/services.hpp"
#include "game/shell/ads.hpp"
#include "game/shell/screens.hpp"
#include "game/state/my_var.hpp"

namespace game {

void install(engine::BehaviourRegistry& registry, engine::FieldRegistry& fields,
             const engine::Platform& p) {
    setPlatform(p);
    registry.bind<Ads>("Ads");
    registry.bind<Intro>("Intro");
    registry.bind<PauseOverlay>("PauseOverlay");
    registry.bind<FadeClip>("Symbol10_60");
    registry.bind<InventoryBar>("river_100");
    registry.bind<FlyingCopy>("Called");
    registry.bind<RoomWrapper>("Symbol46_29");
    for (const RoomSpec& spec : roomSpecs()) {
        const RoomSpec* s = &spec;
        registry.bind(spec.controllerClass,
                      [s](engine::Clip& c) { return std::make_unique<RoomController>(c, *s); });
    }
    for (const SpotLook& look : spotLooks()) {
        const SpotLook* l = &look;
        registry.bind(look.spotClass,
                      [l](engine::Clip& c) { return std::make_unique<SpotClip>(c, *l); });
    }
    for (const LockRow& row : lockRows()) {
        const LockRow* r = &row;
        registry.bind(row.cls, [r](engine::Clip& c) { return std::make_unique<CodeLock>(c, *r); });
    }
    registry.bind(screwdriverBox().cls,
                  [](engine::Clip& c) { return std::make_unique<ToolBox>(c, screwdriverBox()); });
    MyVar::registerFields(fields);
    // What the save record holds, for scripts that check what a run wrote.
    for (const char* key : {"array", "lastFrame"}) {
        std::string k = key;
        fields.add("Store." + k, [k]() -> engine::Value {
            if (!MyVar::so) return {};
            auto v = MyVar::so->read(k);
            return v ? *v : engine::Value();
        });
    }
    fields.add("Store.size", []() -> engine::Value {
        return MyVar::so ? engine::Value(static_cast<double>(MyVar::so->size())) : engine::Value();
    });
    Ads::registerFields(fields);
}

}  // namespace game
