// The use rules, every one of them, on the real art: a drop that applies it and a drop that a
// condition that matters refuses. The rows come from the game's own table.
#include "game/context/context.hpp"
#include "game/rooms/room_table.hpp"
#include "game/uses/use_rules.hpp"
#include "harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using game::UseKind;
using game::UseRule;
using gametest::Game;

namespace {

// The item each inspection view is opened with.
const std::map<int, int> kInspected = {{2, 37}, {3, 22}, {5, 1}, {6, 21},
                                       {7, 47}, {8, 15}, {9, 36}};

// Flags that put a rule's target in the state it needs, as the game would have set them.
const std::map<int, std::vector<Flag>> kReady = {
    {4, {Flag::starPlateOnBoard}},
    {12, {Flag::knifeOnPainting}},
    {14, {Flag::ironRodOnBarrel}},
    {21, {Flag::knifeOnGrate}},
    {26, {Flag::shortCylinderInBox, Flag::tallCylinderInBox}},
    {27, {Flag::shortCylinderInBox, Flag::tallCylinderInBox}},
    {30, {Flag::pliersOnBolt}},
    {32, {Flag::matchesTaken}},
    {45, {Flag::roundPieceInFirstHollow}},
    {46, {Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow}},
    {47,
     {Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow, Flag::roundPieceInThirdHollow,
      Flag::holderFull}},
    {48,
     {Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow, Flag::roundPieceInThirdHollow,
      Flag::holderFull}},
    {49,
     {Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow, Flag::roundPieceInThirdHollow,
      Flag::holderFull}},
};

// The ways a drop can be refused. A failing test prints the value as a number, from 0 for
// PanelOpen to 3 for CloseUpClosed.
enum class Refusal { PanelOpen, TargetUsed, ExtraMissing, CloseUpClosed };

// The condition each rule is refused for: one that a player can actually meet.
Refusal refusalFor(const UseRule& r) {
    // The order of these tests matters, as the first match wins. A rule that needs other flags is
    // refused for lacking them, whatever its number or place.
    if (!r.needSet.empty()) return Refusal::ExtraMissing;
    // A panel rule needs its panel open, so an open panel cannot be what refuses it; a target
    // already used can.
    if (r.isPanelRule()) return Refusal::TargetUsed;
    if (r.number == 2) return Refusal::CloseUpClosed;
    // The cylinder box takes each cylinder on its frame 1; a used cylinder is out of the bar.
    if (!r.completeWhen.empty()) return Refusal::PanelOpen;
    // The remaining rules take turns by number, odd ones with a panel in the way and even ones
    // with a used target, so that both conditions are tried across the table.
    return r.number % 2 ? Refusal::PanelOpen : Refusal::TargetUsed;
}

// A game set up for one rule, with its item in the bar and its target in view. A null `refuse`
// makes the scene in which the drop must work; otherwise the one named condition is spoiled. The
// rule is held by reference, so it must come from a table that outlives the scene.
struct Scene {
    Game g;
    const UseRule& rule;
    std::vector<int> before;

    Scene(const UseRule& r, Refusal* refuse) : rule(r) {
        auto ready = kReady.count(r.number) ? kReady.at(r.number) : std::vector<Flag>{};
        if (refuse && *refuse == Refusal::ExtraMissing) ready.clear();
        if (refuse && *refuse == Refusal::TargetUsed) {
            // The target already shows its used look: its own flag (for a holder place, the
            // place's; for the round holder, the holder full).
            ready.push_back(r.sets);
            if (r.kind == UseKind::Round) ready.push_back(Flag::holderFull);
        }
        // The flags go in before the room is entered, because the room's clips take their state
        // from them as they are made.
        for (Flag f : ready) MyVar::state[f] = true;
        auto& a = g.ads();
        a.bar().items = {r.item};
        // Item 9 stands for a number of pieces. With two in hand, a piece lost or gained by a
        // refused drop shows in the count.
        if (r.item == 9) MyVar::roundPiecesInHand = 2;
        // A panel rule needs the item that opens its own view: panel frame 7, for example, is
        // opened with item 47. `at` throws for a frame without an entry, so a new panel needs one
        // in kInspected. For the other rules item 37 merely opens some panel to stand in the way.
        const int inspected = r.isPanelRule() ? kInspected.at(r.panelFrame) : 37;
        const bool panel = r.isPanelRule() || (refuse && *refuse == Refusal::PanelOpen);
        if (panel) a.bar().items.push_back(inspected);
        if (inspected == 47 && panel) MyVar::holderTaken = 1;
        // The close-up stays shut for a panel rule, which is played in the panel, and for the
        // refusal that is about a closed close-up.
        if (!r.isPanelRule() && !(refuse && *refuse == Refusal::CloseUpClosed))
            MyVar::openSpot = r.spot;  // the room is entered with this close-up open
        g.enter(r.isPanelRule() ? "main" : r.room);
        if (panel) g.press("pannals.content.md" + std::to_string(inspected));
        if (r.number == 1 && !refuse)
            if (auto* box = g.clip("dor1.dor.m1.box")) box->gotoAndStop(2);  // its catch opened
        // Taken last, so that it holds the bar after the inspected item was added and pressed,
        // which is the order a refused drop must leave.
        before = a.bar().items;
    }

