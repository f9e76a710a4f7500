// The save record: what a full save writes, when it writes, and what continuing makes of a
// record, whole, partial or damaged.
#include "game/state/save_record.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using gametest::Game;

namespace {

// A store that remembers the order of what was set and flushed.
class RecordingStore : public engine::MemoryStore {
public:
    // The key is logged before the base class stores the value, so one save can be checked twice:
    // its order through log, its values through flushed().
    void set(const std::string& key, const engine::Value& v) override {
        log.push_back(key);
        MemoryStore::set(key, v);
    }
    // The marker goes into the same log as the keys, which lets a single comparison prove that the
    // flush comes after the last set and happens once.
    bool flush() override {
        log.push_back("(flush)");
        return MemoryStore::flush();
    }
    std::vector<std::string> log;
};

// The search resumes one character after the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Gives the game values that differ from a fresh one, saves once, and compares the store's log
// with a list built from the literal head and the flag names. The same list is then held against
// recordKeys(), so the table and the actual writes cannot drift apart unnoticed.
TEST(SaveRecord, FullSaveSetsEveryKeyInTheTablesOrderWithItsKindThenFlushes) {
    RecordingStore store;
    gametest::Device d;
    d.store = &store;
    Game g(d);
    g.enter("f3");
    auto& a = g.ads();
    a.adverts().breakCountdown = 37;
    a.clock().clockMinutes = "03";
    a.clock().clockSeconds = "25";
    // The clock values agree with each other: 3 minutes 25 seconds is 205 seconds, and the score
    // 1435 is 205 times 7.
    a.clock().playSeconds = 205;
    a.clock().score = 1435;
    a.bar().items = {12, 9, 5, 3};
    MyVar::openSpot = 7;
    MyVar::closeUpOpen = true;
    MyVar::thirdRoundGathered = 1;
    MyVar::roundPiecesInHand = 1;
    // These three flags and the two on the next line are the five that the flag check further down
    // expects to be true.
    MyVar::starPlateTaken = MyVar::shovelTaken = MyVar::screwdriverTaken = true;
    MyVar::boltCoverOpen = MyVar::symbolLockOpen = true;
    // Both are true at the time of the save, yet the check below allows five true flags and these
    // are not among them: state of this kind must not leak into the record.
    MyVar::gameEntered = MyVar::walkthroughOfferUp = true;
    // The comparison below is exact, so entries logged on the way into the room have to go before
    // the one save under test.
    store.log.clear();
    a.lifecycle().saveGame();

    // The head of the record, key by key, with the kind a reader finds there.
    struct Head {
        const char* key;
        engine::Value value;
    };
    // The order here is part of the expectation, odd as it looks (round3 before round2). lastFrame
    // is a number although the room is entered by its label: "f3" is stored as 7.
    const std::vector<Head> head = {
        {"timeCnt", 37},
        {"lastFrame", 7},
        {"min", "03"},
        {"sec", "25"},
        {"timerunss", 205},
        {"score", 1435},
        {"array", engine::Value::List{12, 9, 5, 3}},
        {"TopCount", 7},
        {"HitClip", true},
        {"round1", 0},
        {"round3", 1},
        {"obj47Num", 0},
        {"round2", 0},
        {"RoundCount", 1},
    };
    std::vector<std::string> want;
    for (const auto& h : head) want.push_back(h.key);
    // The flag names come from the game's own list, so a new flag needs no edit here; the sizes
    // and positions checked below are what pin that list.
    for (const auto& f : MyVar::savedFlagNames()) want.push_back(f);
    want.push_back("(flush)");
    ASSERT_EQ(store.log, want);
    // 14 head keys, 106 flags in three groups and the flush marker make 121 entries. Adding a
    // saved key means changing the matching number here.
    ASSERT_EQ(want.size(), 14u + 46 + 52 + 8 + 1);
    EXPECT_EQ(want[14], "hammer1_taken");
    // Index 60 is the first name of the second group and index 112 the first of the third. Moving
    // a name from one group to the next keeps the total at 121 but shifts one of these.
    EXPECT_EQ(want[14 + 46], "screwdriver_hit");
    EXPECT_EQ(want[14 + 46 + 52], "symboldone");

    // The table that the game writes from says the same, kind by kind.
    ASSERT_EQ(game::recordKeys().size() + 1, want.size());
    // want is one longer than the table because of the flush marker; the size check above is an
    // ASSERT, so want[i] stays in range.
    for (std::size_t i = 0; i < game::recordKeys().size(); ++i) {
        const auto& k = game::recordKeys()[i];
        EXPECT_EQ(k.name, want[i]);
        // at() throws on a key that was not flushed, so a missing key fails the test instead of
        // being read as some default.
        const auto& v = store.flushed().at(k.name);
        using K = game::RecordKind;
        EXPECT_TRUE(k.kind == K::Number    ? v.isNumber()
                    : k.kind == K::Text    ? v.isText()
                    : k.kind == K::Boolean ? v.isBool()
                                           : v.isList())
            << k.name << " holds " << v.toString();
    }
    for (const auto& h : head) EXPECT_EQ(store.flushed().at(h.key), h.value) << h.key;
    for (const auto& f : MyVar::savedFlagNames()) {
        const auto& v = store.flushed().at(f);
        // The kind must hold before asBool() is called, hence ASSERT here and EXPECT for the
        // value.
        ASSERT_TRUE(v.isBool()) << f;
        // The names are the spelling used in the record, which differs from the MyVar members:
        // starPlateTaken is stored as nope_taken. Correcting the spelling on one side would orphan
        // the value in records already written.
        EXPECT_EQ(v.asBool(), f == "nope_taken" || f == "shavel_taken" || f == "tool1_taken" ||
                                  f == "click2" || f == "symboldone")
            << f;
    }
    for (const char* notSaved : {"monopen", "monVal", "Hint_clicked", "yes_Clicked", "no_Clicked",
                                 "screenDismiss", "once", "gametimePause"})
        EXPECT_EQ(store.flushed().count(notSaved), 0u) << notSaved;
}

// Walks a game from title to end screen and asks for a save at each stage; the flush count tells
// which of those requests got through.
TEST(SaveRecord, WritesNothingBeforeTheFirstRoomNorOnceTheGameIsOver) {
    Game g;
    g.root().gotoAndStop("playpage");
    g.ads().lifecycle().saveGame();
    g.press("play_btn");
    g.ads().lifecycle().saveGame();
    EXPECT_EQ(g.store.flushCount(), 0) << "title and instructions save nothing";
    EXPECT_EQ(g.store.size(), 0u);

    // This press leaves the instructions for the first room, and from here the same call writes.
    // Even a game just begun writes the full table, not merely the values that have changed.
    g.press("next_btns");
    g.ads().lifecycle().saveGame();
    EXPECT_EQ(g.store.flushCount(), 1);
    EXPECT_EQ(g.store.flushed().size(), game::recordKeys().size());

    // Arriving at the end screen empties the store by itself, before a save is asked for. The
    // flush count staying at 1 covers both that clearing and the refused save after it.
    g.root().gotoAndStop("finalpages");
    EXPECT_EQ(g.store.size(), 0u) << "the end screen clears the record";
    g.ads().lifecycle().saveGame();
    EXPECT_EQ(g.store.flushCount(), 1) << "and nothing is saved after";
    g.root().gotoAndStop("playpage");
    EXPECT_FALSE(g.at("loadbtn")->visible()) << "a finished game is not offered";
}

TEST(SaveRecord, WhatASaveWritesAContinueRestoresAndNothingIsSavedWhileArriving) {
    // The store is declared outside the block so that it outlives the first game and plays the
    // disk between two runs.
    engine::MemoryStore disk;
    game::SavedGame saved;
    {
        gametest::Device d;
        d.store = &disk;
        Game g(d);
        g.enter("f4");
        auto& a = g.ads();
        a.adverts().breakCountdown = 412;
        a.clock().clockMinutes = "101";
        // 101 minutes and 7 seconds are 6067 seconds, and 7 times that is 42469. Minutes past 99
        // check that the text is not cut to two digits.
        a.clock().clockSeconds = "07";
        a.clock().playSeconds = 6067;
        a.clock().score = 42469;
        a.bar().items = {9, 48, 7};
        MyVar::firstRoundGathered = MyVar::secondRoundGathered = MyVar::thirdRoundGathered = 1;
        MyVar::roundPiecesInHand = 3;
        MyVar::jugTaken = MyVar::jugOnBasin = MyVar::tubeTaken = MyVar::maskTaken = true;
        a.lifecycle().saveGame();
        // Kept as the reference for the last check, where the record written by the second run
        // must read back equal to this one.
        saved = game::readRecord(disk).game;
    }
    gametest::Device d;
    d.store = &disk;
    Game g(d);
    g.root().gotoAndStop("playpage");
    ASSERT_TRUE(g.at("loadbtn")->visible());
    // The first run has flushed to this store already, so the check compares with a baseline and
    // not with zero.
    int flushes = disk.flushCount();
    g.click("loadbtn");
    // Asked for between the click and the room, when the restored game is not yet in place; a save
    // let through here could replace the good record with half-arrived state.
    g.ads().lifecycle().saveGame();
    EXPECT_EQ(disk.flushCount(), flushes) << "no full save between the click and the room";
    // The room comes exactly 200 ms after the click: still the title at 199, and f4 one
    // millisecond later.
    g.wait(199);
    EXPECT_EQ(g.root().currentLabel(), "playpage");
    g.wait(1);
    EXPECT_EQ(g.root().currentLabel(), "f4");
    auto& a = g.ads();
    EXPECT_EQ(a.adverts().breakCountdown, 412);
    EXPECT_EQ(a.clock().clockMinutes + ":" + a.clock().clockSeconds, "101:07");
    EXPECT_EQ(g.text("timer_txt"), "101:07");
    EXPECT_EQ(a.clock().playSeconds, 6067);
    EXPECT_EQ(a.clock().score, 42469);
    EXPECT_EQ(a.bar().items, (std::vector<int>{9, 48, 7}));
    EXPECT_TRUE(MyVar::jugOnBasin && MyVar::tubeTaken && MyVar::maskTaken);
    EXPECT_EQ(MyVar::roundPiecesInHand, 3);
    EXPECT_TRUE(a.clock().inPlay && a.lifecycle().hudArmed);
    EXPECT_FALSE(MyVar::gameEntered) << "continuing is not a new game";
    a.lifecycle().saveGame();
    EXPECT_EQ(game::readRecord(disk).game, saved) << "saving straight away writes it back";
}

// Records as an older run (or a damaged file) may leave them. Every case starts from a good
// record of a game in room "f2" and changes one thing; a case either continues with the rest of
// the record, or offers no continue, and names what it could not use once.
TEST(Continue, PartialAndBadRecordsContinueCleanlyOrOfferNone) {
    using engine::Value;
    using Fill = std::function<void(engine::MemoryStore&)>;
    using Check = std::function<void(Game&)>;
    // fill writes the record and check looks at the game after continuing. check runs in offered
    // cases alone, so a refused case passes the empty one.
    struct Case {
        const char* what;
        Fill fill;
        bool offered;
        const char* named;  // the key the message names; null: no message
        Check check;
    };
    // Room f2 is frame 6, and 10 seconds played go with a score of 70. Items 14 and 41 in the bar
    // match the two taken flags, which is what lets a broken array be rebuilt.
    auto good = [](engine::MemoryStore& s) {
        s.set("lastFrame", 6);
        s.set("score", 70);
        s.set("timerunss", 10);
        s.set("min", "00");
        s.set("sec", "10");
        s.set("timeCnt", 590);
        s.set("array", Value::List{14, 41});
        s.set("stone_taken", true);
        s.set("nor_taken", true);
    };
    // Writes the good record first and then sets the one key again, so the later value wins. The
    // lambda captures by value because it is called long after this function has returned.
    auto with = [good](const char* key, Value v) -> Fill {
        return [good, key, v](engine::MemoryStore& s) {
            good(s);
            s.set(key, v);
        };
    };
    auto rest = [](Game& g) {
        EXPECT_EQ(g.ads().clock().score, 70);
        EXPECT_TRUE(MyVar::stoneTaken);
    };
    const Check none = [](Game&) {};
    const std::vector<Case> cases = {
        {"only lastFrame", [](auto& s) { s.set("lastFrame", 6); }, true, nullptr,
         [](Game& g) {
             // Keys that are absent take their defaults without a message, unlike keys that are
             // present and unusable. The timer reads "0:0" because both texts default to a single
             // zero.
             auto& a = g.ads();
             EXPECT_TRUE(a.bar().items.empty());
             EXPECT_EQ(a.clock().score, 0);
             EXPECT_EQ(a.clock().playSeconds, 0);
             EXPECT_EQ(g.text("timer_txt"), "0:0");
             EXPECT_EQ(a.adverts().breakCountdown, game::kBreakEvery);
             EXPECT_FALSE(MyVar::stoneTaken);
             EXPECT_EQ(MyVar::openSpot, 0);
         }},
        {"lastFrame and array",
         [](auto& s) {
             s.set("lastFrame", 6);
             s.set("array", Value::List{12, 5, 3});
         },
         true, "nope_taken",
         [](Game& g) {
             // The bar is believed over the absent flags: holding 12, 5 and 3 marks their three
             // items as taken. The mismatch is still reported, under the first one's key.
             EXPECT_EQ(g.ads().bar().items, (std::vector<int>{12, 5, 3}));
             EXPECT_TRUE(MyVar::starPlateTaken && MyVar::shovelTaken && MyVar::screwdriverTaken)
                 << "what the bar holds is not offered again";
             // Item 12 is first in the array, so its picture has to stand at the height of the
             // first slot.
             auto slot0 = g.at("pannals.content.nn0"), md12 = g.at("pannals.content.md12");
             ASSERT_TRUE(slot0 && md12);
             EXPECT_EQ(md12->y(), slot0->y());
         }},
        {"a good record", good, true, nullptr, rest},
        {"lastFrame 3, the instructions", with("lastFrame", 3), false, "lastFrame", none},
        {"lastFrame 10, the end screen", with("lastFrame", 10), false, "lastFrame", none},
        {"lastFrame a text", with("lastFrame", "6"), false, "lastFrame", none},
        {"lastFrame not whole", with("lastFrame", 5.5), false, "lastFrame", none},
        {"lastFrame far out of int range", with("lastFrame", 1e300), false, "lastFrame", none},
        {"lastFrame true", with("lastFrame", true), false, "lastFrame", none},
        {"an id 0 in array", with("array", Value::List{14, 0}), true, "array",
         [rest](Game& g) {
             rest(g);
             EXPECT_EQ(g.ads().bar().items, (std::vector<int>{14, 41}))
                 << "the bad element alone is lost; the nor, taken, goes back in the bar";
         }},
        {"an id 52 in array", with("array", Value::List{52}), true, "array",
         [](Game& g) {
             // 52 is dropped and leaves the array empty; the two taken flags of the good record
             // then put 14 and 41 back.
             EXPECT_EQ(g.ads().bar().items, (std::vector<int>{14, 41}));
         }},
        {"an id twice in array", with("array", Value::List{14, 41, 14}), true, "array",
         [](Game& g) {
             EXPECT_EQ(g.ads().bar().items, (std::vector<int>{14, 41}));
         }},
        {"array a text, the taken items back in the bar", with("array", "14,41"), true, "array",
         [](Game& g) {
             EXPECT_EQ(g.ads().bar().items, (std::vector<int>{14, 41}));
         }},
        {"score a text", with("score", "70"), true, "score",
         [](Game& g) {
             // The text "70" is not converted to a number: the score falls back to 0 while the
             // seconds, a separate key, keep their 10.
             EXPECT_EQ(g.ads().clock().score, 0);
             EXPECT_EQ(g.ads().clock().playSeconds, 10);
         }},
        {"a negative score", with("score", -7), true, "score",
         [](Game& g) { EXPECT_EQ(g.ads().clock().score, 0); }},
        {"counted seconds beyond any game", with("timerunss", 4e9), true, "timerunss",
         [rest](Game& g) {
             // 4e9 is a whole number but more than a 32-bit int can hold (2147483647), so it must
             // be refused before it is narrowed.
             rest(g);
             EXPECT_EQ(g.ads().clock().playSeconds, 0);
         }},
        {"a negative countdown", with("timeCnt", -3), true, "timeCnt",
         [](Game& g) { EXPECT_EQ(g.ads().adverts().breakCountdown, game::kBreakEvery); }},
        {"minutes a number", with("min", 3), true, "min",
         [](Game& g) { EXPECT_EQ(g.text("timer_txt"), "0:10"); }},
        {"a terminal's control bytes for minutes", with("min", "\x1b[2J"), true, "min",
         [](Game& g) { EXPECT_EQ(g.text("timer_txt"), "0:10"); }},
        {"seconds past 59", with("sec", "75"), true, "sec",
         [](Game& g) { EXPECT_EQ(g.text("timer_txt"), "00:0"); }},
        {"a spot the room does not have", with("TopCount", 7), true, "TopCount",
         [rest](Game& g) {
             // Spot 7 is saved without trouble in f3 by the first test; whether a spot is usable
             // depends on the room in lastFrame.
             rest(g);
             EXPECT_EQ(MyVar::openSpot, 0);
             EXPECT_TRUE(g.at("Right_btn")->visible()) << "no close-up is open";
         }},
        {"a negative spot", with("TopCount", -1), true, "TopCount",
         [](Game&) { EXPECT_EQ(MyVar::openSpot, 0); }},
        {"four round pieces held", with("RoundCount", 4), true, "RoundCount",
         [](Game&) { EXPECT_EQ(MyVar::roundPiecesInHand, 0); }},
        {"a flag given as a number", with("blade_hit", 1), true, "blade_hit",
         [rest](Game& g) {
             rest(g);
             EXPECT_FALSE(MyVar::sawBladeOnTrunk);
         }},
        {"a close-up that is saved open", with("TopCount", 4), true, nullptr,
         [](Game& g) {
             // Spot 4 does exist in f2, so continuing has to rebuild the whole close-up: its clip
             // on the second frame, the room's arrow hidden and the way back down shown.
             EXPECT_EQ(g.clip("dor3.dor.m4")->currentFrame(), 2);
             EXPECT_FALSE(g.at("Right_btn")->visible());
             EXPECT_TRUE(g.at("dor3.Down_btn")->visible());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        c.fill(g.store);
        // The fill functions only set values; the flush turns them into what an earlier run would
        // have left behind.
        g.store.flush();
        // Capturing begins after the game is built, so the text checked is what arriving at the
        // title prints and nothing from the start-up.
        testing::internal::CaptureStderr();
        g.root().gotoAndStop("playpage");
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(g.at("loadbtn")->visible(), c.offered);
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << "no control byte reaches stderr";
        if (c.named) {
            // The key is searched with its quotes, so that a short one such as min cannot match
            // inside another word of the message.
            EXPECT_EQ(occurrences(err, "\"" + std::string(c.named) + "\""), 1) << err;
            EXPECT_EQ(occurrences(err, "\n"), 1) << "one line: " << err;
        } else {
            EXPECT_EQ(err, "");
        }
        if (!c.offered) {
            EXPECT_NE(err.find("no game to continue"), std::string::npos) << err;
            continue;
        }
        // A second capture, because continuing uses the record again and must not repeat what the
        // title has already reported.
        testing::internal::CaptureStderr();
        g.click("loadbtn");
        g.wait(200);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "named once, at the title";
        EXPECT_EQ(g.root().currentLabel(), "f2");
        EXPECT_TRUE(g.ads().lifecycle().hudArmed);
        c.check(g);
    }
}

// Three values are wrong in three ways: a text for a number, an id given twice and a text for a
// flag. They share one line, and the good lastFrame must not appear in it.
TEST(Continue, SeveralBadValuesAreNamedOnceEachOnOneLine) {
    Game g;
    g.store.set("lastFrame", 5);
    g.store.set("score", "lots");
    g.store.set("array", engine::Value::List{1, 1});
    g.store.set("glass_hit", "yes");
    g.store.flush();
    testing::internal::CaptureStderr();
    g.root().gotoAndStop("playpage");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g.at("loadbtn")->visible());
    EXPECT_EQ(occurrences(err, "\n"), 1) << err;
    for (const char* key : {"\"score\"", "\"array\"", "\"glass_hit\""})
        EXPECT_EQ(occurrences(err, key), 1) << key << " in " << err;
    EXPECT_EQ(occurrences(err, "\"lastFrame\""), 0) << err;
}

}  // namespace
