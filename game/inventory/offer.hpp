#pragma once
// An item lying in a clip, waiting to be picked up: hidden once its taken flag is set; otherwise
// it shows the hand and a click sets the flag, hides it and flies it into the bar. The same for
// loose items in a room, rewards in an opened lock and the items a reveal clip uncovers.
#include "engine/display.hpp"
#include "game/state/my_var.hpp"

#include <functional>
#include <string>

namespace game {

// Offers child `child` of `holder` as item `id` (its taken flag from the catalogue).
// `beforeFlight` runs once the child is hidden and before the item flies into the bar: the
// panel's new items take the inspected item out first, so that the bar closes up before it.
// A missing child is left alone. Returns whether the child is still waiting to be taken.
bool offerItem(engine::Clip& holder, const std::string& child, int id,
               std::function<void()> beforeFlight = {});
// The key of an offered child's click handler.
inline std::string takeItemKey(const std::string& child) {
    return "take " + child;
}

}  // namespace game
