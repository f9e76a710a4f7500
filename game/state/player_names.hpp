#pragma once
// What the player reads: the names of rooms (by what is seen in them), spots, items and objects,
// and the short captions that answer a tap or a drop that does nothing. The hints, the room's
// name on entry and every caption read this one table.
#include "engine/catalogue.hpp"

#include <string>
#include <vector>

namespace game {

// The player-facing name under `key`, or null: "room f4", "spot f1 3", "item 34",
// "object RoundHolder" (an object class that is not simply the spot it stands in).
const char* playerName(const std::string& key);
// That name in the player's language, in a grammatical case ("dative"; empty: as it stands
// alone); empty when the table has no such key.
std::string nameIn(const std::string& key, const std::string& grammar = {});
// `name` with its first letter a capital, as a caption or a hint's line starts (UTF-8).
std::string capitalised(std::string name);

// The answers to a tap or a drop that changes nothing. None tells how a puzzle is solved.
enum class Caption {
    Locked,        // a spot whose close-up does not open yet
    Finished,      // a spot with nothing left in it
    WontMove,      // a fixed part of a close-up or a room view
    NotHere,       // a dragged item that fits nowhere it was dropped
    NothingOpens,  // a control whose outside page is not there on this device
    // A control that leads outside the game, before its page opens.
    OpensStore,  // the app store's pages: the rating page, the maker's games
    OpensVideo,  // the walkthrough's video page
    OpensPolicy  // the maker's privacy policy
};
// The caption in the player's language.
std::string captionText(Caption c);

// Every name and caption as a translator gets it, each name once per case.
void listNameTexts(std::vector<engine::TextEntry>& out);

}  // namespace game
