#pragma once
// What the game plays and when, by the names the art gives its sound files (art/library.json,
// "sounds"), and the player's mute setting. The art contract test checks that the art names a
// file for every row; tools/make_sounds.py makes the files.
#include <string>
#include <vector>

namespace game {

enum class Cue { Button, PickUp, Refused, Used, Reveal, LockWheel, LockOpen, Door, End };

struct CueRow {
    Cue cue;
    const char* name;  // as the art names the sound
    const char* when;  // where the game plays it
};

const std::vector<CueRow>& cues();
const char* cueName(Cue cue);

// Plays the cue on the device (nothing when muted or headless).
void play(Cue cue);

// The mute control of the pause screen. The setting lives in the settings record, under
// kMutedKey, never in the save record: a new game keeps it.
inline constexpr const char* kMutedKey = "muted";
bool soundMuted();
void setSoundMuted(bool muted);
// Applies the stored setting to the device; run once when the game is installed.
void loadSoundSetting();

}  // namespace game
