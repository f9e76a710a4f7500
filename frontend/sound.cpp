#include "frontend/sound.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

namespace frontend {
namespace {

// Enough voices for a press over a wheel's click over a door; more would only be noise.
constexpr int kChannels = 8;

}  // namespace

MixerSound::MixerSound(const engine::Library& library) {
    if (library.sounds().empty()) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "sixrooms: no sound (%s)\n", SDL_GetError());
        return;
    }
    audioStarted_ = true;
    // Small buffers: a press must be heard with the press, not a tenth of a second later.
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 512) != 0) {
        std::fprintf(stderr, "sixrooms: no sound (%s)\n", Mix_GetError());
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    for (const auto& [name, path] : library.sounds()) {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            std::fprintf(stderr, "sixrooms: the sound %s (%s) cannot be played: %s\n", name.c_str(),
                         path.c_str(), Mix_GetError());
            continue;
        }
        chunks_[name] = chunk;
    }
}

MixerSound::~MixerSound() {
    if (open_) Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    if (open_) Mix_CloseAudio();
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerSound::play(const std::string& name) {
    if (!open_ || muted_) return;
    auto it = chunks_.find(name);
    if (it == chunks_.end()) return;
    // With every voice busy the oldest gives way: the newest press is the one that matters.
    if (Mix_PlayChannel(-1, it->second, 0) < 0) {
        Mix_HaltChannel(Mix_GroupOldest(-1));
        Mix_PlayChannel(-1, it->second, 0);
    }
}

void MixerSound::stopAll() {
    if (open_) Mix_HaltChannel(-1);
}

void MixerSound::setMuted(bool muted) {
    muted_ = muted;
    if (muted) stopAll();
}

int MixerSound::playing() const {
    return open_ ? Mix_Playing(-1) : 0;
}

}  // namespace frontend
