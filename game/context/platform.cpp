#include "game/context/platform.hpp"

#include "game/context/context.hpp"
#include "game/state/my_var.hpp"

namespace game {

const engine::Platform& platform() {
    return context().platform;
}

void setPlatform(const engine::Platform& p) {
    context().platform = p;
    MyVar::saveStore = p.store;
}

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
