#pragma once
// Keyboard play, for players without a pointer. Tab and Shift+Tab move a ring over what takes a
// press now, in the order the eye reads the screen (rows from the top, each from the left; the
// item bar beside the room is read as one column). Return presses the ringed thing through the
// same pointer routing as a finger, so a key does exactly what a tap there would do. Return on
// an item in the bar that a press picks up holds it: the ring moves to the first drop area on
// show, the item hovering over it, and Tab goes over the others (all of them, whatever the
// item, so the keys give away no more than the eye); Return lets go of it there. Escape puts
// the item back, as does Return while no drop area is on show.
#include "engine/automation.hpp"
#include "engine/geometry.hpp"
#include "engine/stage.hpp"

#include <string>
#include <vector>

namespace game {

// The keyboard play's state, owned by the main clip and reached through the game context.
struct KeyboardPlay {
    engine::Stage* stage = nullptr;
    std::string focus;  // the ringed stop's path; empty while nothing is ringed
    bool drop = false;  // the ringed stop is a drop area
    engine::Rect ringed;
    engine::Rect focusedAt;  // the ringed object's bounds when the ring came to it
    bool holding = false;    // the keys hold an item
    engine::Point origin;    // where the held item was picked up
};

struct FocusStop {
    std::string path;
    engine::Rect rect;  // stage coordinates
    bool drop = false;  // a drop area, offered while an item is held
};

// Where Tab goes now, in reading order: the drop areas while the keys hold an item, otherwise
// everything a tap reaches.
std::vector<FocusStop> focusOrder(const engine::Stage& stage);
// The ringed stop's path; empty while nothing is ringed.
const std::string& focusedPath();
// True from the Return that picked an item up to the one that lets go of it.
bool keysHoldItem();
// The Escape key, as a keyboard names it or as a script writes it (`key escape`).
inline bool isEscape(const std::string& key) {
    return key == "Escape" || key == "escape";
}

// Takes Tab, Shift+Tab and Return (and Escape while an item is held) on the stage, and keeps
// the ring on what it rings as things move; starts the context's keyboard play afresh.
void installKeyboardPlay(engine::Stage& stage);
// `Keys.focus` (the ringed path) and `Keys.holding` for scripts.
void registerKeyboardFields(engine::FieldRegistry& fields);

}  // namespace game
