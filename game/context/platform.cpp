/*
 * Keeps the device services in the game context and reads and writes the player's settings record
 * through them, with a fallback when the record or a fitting value is absent.
 */
#include "game/context/platform.hpp"

#include "game/context/context.hpp"
#include "game/state/my_var.hpp"

namespace game {

const engine::Platform& platform() {
    return context().platform;
}

// The save store is kept a second time in MyVar, so both are set here together; writing
// context().platform directly would leave MyVar with the old store.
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

namespace {

void setPlayerValue(const char* key, const engine::Value& value) {
    if (auto* settings = platform().playerSettings) {
        settings->set(key, value);
        settings->flush();
    }
}

}  // namespace

void setPlayerFlag(const char* key, bool value) {
    setPlayerValue(key, value);
}

std::string playerText(const char* key) {
    auto* settings = platform().playerSettings;
    auto v = settings ? settings->read(key) : std::nullopt;
    return v && v->isText() ? v->asText() : "";
}

void setPlayerText(const char* key, const std::string& value) {
    setPlayerValue(key, value);
}

}  // namespace game
