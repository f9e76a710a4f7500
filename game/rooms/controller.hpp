#pragma once
#include "engine/behaviour.hpp"
#include "game/rooms/room_table.hpp"

namespace game {

// A room's close-up controller: arms the spots that may open, opens and closes close-ups
// behind the fade, keeps the open one on top, and offers the items lying loose in the room.
// One class for the six rooms; the rows of the room table make the difference.
class RoomController : public engine::Behaviour {
public:
    RoomController(engine::Clip& clip, const RoomSpec& spec);

    void resetSpots();
    void armSpots();
    void openSpot(int n);
    void noteOpenSpot();
    void showOpenSpot();
    void closeCloseUp();
    void closeCloseUpKeepingFrames();
    int spotCount() const { return static_cast<int>(spec_.spots.size()); }
    engine::Clip* spot(int n) const;

private:
    void ropeStep();
    void lidStep();
    void close(bool resetFrames);
    void arrows(bool shown);
    engine::DisplayObject* backButton() const;
    const RoomSpec& spec_;
    int i = 0;  // the loop counter the controller keeps
};

// The wrapper of a room: the controller `dor` and the close-up back button `Down_btn`.
class RoomWrapper : public engine::Behaviour {
public:
    explicit RoomWrapper(engine::Clip& clip);
    void closeUpBack();
};

// The fade `BlackTween`: rests on frame 1; played from frame 2 it runs to frame 12 and rests.
class FadeClip : public engine::Behaviour {
public:
    explicit FadeClip(engine::Clip& clip);
};

// The part `ss1` of room "f3" (the cylinder lid, objects/puzzles.hpp) reacts once the
// sledgehammer has struck the bolt; the room only calls it, the rules are the part's own.
class BoltStruckPart {
public:
    virtual ~BoltStruckPart() = default;
    virtual void boltStruck() = 0;
};

}  // namespace game
