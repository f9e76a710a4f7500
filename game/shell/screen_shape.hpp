#pragma once
// The stage's shape on a screen of another one: stretched to fill it (the start), or kept,
// between bars. The pause screen's switch sets it; the setting lives in the player's settings
// record under kKeepShapeKey, beside the sound's, never in the save record.
namespace engine {
class Stage;
}

namespace game {

inline constexpr const char* kKeepShapeKey = "keepShape";
bool keepShape(const engine::Stage& stage);
// Applies the shape and stores the setting.
void setKeepShape(engine::Stage& stage, bool keep);
// Applies the stored setting; run once the stage has started.
void loadShapeSetting(engine::Stage& stage);

}  // namespace game
