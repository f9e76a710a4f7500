#include "game/game.hpp"

namespace game {

void install(engine::BehaviourRegistry&, engine::FieldRegistry&, const engine::Platform&) {}

}  // namespace game
