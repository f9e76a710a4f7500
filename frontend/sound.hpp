#pragma once
// The game's sounds: SDL_mixer playing the art's sound files, and a silent stand-in for builds
// and machines without sound.
#include "engine/library.hpp"
#include "engine/platform.hpp"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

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
    // Now: the device is opened in the constructor. Later: by openInBackground(), or by the
    // first sound asked for, whichever comes first. Opening loads SDL_mixer (`mixer`, never
    // linked: it and the codec libraries it needs cost the start as much as the rest of the
    // program), opens the audio device (SDL_AUDIODRIVER picks the driver; tests use "dummy") and
    // loads every sound the library names. Without either the game plays on in silence after
    // one line on stderr; a sound file that cannot be read is told once and stays silent.
    enum class Opening { Now, Later };
    explicit MixerSound(const engine::Library& library, Opening opening = Opening::Now,
                        std::string mixer = "libSDL2_mixer-2.0.so.0");
    ~MixerSound() override;
    MixerSound(const MixerSound&) = delete;
    MixerSound& operator=(const MixerSound&) = delete;

    // Opens the device on a thread of its own, so that a frame need not wait for it.
    void openInBackground();

    void play(const std::string& name) override;
    void stopAll() override;
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }

    // Both wait for an opening under way; neither starts one.
    bool deviceOpen();
    // The sounds loaded and ready to play.
    std::size_t loaded();
    // Channels playing now (no waiting).
    int playing() const;

    struct Api;

private:
    void open();
    // True once the opening has ended, however it went; waits for one under way.
    bool settled();

    std::map<std::string, std::filesystem::path> files_;
    std::string mixer_;
    std::unique_ptr<Api> api_;
    bool audioStarted_ = false;
    bool open_ = false;
    bool muted_ = false;
    bool requested_ = false;
    std::atomic<bool> ready_{false};
    std::thread opener_;
    std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace frontend
