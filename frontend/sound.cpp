#include "frontend/sound.hpp"

namespace frontend {

// Nothing plays, so nothing needs stopping.
void NoSound::stopAll() {}

}  // namespace frontend
