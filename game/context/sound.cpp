/*
 * Maps each cue to the sound name the art uses and passes plays and muting on to the device, if
 * there is one. The mute setting goes two ways: setSoundMuted() changes the device and the
 * settings record, and loadSoundSetting() brings the stored value back to the device.
 */
#include "game/context/sound.hpp"

#include "game/context/platform.hpp"

namespace game {

const std::vector<CueRow>& cues() {
    static const std::vector<CueRow> rows = {
        {Cue::Button, "Button", "a press on a bar item, the start of a pick-up, an item used up"},
        {Cue::PickUp, "PickUp", "a picked-up item landing in the bar"},
        {Cue::Refused, "Refused", "a dragged item that fits nowhere flying back"},
        {Cue::Used, "Used", "an item used on its target"},
        {Cue::Reveal, "Reveal", "an object opening to show what it holds"},
        {Cue::LockWheel, "LockWheel", "a code lock's wheel turned one step"},
        {Cue::LockOpen, "LockOpen", "a code lock opening"},
        {Cue::Door, "Door", "the exit door opening"},
        {Cue::End, "End", "the end screen"},
    };
    return rows;
}

const char* cueName(Cue cue) {
    for (const CueRow& r : cues())
        if (r.cue == cue) return r.name;
    return "";
}

void play(Cue cue) {
    if (auto* s = platform().sound) s->play(cueName(cue));
}

bool soundMuted() {
    auto* s = platform().sound;
    return s && s->muted();
}

void setSoundMuted(bool muted) {
    if (auto* s = platform().sound) s->setMuted(muted);
    setPlayerFlag(kMutedKey, muted);
}

void loadSoundSetting() {
    auto* s = platform().sound;
    // Without a settings record the device keeps the mute state it has; with a record but no
    // stored value it is unmuted.
    if (!s || !platform().playerSettings) return;
    s->setMuted(playerFlag(kMutedKey, false));
}

}  // namespace game
