#pragma once
// Every name the outside relies on, and the code name that stands for it: the save record's keys,
// the script fields `MyVar.<name>`, `Ads.<name>` and `Store.<name>`. Stored games, designers'
// scripts and recorded bug reports use the outside names, so they never change; the code names say
// what the values are. The flags and counters are the X-macro lists of my_var.hpp; the game's other
// fields are listed below. The record reader and writer and the field registration take their
// names from here, and a test holds the table against what they actually offer.
#include "game/state/my_var.hpp"

#include <string>
#include <vector>

namespace game {

// What an outside name holds.
enum class ValueKind { Number, Text, Boolean, IdList };

// Where an outside name is used (a combination of these).
enum OutsideUse : unsigned {
    kRecorded = 1,    // a key of the save record
    kMyVarField = 2,  // the script field `MyVar.<name>`
    kAdsField = 4,    // the script field `Ads.<name>`
    kStoreField = 8,  // the script field `Store.<name>`: what the save record holds
};

// The game's fields that are not flags or counters: X(outside name, code name, kind, uses).
// clang-format off
#define SIXROOMS_GAME_FIELDS(X) \
    X(timeCnt, breakCountdown, Number, kRecorded | kAdsField) \
    X(lastFrame, lastFrame, Number, kRecorded | kMyVarField | kStoreField) \
    X(min, clockMinutes, Text, kRecorded | kAdsField) \
    X(sec, clockSeconds, Text, kRecorded | kAdsField) \
    X(timerunss, playSeconds, Number, kRecorded | kAdsField) \
    X(score, score, Number, kRecorded | kAdsField) \
    X(array, barItems, IdList, kRecorded | kAdsField | kStoreField) \
    X(gametimeStart, clockInPlay, Boolean, kAdsField) \
    X(gameStatus, gameOver, Boolean, kAdsField) \
    X(gametimePause, clockPaused, Boolean, kAdsField) \
    X(timedeactive, clockHeldAway, Boolean, kAdsField) \
    X(once, hudArmed, Boolean, kAdsField) \
    X(total, barItemCount, Number, kAdsField) \
    X(coomonboo, holdingItem, Boolean, kAdsField) \
    X(abcdefgh, dropGuard, Boolean, kAdsField) \
    X(DragClip, inspecting, Boolean, kAdsField) \
    X(ans, pressedItem, Number, kAdsField) \
    X(hasWifi, online, Boolean, kAdsField) \
    X(adStatus, breakHeldAway, Boolean, kAdsField) \
    X(label, screenOnShow, Text, kAdsField) \
    X(smartVis1, smartBannerAsked, Boolean, kAdsField) \
    X(smartVis2, standardBannerUp, Boolean, kAdsField) \
    X(zoneStr, lastVideoZone, Text, kAdsField) \
    X(inputLocked, inputLocked, Boolean, kAdsField) \
    X(size, storedKeyCount, Number, kStoreField)
// clang-format on

// The game's other fields by code name.
enum class GameField {
#define SIXROOMS_GAME_FIELD_ENUM(outside, code, kind, uses) code,
    SIXROOMS_GAME_FIELDS(SIXROOMS_GAME_FIELD_ENUM)
#undef SIXROOMS_GAME_FIELD_ENUM
        Count
};

// The outside name of one of the game's other fields (its record key, its script field after
// `MyVar.` or `Ads.`).
const char* outsideName(GameField f);

struct OutsideName {
    const char* outside;
    const char* code;
    ValueKind kind;
    unsigned uses;  // OutsideUse bits
};

// Every outside name: the game's other fields, then the flags and the counters.
const std::vector<OutsideName>& outsideNames();

}  // namespace game
