/*
 * Passes the game's sounds to the page's audio object: the constructor registers each file under
 * its name, so play() need send only the name, and a mute flag kept here holds requests back.
 */
#include "web/page_sound.hpp"

#include <emscripten.h>

// clang-format off
EM_JS(void, sixrooms_sound_file, (const char* name, const char* path), {
    Module.sixroomsAudio.files[UTF8ToString(name)] = UTF8ToString(path);
});
EM_JS(void, sixrooms_sound_play, (const char* name), {
    Module.sixroomsAudio.play(UTF8ToString(name));
});
EM_JS(void, sixrooms_sound_stop, (), { Module.sixroomsAudio.stopAll(); });
// clang-format on

namespace web {

PageSound::PageSound(const engine::Library& library) {
    for (const auto& [name, path] : library.sounds())
        sixrooms_sound_file(name.c_str(), path.string().c_str());
}

void PageSound::play(const std::string& name) {
    if (!muted_) sixrooms_sound_play(name.c_str());
}

void PageSound::stopAll() {
    sixrooms_sound_stop();
}

void PageSound::setMuted(bool muted) {
    muted_ = muted;
    // Muting also cuts what is playing; unmuting does not resume it.
    if (muted) stopAll();
}

}  // namespace web