    engine::Clip* target() {
        engine::Clip* box = nullptr;
        // `ruleTarget` wants somewhere to put the box as well; only the target it returns is used
        // here. That is null when the target is not in the state the rule needs.
        return game::ruleTarget(rule, &box);
    }

    // Presses the item in the bar and lets go over `at`.
    void drop(engine::Point at) {
        auto* md = g.at("pannals.content.md" + std::to_string(rule.item));
        // A failed assertion leaves only this method, not the test that called it.
        ASSERT_NE(md, nullptr);
        auto c = md->stageBounds().centre();
        g.stage->pointerDown(c.x, c.y);
        g.stage->pointerMove(at.x, at.y);
        g.stage->pointerUp(at.x, at.y);
    }
};

bool held(Game& g, int id) {
    const auto& a = g.ads().bar().items;
    return std::find(a.begin(), a.end(), id) != a.end();
}

class UseRules : public ::testing::TestWithParam<int> {};

TEST_P(UseRules, ADropOnTheTargetAppliesTheRule) {
    // The parameter is an index from 0, while rule numbers start at 1: parameter 0 is rule 1.
    const UseRule& r = game::useRules()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE("rule " + std::to_string(r.number));
    Scene s(r, nullptr);
    engine::Clip* target = s.target();
    ASSERT_NE(target, nullptr) << "the target is not in the state the rule needs";
    EXPECT_EQ(target->className(), r.targetClass);
    auto* hit = target->child("hit");
    ASSERT_NE(hit, nullptr);
    // Measured before the drop, since the reaction may change the target's frame and with it the
    // drop area.
    auto hb = hit->stageBounds();
    EXPECT_GE(std::min(hb.w, hb.h), 48) << "a drop area a finger can find";

    s.drop(hb.centre());
    EXPECT_TRUE(MyVar::state[r.sets]);
    // Checked straight after the release, with no time gone by. A wait before this point would let
    // a playing target move on from its first frame, and the comparisons would fail.
    switch (r.reaction) {
        case game::Reaction::PlayFrom:
            EXPECT_EQ(target->currentFrame(), r.frame);
            break;
        case game::Reaction::PlayFromLabel:
            EXPECT_EQ(target->currentFrame(), target->frameOfLabel(r.label));
            break;
        case game::Reaction::StopOn:
            EXPECT_EQ(target->currentFrame(), r.frame);
            EXPECT_FALSE(game::context().inputLocked()) << "nothing plays: the rule unlocks";
            break;
        case game::Reaction::ShowMark: {
            auto* box = target;
            ASSERT_NE(box->child(r.mark), nullptr);
            EXPECT_TRUE(box->child(r.mark)->visible());
            // Only a consumed item unlocks at once when a mark is shown. For the other kinds the
            // lock is checked after the long wait below.
            if (r.kind == UseKind::Consume) {
                EXPECT_FALSE(game::context().inputLocked());
            }
            break;
        }
    }
    if (r.kind == UseKind::Consume) {
        EXPECT_FALSE(held(s.g, r.item)) << "used up at once";
    }
    if (r.kind == UseKind::Multi) {
        EXPECT_TRUE(held(s.g, r.item)) << "kept for its other uses";
    }
    // Must be longer than the longest reaction of any rule, as the lock is expected to be gone by
    // then.
    s.g.wait(10000);
    EXPECT_FALSE(game::context().inputLocked()) << "unlocked once the target has played";
    if (r.kind == UseKind::Multi) {
        EXPECT_TRUE(held(s.g, r.item)) << "uses are left: the item comes back";
        EXPECT_TRUE(s.g.at("pannals.content.md" + std::to_string(r.item))->visible());
    }
    EXPECT_FALSE(s.g.ads().bar().holdingItem);
}

TEST_P(UseRules, ADropThatAConditionForbidsFliesBack) {
    const UseRule& r = game::useRules()[static_cast<std::size_t>(GetParam())];
    // The condition comes from the rule itself, so a rule added to the table gets its refusal test
    // without being listed here.
    Refusal why = refusalFor(r);
    SCOPED_TRACE("rule " + std::to_string(r.number) + ", refusal " +
                 std::to_string(static_cast<int>(why)));
    // Aim where the target's drop area is in the ready scene, or at the close-up's centre.
    engine::Point at{440, 240};
    {
        // The inner block ends this game before the refused one is built. MyVar and the context
        // are global, so two living games would share them.
        Scene ready(r, nullptr);
        if (auto* t = ready.target())
            if (auto* hit = t->child("hit")) at = hit->stageBounds().centre();
    }
    Scene s(r, &why);
    // With a used target the flag is set before the drop, so the test asks for no change and not
    // for false.
    const bool wasSet = MyVar::state[r.sets];
    auto* md = s.g.at("pannals.content.md" + std::to_string(r.item));
    const auto press = md->stageBounds().centre();
    s.drop(at);
    EXPECT_EQ(MyVar::state[r.sets], wasSet) << "no rule applied";
    EXPECT_TRUE(game::context().inputLocked()) << "locked while the item flies back";
    // The flight takes between 270 and 370 ms. At 270 the copy must be on its way, nearer to the
    // press point than to the drop; after 100 ms more it has landed and the input is free.
    s.g.wait(270);
    auto* copy = s.g.clip("called");
    const double fromPress = std::hypot(copy->x() - press.x, copy->y() - press.y);
    const double fromDrop = std::hypot(copy->x() - at.x, copy->y() - at.y);
    EXPECT_LT(fromPress, fromDrop) << "the copy travels back towards the press point";
    s.g.wait(100);
    EXPECT_FALSE(game::context().inputLocked());
    EXPECT_DOUBLE_EQ(copy->x(), 1500);
    // The whole list is compared, so an item put back at the end of the bar instead of in its old
    // place fails.
    EXPECT_EQ(s.g.ads().bar().items, s.before) << "the bar order is unchanged";
    EXPECT_TRUE(md->visible());
    if (r.item == 9) {
        EXPECT_EQ(MyVar::roundPiecesInHand, 2) << "the piece goes back to the count";
    }
}

// The range leaves out its end: 49 rules give parameters 0 to 48, named rule1 to rule49.
INSTANTIATE_TEST_SUITE_P(All, UseRules,
                         ::testing::Range(0, static_cast<int>(game::useRules().size())),
                         [](const auto& p) { return "rule" + std::to_string(p.param + 1); });

TEST(UseRuleTable, FortyNineRulesInOrder) {
    const auto& rules = game::useRules();
    ASSERT_EQ(rules.size(), 49u);
    // The test names above are made from positions, while kReady and `refusalFor` go by number.
    // They mean the same rule only while the number is the index plus one.
    for (std::size_t i = 0; i < rules.size(); ++i) EXPECT_EQ(rules[i].number, int(i + 1));
}

TEST(UseRuleTable, ItemsWithoutARuleAlwaysComeBack) {
    // These are the seven items of kInspected, the ones that open a view. Item 20 lies beside them
    // because the chest would take it, so a refusal is due to the item dropped and not to the
    // target.
    for (int id : {1, 15, 21, 22, 36, 37, 47}) {
        SCOPED_TRACE(id);
        Game g;
        g.ads().bar().items = {id, 20};
        MyVar::openSpot = 3;  // the chest of "f1", which takes the blade
        g.enter("f1");
        // Copied after the room is entered, so that changes made by entering do not count against
        // the drop.
        const GameState before = MyVar::state;
        auto* md = g.at("pannals.content.md" + std::to_string(id));
        auto from = md->stageBounds().centre();
        auto to = g.at("dor2.dor.m3.box.hit")->stageBounds().centre();
        g.stage->pointerDown(from.x, from.y);
        g.stage->pointerMove(to.x, to.y);
        g.stage->pointerUp(to.x, to.y);
        g.wait(400);
        EXPECT_EQ(MyVar::state, before);
        EXPECT_EQ(g.ads().bar().items, (std::vector<int>{id, 20}));
    }
}

}  // namespace
