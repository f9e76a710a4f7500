/*
 * Keeps the installed tools in one static object; mendRecord() tests for an empty function first,
 * since calling one would throw.
 */
#include "game/context/tools.hpp"

namespace game {

namespace {
GameTools& installed() {
    static GameTools t;
    return t;
}
}  // namespace

void installTools(GameTools t) {
    installed() = std::move(t);
}

const GameTools& tools() {
    return installed();
}

std::vector<std::string> mendRecord(SavedGame& game) {
    return tools().mendRecord ? tools().mendRecord(game) : std::vector<std::string>{};
}

}  // namespace game
