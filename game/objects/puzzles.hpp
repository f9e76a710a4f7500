#pragma once
// The counter and switch puzzles: the round pieces and their holder, the cylinder box of "f3",
// the key's cover behind the rope, and the cylinder lid in the cellar wall.
#include "engine/behaviour.hpp"
#include "game/rooms/controller.hpp"

namespace game {

// The three round pieces lying in the kitchen; gathered into one bar item with a count.
class RoundPieces : public engine::Behaviour {
public:
    explicit RoundPieces(engine::Clip& clip);

private:
    void gather(int n);
};

// The round holder on the panel's frame 7: three places for the pieces, then for the spoon.
class RoundHolder : public engine::Behaviour {
public:
    explicit RoundHolder(engine::Clip& clip);
};

// The cylinder box: four cylinders in, then its lid opens it.
class CylinderBox : public engine::Behaviour {
public:
    explicit CylinderBox(engine::Clip& clip);
    void openCylinderBox();
};

// The cover over the key, reachable once the rope has moved.
class KeyCover : public engine::Behaviour {
public:
    explicit KeyCover(engine::Clip& clip);
    void openKeyCover();
};

// The cylinder lid `ss1` in the room picture of "f3", clickable once the hammer has been used.
class CylinderLid : public engine::Behaviour, public BoltStruckPart {
public:
    explicit CylinderLid(engine::Clip& clip);
    void boltStruck() override;
    void openBoltCover();
};

}  // namespace game
