/*
 * Keeps the stage's scale mode and the player's stored flag in step, with the stage itself
 * answering which shape is in force.
 */
#include "game/shell/screen_shape.hpp"

#include "engine/stage.hpp"
#include "game/context/platform.hpp"

namespace game {

namespace {
void apply(engine::Stage& stage, bool keep) {
    stage.setScaleMode(keep ? engine::Stage::ScaleMode::KeepShape
                            : engine::Stage::ScaleMode::Stretch);
}
}  // namespace

bool keepShape(const engine::Stage& stage) {
    return stage.scaleMode() == engine::Stage::ScaleMode::KeepShape;
}

void setKeepShape(engine::Stage& stage, bool keep) {
    apply(stage, keep);
    setPlayerFlag(kKeepShapeKey, keep);
}

void loadShapeSetting(engine::Stage& stage) {
    // The false passed here stands for stretching; nothing is stored on this path.
    apply(stage, playerFlag(kKeepShapeKey, false));
}

}  // namespace game
