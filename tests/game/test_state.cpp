/*
 * Checks the game's state from every side it is reached: the flags and counters of MyVar, the save
 * record, the script fields and the copyable GameState value. MyVar is global, so what one test
 * sets there can outlive its Game; the tests that work on it directly therefore reset it and put
 * back what a reset leaves alone. The replay and title tests go through the real screens and show
 * how the stored record decides whether a game can be continued. The last part holds the table of
 * outside names against the record's keys and the registered fields, in both directions.
 */
#include "game/state/outside_names.hpp"
#include "game/state/save_record.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

using gametest::Game;

namespace {

TEST(MyVarTable, EveryMemberByNameAndResetKeepsLastFrame) {
    // The count is 106, and index 46 is the first name after the opening 46. With the first and
    // last names pinned too, a flag added, dropped or moved across that border shows up here.
    EXPECT_EQ(MyVar::savedFlagNames().size(), 46u + 52u + 8u);
    EXPECT_EQ(MyVar::savedFlagNames().front(), "hammer1_taken");
    EXPECT_EQ(MyVar::savedFlagNames()[46], "screwdriver_hit");
    EXPECT_EQ(MyVar::savedFlagNames().back(), "click2");
    EXPECT_EQ(MyVar::counterNames(),
              (std::vector<std::string>{"round1", "round3", "obj47Num", "round2", "RoundCount"}));
    // `flag` and `number` hand out pointers to the live members, so these writes change MyVar
    // itself. Everything is raised first because a reset that did nothing would otherwise pass.
    for (const auto& n : MyVar::savedFlagNames()) *MyVar::flag(n) = true;
    for (const char* n : {"monopen", "monVal", "Hint_clicked", "yes_Clicked", "no_Clicked",
                          "screenDismiss", "HitClip"})
        *MyVar::flag(n) = true;
    // TopCount is reset like the others although `counterNames` does not list it.
    for (const char* n : {"TopCount", "round1", "round2", "round3", "RoundCount", "obj47Num"})
        *MyVar::number(n) = 3;
    MyVar::lastFrame = 7;
    MyVar::reset();
    for (const auto& n : MyVar::savedFlagNames()) EXPECT_FALSE(*MyVar::flag(n)) << n;
    for (const char* n : {"monopen", "monVal", "Hint_clicked", "yes_Clicked", "no_Clicked",
                          "screenDismiss", "HitClip"})
        EXPECT_FALSE(*MyVar::flag(n)) << n;
    for (const char* n : {"TopCount", "round1", "round2", "round3", "RoundCount", "obj47Num"})
        EXPECT_EQ(*MyVar::number(n), 0) << n;
    EXPECT_EQ(MyVar::lastFrame, 7);
    // A reset keeps lastFrame, so the 7 would stay in the global state for later tests unless it
    // is cleared by hand.
    MyVar::lastFrame = 0;
    EXPECT_EQ(MyVar::flag("no_such_flag"), nullptr);
}

TEST(Replay, ResetsEveryFlagAndFieldAndReturnsToTheTitle) {
    Game g;
    g.enter("f2");
    g.wait(3000);
    // Everything set from here to the flush differs from what a replay must leave, so a field that
    // the replay skipped would still hold its value when it is checked below.
    g.ads().bar().items = {12, 5, 3};
    MyVar::stoneOnBoard = MyVar::brassKeyTaken = MyVar::boltCoverOpen = true;
    MyVar::openSpot = 2;
    MyVar::holderTaken = 1;
    g.ads().uses().dropGuard = g.ads().bar().holdingItem = true;
    g.ads().bar().pressedItem = 9;
    g.store.set("lastFrame", 6);
    g.store.flush();
    g.root().gotoAndStop("finalpages");
    EXPECT_EQ(g.text("total_txt"), std::to_string(g.ads().clock().score));
    g.press("again_btn");
    EXPECT_EQ(g.root().currentLabel(), "playpage");
    EXPECT_EQ(g.store.size(), 0u) << "the replay clears the store";
    EXPECT_FALSE(g.at("loadbtn")->visible()) << "so no continue is offered";
    auto& a = g.ads();
    EXPECT_TRUE(a.bar().items.empty());
    EXPECT_EQ(a.clock().playSeconds, 0);
    EXPECT_EQ(a.clock().score, 0);
    // Minutes and seconds are separate texts without leading zeros, so a cleared clock reads "0:0"
    // and not "0:00".
    EXPECT_EQ(a.clock().clockMinutes + ":" + a.clock().clockSeconds, "0:0");
    EXPECT_FALSE(a.lifecycle().hudArmed || a.uses().dropGuard || a.bar().holdingItem ||
                 a.clock().inPlay || a.clock().gameOver);
    EXPECT_EQ(a.bar().pressedItem, 0);
    EXPECT_EQ(a.bar().itemCount, 51);
    EXPECT_FALSE(MyVar::stoneOnBoard || MyVar::brassKeyTaken || MyVar::boltCoverOpen);
    EXPECT_EQ(MyVar::openSpot, 0);
    EXPECT_EQ(MyVar::holderTaken, 0);
    // This is the running game's own lastFrame; the one in the store went when the store was
    // cleared.
    EXPECT_EQ(MyVar::lastFrame, 6) << "the last room stays until the next game enters one";
}

TEST(Title, ContinueOfferedOnlyForARecordWithARoom) {
    struct Case {
        const char* what;
        std::function<void(engine::MemoryStore&)> fill;
        bool offered;
    };
    std::vector<Case> cases = {
        {"empty store", [](auto&) {}, false},
        {"record without lastFrame",
         [](auto& s) {
             // A record can hold a score and still name no room to go back to, so having a record
             // is not enough.
             s.set("score", 70);
             s.flush();
         },
         false},
        {"lastFrame 0",
         [](auto& s) {
             s.set("lastFrame", 0);
             s.flush();
         },
         false},
        {"a saved room",
         [](auto& s) {
             s.set("lastFrame", 6);
             s.flush();
         },
         true},
    };
    for (auto& c : cases) {
        Game g;
        // The record is in place before the title page is entered, as the page settles there
        // whether to offer the button.
        c.fill(g.store);
        g.root().gotoAndStop("playpage");
        EXPECT_EQ(g.at("loadbtn")->visible(), c.offered) << c.what;
        // Visibility and handler are checked apart: a shown button without a handler would be
        // dead, and a hidden one should not keep its handler either.
        EXPECT_EQ(g.at("loadbtn")->hasHandler(engine::PointerEvent::Click, "continueGame"),
                  c.offered)
            << c.what;
    }
}

// The outside names' table is what the record and the script fields offer, no more and no less,
// each of the kind the table says.
TEST(OutsideNames, AreExactlyTheRecordKeysAndTheScriptFields) {
    using game::OutsideName;
    Game g;
    g.enter("f2");
    MyVar::saveStore->set("array", engine::Value(engine::Value::List{3.0}));
    MyVar::saveStore->set("lastFrame", 6);
    auto ofKind = [](const engine::Value& v, game::ValueKind k) {
        switch (k) {
            case game::ValueKind::Number:
                return v.isNumber();
            case game::ValueKind::Text:
                return v.isText();
            case game::ValueKind::Boolean:
                return v.isBool();
            case game::ValueKind::IdList:
                return v.isList();
        }
        // Reached only by a value outside the four kinds, which then fails the check. The switch
        // has no default, so a compiler can warn when a new kind is not handled.
        return false;
    };
    std::set<std::string> outside;
    // Holds pointers to the table's own rows, which stay good because `outsideNames` gives the
    // same container at each call; the paired begin and end below rely on that too.
    std::map<std::string, const OutsideName*> byField;
    std::size_t recorded = 0;
    for (const OutsideName& n : game::outsideNames()) {
        EXPECT_TRUE(outside.insert(n.outside).second) << n.outside << " twice";
        recorded += (n.uses & game::kRecorded) != 0;
        const std::pair<unsigned, const char*> prefixes[] = {{game::kMyVarField, "MyVar."},
                                                             {game::kAdsField, "Ads."},
                                                             {game::kStoreField, "Store."}};
        // One row can give several fields. A name used both by MyVar and by the store is entered
        // twice, as "MyVar.name" and "Store.name".
        for (auto [use, prefix] : prefixes)
            if (n.uses & use) byField[prefix + std::string(n.outside)] = &n;
    }
    // Equal counts, unique outside names and the lookup of each key below together show that the
    // two lists match, with no recorded row left over.
    EXPECT_EQ(recorded, game::recordKeys().size());
    for (const auto& key : game::recordKeys()) {
        auto it = std::find_if(game::outsideNames().begin(), game::outsideNames().end(),
                               [&](const OutsideName& n) { return key.name == n.outside; });
        ASSERT_NE(it, game::outsideNames().end()) << key.name;
        EXPECT_TRUE(it->uses & game::kRecorded) << key.name;
        EXPECT_EQ(it->kind, key.kind) << key.name;
    }
    std::size_t registered = 0;
    for (const std::string& field : g.fields.names()) {
        const auto dot = field.find('.');
        // For "MyVar.round1" the dot is at 5, so the prefix is the first 6 characters, "MyVar.".
        // Without a dot, npos + 1 wraps to 0, the prefix is empty and the field is passed over.
        const std::string prefix = field.substr(0, dot + 1);
        if (prefix != "MyVar." && prefix != "Ads." && prefix != "Store.") continue;
        ++registered;
        auto it = byField.find(field);
        ASSERT_NE(it, byField.end()) << field << " is not in the table";
        auto v = g.fields.get(field);
        ASSERT_TRUE(v) << field;
        EXPECT_TRUE(ofKind(*v, it->second->kind)) << field << " holds " << v->toString();
    }
    // Each registered field was found in the table above; the equal count adds the other
    // direction, that no row promises a field nobody registered.
    EXPECT_EQ(registered, byField.size());
}

}  // namespace

