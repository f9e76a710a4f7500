#pragma once
#include "engine/platform.hpp"

namespace frontend {

// The game plays no sound yet, so there is never anything to stop. When sound arrives, this is
// where playing channels are tracked and silenced.
class NoSound : public engine::Sound {
public:
    void stopAll() override;
};

}  // namespace frontend
