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

    void MoveFun1();
    void clipFun1();
    void openSpot(int n);  // m1_fun1 .. m10_fun1
    void setFun();
    void setFun1();
    void endFun();
    void endFun1();
    int spotCount() const { return static_cast<int>(spec_.spots.size()); }
    engine::Clip* spot(int n) const;

private:
    void ropeStep();
    void ss1Step();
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

// A part of room "f3" that reacts once the hammer has been used; its own rules come with the
// puzzle work, so only the call it takes exists here.
class RoomPartSs1 {
public:
    virtual ~RoomPartSs1() = default;
    virtual void callfun() = 0;
};

}  // namespace game
