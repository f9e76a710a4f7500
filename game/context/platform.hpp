#pragma once
// The device services the game was installed with (kept in the game context).
#include "engine/platform.hpp"

#include <string>

namespace game {

const engine::Platform& platform();
void setPlatform(const engine::Platform& p);

// A yes-or-no setting of the player's settings record (the pause screen's switches): anything
// but a plain true or false there (a hand-edited file, say), or no record, gives `otherwise`.
bool playerFlag(const char* key, bool otherwise);
// Stores the setting and writes the record at once; nothing happens without a record.
void setPlayerFlag(const char* key, bool value);
// A text setting of the same record: anything but a text there, or no record, gives "".
std::string playerText(const char* key);
void setPlayerText(const char* key, const std::string& value);

}  // namespace game
