#pragma once
// The game's entry point: binds the game's behaviours to the art's class names and registers
// its named state for automation scripts.
#include "engine/automation.hpp"
#include "engine/behaviour.hpp"
#include "engine/platform.hpp"

namespace game {

void install(engine::BehaviourRegistry& registry, engine::FieldRegistry& fields,
             const engine::Platform& platform);

}  // namespace game
