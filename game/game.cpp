#include "game/game.hpp"

#include "game/inventory/bar.hpp"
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
        registry.bind(spec.controllerClass, [s](engine::Clip& c) { return std::make_unique<RoomController>(c, *s); });
    }
    MyVar::registerFields(fields);
    Ads::registerFields(fields);
}

}  // namespace game
