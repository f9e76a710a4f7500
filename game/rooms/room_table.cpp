/*
 * Holds the building as two fixed tables and answers questions about them. The rows of roomGraph
 * link rooms by label, and roomByLabel, roomByFrame and roomPlace search them; roomSpecs gives
 * each controller its spots and loose items. Each spot carries a SpotRule, built by the small
 * helpers until, always, doneReady and notBoth, and judged against a GameState by finished and
 * mayOpen. The tables are built on first use and never change, so pointers and references into
 * them stay valid.
 */
#include "game/rooms/room_table.hpp"

#include "game/state/my_var.hpp"

#include <algorithm>

namespace game {

const std::vector<RoomRow>& roomGraph() {
    // Links are labels, not pointers: a misspelt one is found by no lookup and cuts roomPlace's
    // walk short. Fields must be named in the order RoomRow declares them, as C++ demands of
    // designated initialisers.
    static const std::vector<RoomRow> rows = {
        {.label = "main",
         .frame = 4,
         .wrapper = "dor1",
         .setsArrows = true,
         .right = true,
         .left = true,
         .up = true,
         .toRight = "f1"},
        {.label = "f1",
         .frame = 5,
         .wrapper = "dor2",
         .setsArrows = true,
         .right = true,
         .left = true,
         .up = true,
         .toRight = "f2",
         .toLeft = "main",
         .toUp = "f3"},
        {.label = "f2",
         .frame = 6,
         .wrapper = "dor3",
         .setsArrows = true,
         .right = true,
         .left = true,
         .up = true,
         .toRight = "f3",
         .toLeft = "f1"},
        {.label = "f3",
         .frame = 7,
         .wrapper = "dor4",
         .setsArrows = true,
         .right = true,
         .left = true,
         .up = false,
         .toRight = "f4",
         .toLeft = "f2",
         .toUp = "f4"},
        {.label = "f4",
         .frame = 8,
         .wrapper = "dor5",
         .setsArrows = true,
         .right = true,
         .left = true,
         .up = false,
         .toRight = "f5",
         .toLeft = "f3"},
        {.label = "f5",
         .frame = 9,
         .wrapper = "dor6",
         .setsArrows = false,
         .right = false,
         .left = false,
         .up = false,
         .toLeft = "f4"},
    };
    return rows;
}

const RoomRow* roomByLabel(const std::string& label) {
    for (const auto& r : roomGraph())
        if (label == r.label) return &r;
    return nullptr;
}

// Frames 4 to 9 belong to rooms; any other gives null, which callers must expect.
const RoomRow* roomByFrame(int frame) {
    for (const auto& r : roomGraph())
        if (frame == r.frame) return &r;
    return nullptr;
}

int roomPlace(const std::string& label) {
    int k = 0;
    // Follows toRight from "main": "f2" is reached after two steps and gives 2. The walk ends at
    // "f5", which has no right link; a loop in those links would never end for an unknown label.
    for (const RoomRow* r = roomByLabel("main"); r;
         r = r->toRight ? roomByLabel(r->toRight) : nullptr, ++k)
        if (label == r->label) return k;
    return -1;
}

namespace {

bool allHold(const GameState& s, const std::vector<Flag>& fs) {
    // True for an empty list, which is what lets a rule without ready flags open from the start.
    return std::all_of(fs.begin(), fs.end(), [&s](Flag f) { return s[f]; });
}

}  // namespace

bool SpotRule::finished(const GameState& s) const {
    // The empty check is needed because allHold accepts an empty list: without it always() would
    // count as finished at once.
    return !done.empty() && allHold(s, done);
}

bool SpotRule::mayOpen(const GameState& s) const {
    return !finished(s) && allHold(s, ready);
}

namespace {

// "may open while F is false"
SpotRule until(Flag f) {
    // The first braces fill done, the second ready.
    return {{f}, {}};
}
SpotRule always() {
    return {{}, {}};
}
// "closed once all of done; else open once ready"
SpotRule doneReady(std::vector<Flag> done, Flag ready) {
    // The fifth spot of "main" shows both halves: shut until stoneOnBoard, open while screwdriver
    // or glass remains, shut once both are taken.
    return {std::move(done), {ready}};
}
SpotRule notBoth(Flag a, Flag b) {
    // Both flags go into done, so one alone keeps the spot open: with only crowbarTaken set, the
    // last spot of "f5" still opens.
    return {{a, b}, {}};
}

}  // namespace

const std::vector<RoomSpec>& roomSpecs() {
    using M = Flag;
    // A rule's place is its spot's number: the first is m1. Inserting one in the middle moves
    // every later rule to another spot.
    static const std::vector<RoomSpec> specs = {
        {.controllerClass = "RoomMain",
         .label = "main",
         .spots = {until(M::smallHammerTaken), until(M::brassKeyOnExitDoor), until(M::stoneOnBoard),
                   until(M::shovelTaken),
                   doneReady({M::screwdriverTaken, M::glassTaken}, M::stoneOnBoard),
                   until(M::axeTaken)},
         .ropeRoom = false},
        {.controllerClass = "RoomF1",
         .label = "f1",
         .spots = {until(M::scissorsTaken), until(M::maskTaken), until(M::pliersTaken),
                   until(M::ironRodTaken), until(M::chiselTaken), until(M::starPlateTaken)},
         .loose = {{.child = "nor", .id = 41, .taken = M::ropeCoilTaken}},
         .ropeRoom = false},
        {.controllerClass = "RoomF2",
         .label = "f2",
         .spots = {until(M::bucketTaken), until(M::adjustableSpannerTaken), until(M::nailTaken),
                   always(), until(M::colourLockOpen), until(M::plankTaken)},
         .loose = {{.child = "stone", .id = 14, .taken = M::stoneTaken}},
         .ropeRoom = false},
        {.controllerClass = "RoomF3",
         .label = "f3",
         .spots = {until(M::crankHandleTaken), until(M::jugOnBasin),
                   doneReady({M::brassKeyTaken}, M::ropeSwung), until(M::sawBladeTaken),
                   until(M::tubeTaken), until(M::symbolLockOpen), until(M::cylinderBoxOpen),
                   until(M::foldedClothTaken), until(M::sledgehammerOnBolt),
                   notBoth(M::horseshoeMagnetTaken, M::brokenStickTaken)},
         .loose = {{.child = "mug", .id = 42, .taken = M::mugTaken}},
         .ropeRoom = true},
        {.controllerClass = "RoomF4",
         .label = "f4",
         .spots = {until(M::wrenchTaken), until(M::scissorsOnGarlic), until(M::fileTaken),
                   doneReady({M::smallKeyTaken}, M::scissorsOnGarlic), until(M::tallCylinderTaken)},
         .loose = {{.child = "juck", .id = 43, .taken = M::jugTaken}},
         .ropeRoom = false},
        {.controllerClass = "RoomF5",
         .label = "f5",
         .spots = {doneReady({M::torchTaken}, M::glassOnHangingCrate), until(M::torchTaken),
                   until(M::numberLockOpen), notBoth(M::crowbarTaken, M::swordTaken)},
         .loose = {{.child = "spoon", .id = 33, .taken = M::spoonTaken},
                   {.child = "stick1", .id = 37, .taken = M::dollTaken},
                   {.child = "stick", .id = 36, .taken = M::stickTaken},
                   {.child = "iron", .id = 35, .taken = M::ironTaken},
                   {.child = "knife", .id = 34, .taken = M::knifeTaken}},
         .ropeRoom = false},
    };
    return specs;
}

const RoomSpec* roomSpec(const std::string& controllerClass) {
    for (const auto& s : roomSpecs())
        if (controllerClass == s.controllerClass) return &s;
    return nullptr;
}

}  // namespace game
