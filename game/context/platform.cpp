#include "game/context/platform.hpp"

namespace game {

bool playerFlag(const char* key, bool otherwise) {
    auto* settings = platform().playerSettings;
    if (!settings) return otherwise;
    auto v = settings->read(key);
    return v && v->isBool() ? v->asBool() : otherwise;
}

void setPlayerFlag(const char* key, bool value) {
    if (auto* settings = platform().playerSettings) {
        settings->set(key, value);
        settings->flush();
    }
}

}  // namespace game