TEST(GameStateValue, NamedMembersAreViewsOfOneCopyableValue) {
    MyVar::reset();
    MyVar::sawBladeOnTrunk = true;
    MyVar::roundPiecesInHand = 2;
    // The named member and the indexed state are the same storage: a write through one is read
    // through the other.
    EXPECT_TRUE(MyVar::state[Flag::sawBladeOnTrunk]);
    EXPECT_EQ(MyVar::state[Counter::roundPiecesInHand], 2);

    GameState saved = MyVar::state;
    MyVar::brassKeyOnExitDoor = true;
    EXPECT_FALSE(saved[Flag::brassKeyOnExitDoor]) << "a copy must not follow the running game";
    EXPECT_NE(saved, MyVar::state);
    // Taking the one change back makes the two equal again, so comparison goes by content, and
    // equal states must also hash alike.
    MyVar::brassKeyOnExitDoor = false;
    EXPECT_EQ(saved, MyVar::state);
    EXPECT_EQ(saved.hash(), MyVar::state.hash());

    EXPECT_EQ(MyVar::flagIndex("blade_hit"), Flag::sawBladeOnTrunk);
    EXPECT_STREQ(flagName(Flag::sawBladeOnTrunk), "blade_hit");
    // An unknown name gives the end marker Flag::Count here, while `flag` answers it with null.
    // Neither result may be used without a check.
    EXPECT_EQ(MyVar::flagIndex("nope"), Flag::Count);
    MyVar::reset();
    EXPECT_EQ(MyVar::state, GameState{});
}
