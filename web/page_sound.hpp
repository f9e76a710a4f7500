#pragma once
// The game's sounds on the page: the browser's own audio plays the art's sound files. Browsers
// let a page make sound only after the player has touched it, so the audio starts on the first
// tap or key (web/page.js); a sound asked for before that is not played.
#include "engine/library.hpp"
#include "engine/platform.hpp"

namespace web {

class PageSound : public engine::Sound {
public:
    // The library's sounds are read and decoded once the audio has started.
    explicit PageSound(const engine::Library& library);
    void play(const std::string& name) override;
    void stopAll() override;
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }

private:
    bool muted_ = false;
};

}  // namespace web
