#pragma once
// The spots' own look in the room views: each time a spot arrives on its frame 1 it sets its
// room-view picture `mm` from the flags, so the room shows at once what was done in a close-up.
#include "engine/behaviour.hpp"
#include "game/state/my_var.hpp"

#include <string>
#include <vector>

namespace game {

struct SpotLook {
    enum class Form {
        UsedFrame,  // the flag set: mm shows its frame 2; taken items in it are hidden
        Hidden,     // the flag set: mm is hidden
        ShownWhen,  // mm is shown exactly while the flag is set; taken items in it are hidden
        Special,    // a rule of its own (see spot_clips.cpp)
    };
    const char* spotClass;
    Form form;
    Flag flag;
    std::vector<const char*> items;  // children of mm named like the items
};

const std::vector<SpotLook>& spotLooks();

// The frame a spot shows its close-up on: 2, or 3 for the kitchen fireplace once its fire is
// taken (its second object).
int closeUpFrame(const std::string& spotClass, const GameState& s);
// The same, for a spot known to have (or not) a second close-up: what a search asks in every
// state it meets.
bool hasSecondCloseUp(const std::string& spotClass);
int closeUpFrame(bool second, const GameState& s);

// Items a spot's close-up offers itself, with no object of their own around them.
struct SpotOffer {
    const char* spotClass;
    const char* child;
    int id;
};
const std::vector<SpotOffer>& spotOffers();

class SpotClip : public engine::Behaviour {
public:
    SpotClip(engine::Clip& clip, const SpotLook& look);

private:
    void frameOne();
    void special();
    const SpotLook& look_;
};

}  // namespace game
