#pragma once
// The game's sounds: SDL_mixer playing the art's sound files, and a silent stand-in for builds
// and machines without sound.
#include "engine/library.hpp"
#include "engine/platform.hpp"

#include <map>
#include <string>

struct Mix_Chunk;

namespace frontend {

// Plays nothing; remembers the mute setting so that the pause screen still shows it.
class NoSound : public engine::Sound {
public:
    void play(const std::string&) override {}
    void stopAll() override {}
    void setMuted(bool muted) override { muted_ = muted; }
    bool muted() const override { return muted_; }

private:
    bool muted_ = false;
};

class MixerSound : public engine::Sound {
public:
    // Opens the audio device (SDL_AUDIODRIVER picks the driver; tests use "dummy") and loads
    // every sound the library names. Without a device the game plays on in silence after one
    // line on stderr; a sound file that cannot be read is told once and stays silent.
    explicit MixerSound(const engine::Library& library);
    ~MixerSound() override;
    MixerSound(const MixerSound&) = delete;
    MixerSound& operator=(const MixerSound&) = delete;

    void play(const std::string& name) override;
    void stopAll() override;
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }

    bool deviceOpen() const { return open_; }
    // The sounds loaded and ready to play.
    std::size_t loaded() const { return chunks_.size(); }
    // Channels playing now.
    int playing() const;

private:
    bool audioStarted_ = false;
    bool open_ = false;
    bool muted_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace frontend
