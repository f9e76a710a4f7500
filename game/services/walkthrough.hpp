#pragma once
// The walkthrough offer's dialog `watch_vid`: watch (`vid_Btn`) or decline (`vidNo_Btn`).
#include "engine/behaviour.hpp"

namespace game {

class WatchDialog : public engine::Behaviour {
public:
    explicit WatchDialog(engine::Clip& clip);
    void answerYes();
    void answerNo();
};

}  // namespace game
