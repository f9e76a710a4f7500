#pragma once
// The device services the game was installed with.
#include "engine/platform.hpp"

namespace game {

const engine::Platform& platform();
void setPlatform(const engine::Platform& p);

}  // namespace game
