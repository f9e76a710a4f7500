#pragma once
// The game's entry point: binds the game's behaviours to the art's class names and registers
// its named state for automation scripts.
#include "engine/automation.hpp"
#include "engine/behaviour.hpp"
#include "engine/catalogue.hpp"
#include "engine/library.hpp"
#include "engine/platform.hpp"

#include <vector>

namespace game {

void install(engine::BehaviourRegistry& registry, engine::FieldRegistry& fields,
             const engine::Platform& platform);

// Every text the player may read, as the translators' template lists it: the art's text fields,
// the names and captions, the hints' templates and words, the rating prompt's texts of the
// settings. The template, the art check and the catalogue status all read this one list.
std::vector<engine::TextEntry> gameTexts(const engine::Library& art);

}  // namespace game
