#include "game/rooms/room_table.hpp"

#include "game/state/my_var.hpp"

#include <algorithm>

namespace game {

const std::vector<RoomRow>& roomGraph() {
    static const std::vector<RoomRow> rows = {
        // label  frame wrapper  sets   right  left   up     right  left    up
        {"main", 4, "dor1", true, true, true, true, "f1", nullptr, nullptr},
        {"f1", 5, "dor2", true, true, true, true, "f2", "main", "f3"},
        {"f2", 6, "dor3", true, true, true, true, "f3", "f1", nullptr},
        {"f3", 7, "dor4", true, true, true, false, "f4", "f2", "f4"},
        {"f4", 8, "dor5", true, true, true, false, "f5", "f3", nullptr},
        {"f5", 9, "dor6", false, false, false, false, nullptr, "f4", nullptr},
    };
    return rows;
}

const RoomRow* roomByLabel(const std::string& label) {
    for (const auto& r : roomGraph())
        if (label == r.label) return &r;
    return nullptr;
}

const RoomRow* roomByFrame(int frame) {
    for (const auto& r : roomGraph())
        if (frame == r.frame) return &r;
    return nullptr;
}

bool SpotRule::mayOpen(const GameState& s) const {
    auto all = [&s](const std::vector<Flag>& fs) {
        return std::all_of(fs.begin(), fs.end(), [&s](Flag f) { return s[f]; });
    };
    if (!done.empty() && all(done)) return false;
    return all(ready);
}

namespace {

// "may open while F is false"
SpotRule until(Flag f) {
    return {{f}, {}};
}
SpotRule always() {
    return {{}, {}};
}
// "closed once all of done; else open once ready"
SpotRule doneReady(std::vector<Flag> done, Flag ready) {
    return {std::move(done), {ready}};
}
SpotRule notBoth(Flag a, Flag b) {
    return {{a, b}, {}};
}

}  // namespace

const std::vector<RoomSpec>& roomSpecs() {
    using M = Flag;
    static const std::vector<RoomSpec> specs = {
        {"Symbol77_30",
         "main",
         {until(M::smallHammerTaken), until(M::brassKeyOnExitDoor), until(M::stoneOnBoard),
          until(M::shovelTaken), doneReady({M::screwdriverTaken, M::glassTaken}, M::stoneOnBoard),
          until(M::axeTaken)},
         {},
         false},
        {"Symbol79_216",
         "f1",
         {until(M::scissorsTaken), until(M::maskTaken), until(M::pliersTaken),
          until(M::ironRodTaken), until(M::chiselTaken), until(M::starPlateTaken)},
         {{"nor", 41, M::ropeCoilTaken}},
         false},
        {"Symbol81_246",
         "f2",
         {until(M::bucketTaken), until(M::adjustableSpannerTaken), until(M::nailTaken), always(),
          until(M::colourLockOpen), until(M::plankTaken)},
         {{"stone", 14, M::stoneTaken}},
         false},
        {"Symbol83_265",
         "f3",
         {until(M::crankHandleTaken), until(M::jugOnBasin),
          doneReady({M::brassKeyTaken}, M::ropeSwung), until(M::sawBladeTaken), until(M::tubeTaken),
          until(M::symbolLockOpen), until(M::cylinderBoxOpen), until(M::foldedClothTaken),
          until(M::sledgehammerOnBolt), notBoth(M::horseshoeMagnetTaken, M::brokenStickTaken)},
         {{"mug", 42, M::mugTaken}},
         true},
        {"Symbol94_311",
         "f4",
         {until(M::wrenchTaken), until(M::scissorsOnGarlic), until(M::fileTaken),
          doneReady({M::smallKeyTaken}, M::scissorsOnGarlic), until(M::tallCylinderTaken)},
         {{"juck", 43, M::jugTaken}},
         false},
        {"Symbol97_333",
         "f5",
         {doneReady({M::torchTaken}, M::glassOnHangingCrate), until(M::torchTaken),
          until(M::numberLockOpen), notBoth(M::crowbarTaken, M::swordTaken)},
         {{"spoon", 33, M::spoonTaken},
          {"stick1", 37, M::dollTaken},
          {"stick", 36, M::stickTaken},
          {"iron", 35, M::ironTaken},
          {"knife", 34, M::knifeTaken}},
         false},
    };
    return specs;
}

const RoomSpec* roomSpec(const std::string& controllerClass) {
    for (const auto& s : roomSpecs())
        if (controllerClass == s.controllerClass) return &s;
    return nullptr;
}

}  // namespace game
