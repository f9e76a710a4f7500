#include "frontend/sound.hpp"

#include "frontend/dynamic_library.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

namespace frontend {
namespace {

// Enough voices for a press over a wheel's click over a door; more would only be noise.
constexpr int kChannels = 8;

}  // namespace

// The functions of SDL_mixer the game uses, all there since its first 2.0 release.
struct MixerSound::Api {
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_GroupOldest) groupOldest = nullptr;
    decltype(&Mix_Playing) playingCount = nullptr;
};

MixerSound::MixerSound(const engine::Library& library, Opening opening, std::string mixer)
    : files_(library.sounds()), mixer_(std::move(mixer)) {
    if (opening == Opening::Now) {
        requested_ = true;
        open();
    }
}

MixerSound::~MixerSound() {
    if (opener_.joinable()) opener_.join();
    if (open_) api_->haltChannel(-1);
    for (auto& [name, chunk] : chunks_) api_->freeChunk(chunk);
    if (open_) api_->closeAudio();
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerSound::openInBackground() {
    if (requested_) return;
    requested_ = true;
    opener_ = std::thread([this] {
        open();
        // SDL keeps its error text per thread, and frees it only for threads it made itself.
        SDL_TLSCleanup();
    });
}

void MixerSound::open() {
    struct Done {
        std::atomic<bool>& ready;
        ~Done() { ready = true; }
    } done{ready_};
    if (files_.empty()) return;
    DynamicLibrary library(mixer_);
    auto api = std::make_unique<Api>();
    library.bind("Mix_OpenAudio", api->openAudio);
    library.bind("Mix_AllocateChannels", api->allocateChannels);
    library.bind("Mix_LoadWAV_RW", api->loadWavRw);
    library.bind("Mix_FreeChunk", api->freeChunk);
    library.bind("Mix_CloseAudio", api->closeAudio);
    library.bind("Mix_HaltChannel", api->haltChannel);
    library.bind("Mix_PlayChannelTimed", api->playChannelTimed);
    library.bind("Mix_GroupOldest", api->groupOldest);
    library.bind("Mix_Playing", api->playingCount);
    if (!library.usable()) {
        std::fprintf(stderr,
                     "sixrooms: no sound (the sound library %s cannot be used: %s; on Debian it "
                     "comes with the package libsdl2-mixer-2.0-0)\n",
                     mixer_.c_str(), library.error().c_str());
        return;
    }
    api_ = std::move(api);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "sixrooms: no sound (%s)\n", SDL_GetError());
        return;
    }
    audioStarted_ = true;
    // Small buffers: a press must be heard with the press, not a tenth of a second later.
    if (api_->openAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 512) != 0) {
        std::fprintf(stderr, "sixrooms: no sound (%s)\n", Mix_GetError());
        return;
    }
    open_ = true;
    api_->allocateChannels(kChannels);
    for (const auto& [name, path] : files_) {
        Mix_Chunk* chunk = api_->loadWavRw(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (!chunk) {
            std::fprintf(stderr, "sixrooms: the sound %s (%s) cannot be played: %s\n", name.c_str(),
                         path.c_str(), Mix_GetError());
            continue;
        }
        chunks_[name] = chunk;
    }
}

bool MixerSound::settled() {
    if (ready_) return true;
    if (!opener_.joinable()) return false;
    opener_.join();
    return true;
}

void MixerSound::play(const std::string& name) {
    if (muted_) return;
    // A sound asked for before the device was opened must still be heard, so it opens now.
    if (!requested_) {
        requested_ = true;
        open();
    }
    if (!settled() || !open_) return;
    auto it = chunks_.find(name);
    if (it == chunks_.end()) return;
    // With every voice busy the oldest gives way: the newest press is the one that matters.
    if (api_->playChannelTimed(-1, it->second, 0, -1) < 0) {
        api_->haltChannel(api_->groupOldest(-1));
        api_->playChannelTimed(-1, it->second, 0, -1);
    }
}

void MixerSound::stopAll() {
    if (ready_ && open_) api_->haltChannel(-1);
}

void MixerSound::setMuted(bool muted) {
    muted_ = muted;
    if (muted) stopAll();
}

bool MixerSound::deviceOpen() {
    return settled() && open_;
}

std::size_t MixerSound::loaded() {
    return settled() ? chunks_.size() : 0;
}

int MixerSound::playing() const {
    return ready_ && open_ ? api_->playingCount(-1) : 0;
}

}  // namespace frontend
