/*
 * Plays the game on flags, counters and held items alone, without drawing anything. The
 * constructor reads from the art which object stands in which close-up, room part and panel view,
 * and ties each use rule to its target by index. offerStep then finds one step that needs no item
 * used, settle repeats it until none is left, and uses lists the item uses that apply. These work
 * on copies: the state passed in stays as it was, and a step comes paired with the state it leads
 * to. What an object looks like is not stored but derived from the flags by restOf.
 */
#include "game/graph/model.hpp"

#include "game/inventory/catalogue.hpp"
#include "game/inventory/inspect.hpp"
#include "game/objects/locks.hpp"
#include "game/objects/reveal_clips.hpp"
#include "game/objects/spot_clips.hpp"
#include "game/rooms/room_table.hpp"
#include "game/uses/use_rules.hpp"

#include <algorithm>
#include <cstring>

namespace game::graph {

namespace {

// The class of the child `name` that a clip class shows on `frame`, or empty.
std::string childClass(const engine::ClipClass& c, const std::string& name, int frame) {
    // Other placements may carry the same name, so only a clip whose class is resolved counts. The
    // first match in the order shown wins.
    for (const auto& shown : c.shownAt(frame))
        for (const auto& p : shown.key->items)
            if (p.name == name && p.kind == engine::Placement::Kind::Clip && p.clipClass)
                return p.clipClass->name;
    // Empty stands for "no such child" throughout the model; callers test for it before they index
    // the class.
    return {};
}

const LockRow* lockRow(const std::string& cls) {
    for (const auto& r : lockRows())
        if (cls == r.cls) return &r;
    return nullptr;
}

// An item without a taken flag is reported as not taken, however often it was picked up. Anything
// offerStep hands out through take() therefore needs a flag, or settle would be offered it again
// without end. Items 9 and 47 are tracked by counters instead.
bool taken(const GameState& g, int id) {
    const ItemRow* row = itemById(id);
    return row && row->hasFlag() && g[row->taken];
}

// The flag and the held item change together: the flag ends the offer, the held item lets the use
// rules apply.
void takeItem(State& s, int id) {
    if (const ItemRow* row = itemById(id); row && row->hasFlag()) s.g[row->taken] = true;
    s.give(id);
}

}  // namespace

// How an object rests, read from the flags: what the use rules test before they apply.
Model::Rest Model::restOf(const Object& o, const GameState& g) {
    // A reveal row decides before the object's kind does.
    if (const RevealRow* r = o.reveal) {
        switch (r->kind) {
            case RevealKind::OneStage:
            case RevealKind::SelfStarting:
                return g[r->use1] ? Rest::A3 : Rest::F1;
            case RevealKind::TwoStage:
                // Here the object passes F1, A3, A5: with use1 set and use2 clear it rests at A3.
                // TwoStep below passes F1, F2, A3, so the same two flags give F2 there.
                return !g[r->use1] ? Rest::F1 : !g[r->use2] ? Rest::A3 : Rest::A5;
            case RevealKind::TwoStep:
                return !g[r->use1] ? Rest::F1 : !g[r->use2] ? Rest::F2 : Rest::A3;
            case RevealKind::Holder:
                return Rest::F1;
        }
    }
    switch (o.kind) {
        // The screwdriver box opens its flap at a click: it waits on frame 2 until used.
        case Object::Kind::ScrewdriverBox:
            return g[screwdriverBox().done] ? Rest::A3 : Rest::F2;
        case Object::Kind::ExitDoor:
            return g[Flag::brassKeyOnExitDoor] ? Rest::F2 : Rest::F1;
        case Object::Kind::CylinderBox:
            // Two steps by different means: a use fills the box (F1 to F2), then the click offered
            // by offerStep opens it (F2 to A3).
            return !g[Flag::cylinderBoxFull]   ? Rest::F1
                   : !g[Flag::cylinderBoxOpen] ? Rest::F2
                                               : Rest::A3;
        case Object::Kind::Holder:
            return g[Flag::holderFull] ? Rest::F2 : Rest::F1;
        // Locks, the rope, its box, the hatch and the pieces have no rest of their own here; their
        // progress is read straight from the flags in offerStep.
        default:
            return Rest::F1;
    }
}

// A label takes precedence over the frame, and a label other than "a3" is read as A5. Without a
// label, frame 2 matches F2 alone, and a frame other than 1 or 2 matches nothing.
bool Model::restsAs(Rest r, int frame, const char* label) {
    if (label) return std::strcmp(label, "a3") == 0 ? r == Rest::A3 : r == Rest::A5;
    return (frame == 1 && r == Rest::F1) || (frame == 2 && r == Rest::F2);
}

// Finds the object of a class or adds it, so a class met in several places is one object. Callers
// keep the index, since a pointer could dangle when objects_ grows.
int Model::object(const std::string& cls) {
    for (std::size_t k = 0; k < objects_.size(); ++k)
        if (objects_[k].cls == cls) return static_cast<int>(k);
    using K = Object::Kind;
    const std::pair<const char*, K> kinds[] = {{screwdriverBox().cls, K::ScrewdriverBox},
                                               {"ExitDoorBox", K::ExitDoor},
                                               {"CylinderBox", K::CylinderBox},
                                               {"RoundHolder", K::Holder},
                                               {"KeyCover", K::RopeBox},
                                               {"CylinderLid", K::Hatch},
                                               {"Symbol53_300", K::Rope},
                                               {"RoundPieces", K::Pieces}};
    // The rows are null for a class without a reveal or a lock; offerStep tests them before use.
    Object o{cls, K::Plain, revealRow(cls), lockRow(cls)};
    for (const auto& [name, kind] : kinds)
        if (cls == name) o.kind = kind;
    objects_.push_back(std::move(o));
    return static_cast<int>(objects_.size() - 1);
}

// The path of the step's clip within the room's view; empty for panel views, the rope and the
// holder's move to the bar.
std::string Step::thing() const {
    if (room.empty()) return "";
    switch (kind) {
        case StepKind::Take:
            // A reward lies inside the box, so it gets the prefix: "key" becomes "box.key". An
            // item lying on the spot itself has onSpot set and keeps its plain name.
            return spot && onSpot.empty() ? "box." + child : child;
        case StepKind::Gather:
            return child;
        case StepKind::Open:
        case StepKind::Solve:
            return "box";
        case StepKind::Click:
        case StepKind::Use:
            return spot ? "box." + child : child;
        case StepKind::Rope:
        case StepKind::HolderToBar:
            return "";
    }
    return "";
}

// The hint levels compare this text to tell whether the step has changed, so it has to differ
// between steps that need separate hints.
std::string Step::describe() const {
    std::string where = room.empty()
                            ? "the panel view " + std::to_string(panelFrame)
                            : "\"" + room + "\"" + (spot ? " m" + std::to_string(spot) : "");
    switch (kind) {
        case StepKind::Take:
            return "take item " + std::to_string(item) + " (" + child + ") in " + where;
        case StepKind::Gather:
            return "gather the round piece " + child + " in " + where;
        case StepKind::Use:
            return "use item " + std::to_string(item) + " in " + where + " (rule " +
                   std::to_string(rule) + ")";
        case StepKind::Solve:
            return "set the lock in " + where;
        case StepKind::Open:
            return "open " + where + " and watch it";
        case StepKind::Click:
            return "click " + child + " in " + where;
        case StepKind::Rope:
            return "close a close-up in " + where + ": the rope swings";
        case StepKind::HolderToBar:
            return "close the panel on the round holder: it joins the bar";
    }
    return {};
}

// With `rules` null the game's own table is used. Otherwise the model keeps the pointer, so the
// caller's table must outlive the model and stay unchanged: targets_ is matched to it by index.
Model::Model(const engine::Library& art, const std::vector<UseRule>* rules)
    : rules_(rules ? rules : &useRules()) {
    for (const RoomSpec& spec : roomSpecs()) {
        const engine::ClipClass* room = art.find(spec.controllerClass);
        // A room the art lacks is left out whole: no close-ups, no parts, and rules aimed at it
        // match nothing.
        if (!room) continue;
        for (int n = 1; n <= static_cast<int>(spec.spots.size()); ++n) {
            // Spots count from 1 and the table from 0: spot 3 is the child "m3" and spots[2]. The
            // close-up keeps a pointer to that entry for its mayOpen test.
            CloseUp c{spec.label, n,  childClass(*room, "m" + std::to_string(n), 1),
                      {},         {}, &spec.spots[static_cast<std::size_t>(n - 1)]};
            if (const engine::ClipClass* spot = art.find(c.spotClass)) {
                c.box2 = childClass(*spot, "box", 2);
                // Not every close-up has a third frame; without one box3 stays empty and leads to
                // object 0.
                if (spot->frames >= 3) c.box3 = childClass(*spot, "box", 3);
            }
            // A class shown in several places is remembered at the one read last; panel views are
            // read after the rooms and so win over them.
            for (const std::string* box : {&c.box2, &c.box3})
                if (!box->empty()) where_[*box] = {spec.label, n, 0};
            closeUps_.push_back(c);
        }
        for (const char* part : {"ss", "ss1", "rounds"}) {
            std::string cls = childClass(*room, part, 1);
            if (!cls.empty()) roomParts_[{spec.label, part}] = cls;
        }
    }
    if (const engine::ClipClass* root = art.find(art.rootClass()))
        for (int f = 1; f <= root->frames; ++f) {
            std::string panel = childClass(*root, "panel", f);
            if (panel.empty()) continue;
            // Views are read from frame 2 on, and the view number is the panel's frame: the same
            // number the rules and the inspect table use.
            if (const engine::ClipClass* p = art.find(panel))
                for (int v = 2; v <= p->frames; ++v) {
                    std::string box = childClass(*p, "box", v);
                    if (box.empty()) continue;
                    panelBoxes_[v] = box;
                    where_[box] = {"", 0, v};
                }
            // The first root frame that shows a panel is enough; the frames after it are not read.
            break;
        }
    // The count comes first because operator[] would add an empty view 7 to the map, and the loops
    // below would then take it for a real one.
    if (panelBoxes_.count(7))
        if (const engine::ClipClass* holder = art.find(panelBoxes_[7]))
            for (const char* place : {"d1", "d2", "d3"})
                holderPlaces_[place] = childClass(*holder, place, 2);

    object("");  // index 0: no object at all
    // parts_ is filled in the order of closeUps_; offerStep and uses read both with the same
    // index.
    for (const CloseUp& c : closeUps_) {
        CloseUpParts p{object(c.box2), object(c.box3), hasSecondCloseUp(c.spotClass), {}};
        for (const SpotOffer& o : spotOffers())
            if (c.spotClass == o.spotClass) p.offers.push_back(&o);
        parts_.push_back(std::move(p));
    }
    // From here on the class names are resolved to indices, so the steps and uses need no search
    // by name.
    for (const auto& [key, cls] : roomParts_)
        roomPartList_.push_back({key.first, key.second, object(cls)});
    for (const auto& [frame, cls] : panelBoxes_) panelObjects_.emplace_back(frame, object(cls));
    for (const UseRule& r : *rules_) {
        RuleTarget t;
        std::string target;
        if (r.isPanelRule()) {
            auto it = panelBoxes_.find(r.panelFrame);
            if (it != panelBoxes_.end()) target = it->second, t.matches = true;
        } else {
            for (std::size_t k = 0; k < closeUps_.size(); ++k)
                if (closeUps_[k].room == r.room && closeUps_[k].spot == r.spot) {
                    t.closeUp = static_cast<int>(k);
                    // A rule for frame 3 aims at the second box of the close-up, any other at the
                    // first.
                    target = r.spotFrame == 3 ? closeUps_[k].box3 : closeUps_[k].box2;
                    t.matches = true;
                    break;
                }
        }
        // For a rule with a place this stays the whole view's object, whose rest is tested as
        // well; t.place is then the part within it. An empty target gives object 0.
        t.box = object(target);
        if (r.place) {
            auto it = holderPlaces_.find(r.place);
            t.matches = t.matches && it != holderPlaces_.end();
            if (it != holderPlaces_.end()) target = it->second, t.place = object(target);
        }
        // Otherwise the art holds another object there.
        t.matches = t.matches && target == r.targetClass;
        // Pushed even when nothing matches, so that targets_[k] always belongs to rule k.
        targets_.push_back(t);
    }
}

// The rule tables are compared by address: equal rules in two separate tables make two different
// models.
bool Model::sameAs(const Model& o) const {
    // The rest is made from these.
    return rules_ == o.rules_ && closeUps_ == o.closeUps_ && where_ == o.where_ &&
           panelBoxes_ == o.panelBoxes_ && roomParts_ == o.roomParts_ &&
           holderPlaces_ == o.holderPlaces_;
}

const Model::CloseUp* Model::closeUp(const std::string& room, int spot) const {
    for (const auto& c : closeUps_)
        if (c.room == room && c.spot == spot) return &c;
    return nullptr;
}

const Model::Where* Model::whereIs(const std::string& cls) const {
    auto it = where_.find(cls);
    return it == where_.end() ? nullptr : &it->second;
}

// Returns a reference in either case; an unknown child gives a shared empty string that outlives
// the call.
const std::string& Model::roomPartClass(const std::string& room, const std::string& child) const {
    static const std::string none;
    auto it = roomParts_.find({room, child});
    return it == roomParts_.end() ? none : it->second;
}

// An unknown room or a spot outside 1 to the number of spots is simply not open.
bool Model::mayOpen(const std::string& room, int spot, const GameState& g) const {
    const RoomRow* row = roomByLabel(room);
    if (!row) return false;
    for (const RoomSpec& spec : roomSpecs())
        if (room == spec.label && spot >= 1 && spot <= static_cast<int>(spec.spots.size()))
            return spec.spots[static_cast<std::size_t>(spot - 1)].mayOpen(g);
    return false;
}

// The first held item whose inspection, under the present flags, shows this frame; 0 when there is
// none. Once the item has left the bar, its view can no longer be reached through it.
int Model::itemOpening(const State& s, int frame) const {
    for (const InspectRow& r : inspectRows())
        if (s.has(r.item) && inspectFrame(r.item, 1, s.g) == frame) return r.item;
    return 0;
}

int Model::openableView(const State& s, int frame) const {
    return itemOpening(s, frame) ? frame : 0;
}

State Model::start() const {
    State s;
    return s;
}

// Adds at most one step and returns whether it did. The order of the blocks, from loose items
// through close-ups, room parts and panel views to the holder, fixes the order of steps on a
// settled road. A step offered here has to change what its own condition tests, or settle would
// not end.
bool Model::offerStep(const State& s, std::vector<std::pair<Step, State>>& out) const {
    const GameState& g = s.g;
    auto offer = [&](Step st, State next) {
        out.emplace_back(std::move(st), std::move(next));
        return true;
    };
    auto take = [&](Step st, int id, int takesOut = 0) {
        // Works on a copy, since `g` refers to the caller's state and is read again by later
        // conditions.
        State n = s;
        takeItem(n, id);
        if (takesOut) n.drop(takesOut);
        st.kind = StepKind::Take;
        st.item = id;
        return offer(std::move(st), std::move(n));
    };
    // A click on `child` that sets `f`: a lid, a cover, a box.
    auto click = [&](Step st, const std::string& child, Flag f) {
        State n = s;
        n.g[f] = true;
        st.kind = StepKind::Click;
        st.child = child;
        return offer(std::move(st), std::move(n));
    };
    for (const RoomSpec& spec : roomSpecs())
        for (const LooseItem& li : spec.loose)
            if (!taken(g, li.id))
                return take({StepKind::Take, spec.label, 0, 0, 0, 0, li.child, {}}, li.id);

    for (std::size_t k = 0; k < closeUps_.size(); ++k) {
        const CloseUp& c = closeUps_[k];
        // A close-up that may not open yet hides its offers and whatever its box holds.
        if (!c.rule->mayOpen(g)) continue;
        const CloseUpParts& parts = parts_[k];
        const Object& box = objects_[static_cast<std::size_t>(
            closeUpFrame(parts.second, g) == 3 ? parts.box3 : parts.box2)];
        auto here = [&c] { return Step{StepKind::Take, c.room, c.spot, 0, 0, 0, {}, {}}; };
        for (const SpotOffer* o : parts.offers)
            if (!taken(g, o->id)) {
                Step st = here();
                st.child = o->child;
                st.onSpot = c.spotClass;
                return take(st, o->id);
            }
        if (const RevealRow* r = box.reveal) {
            // Flag::Count means there is no condition to wait for. It is tested first, so it is
            // never used as an index into the flags.
            if (r->kind == RevealKind::SelfStarting && !g[r->use1] && r->startsItself &&
                (r->startWhen == Flag::Count || g[r->startWhen])) {
                State n = s;
                n.g[r->use1] = true;
                Step st = here();
                st.kind = StepKind::Open;
                return offer(st, n);
            }
            // A Holder reveal offers its rewards at once, while a TwoStage one waits for its
            // second use.
            const bool offering = r->kind == RevealKind::Holder ||
                                  (r->kind == RevealKind::TwoStage ? g[r->use2] : g[r->use1]);
            if (offering)
                for (const Reward& rw : r->rewards)
                    if (!taken(g, rw.id)) {
                        Step st = here();
                        st.child = rw.child;
                        return take(st, rw.id, r->takesOutOnPickup);
                    }
        }
        // A lock can be set once all its clue flags are up, so the road leads past the clues
        // first. A lock without clues can be set at once.
        if (const LockRow* l = box.lock) {
            if (!g[l->done] &&
                std::all_of(l->clues.begin(), l->clues.end(), [&](Flag f) { return g[f]; })) {
                State n = s;
                n.g[l->done] = true;
                if (l->takesOut) n.drop(l->takesOut);
                Step st = here();
                st.kind = StepKind::Solve;
                return offer(st, n);
            }
            // The rewards wait for the done flag, so they are offered in later rounds of settle,
            // one at a time.
            if (g[l->done])
                for (const LockReward& rw : l->rewards)
                    if (!taken(g, rw.id)) {
                        Step st = here();
                        st.child = rw.child;
                        return take(st, rw.id);
                    }
        }
        using K = Object::Kind;
        if (box.kind == K::ScrewdriverBox && g[screwdriverBox().done] &&
            !taken(g, screwdriverBox().reward.id)) {
            Step st = here();
            st.child = screwdriverBox().reward.child;
            return take(st, screwdriverBox().reward.id);
        }
        if (box.kind == K::CylinderBox && g[Flag::cylinderBoxFull] && !g[Flag::cylinderBoxOpen])
            return click(here(), "mm", Flag::cylinderBoxOpen);
        // Three stages in a row: the rope has swung, a click opens the niche, then item 19 can be
        // taken. Each waits for the flag of the one before.
        if (box.kind == K::RopeBox) {
            if (g[Flag::ropeSwung] && !g[Flag::ropeNicheOpen])
                return click(here(), "cc", Flag::ropeNicheOpen);
            if (g[Flag::ropeNicheOpen] && !taken(g, 19)) {
                Step st = here();
                st.child = "key";
                return take(st, 19);
            }
        }
    }

    for (const RoomPart& part : roomPartList_) {
        const Object::Kind kind = objects_[static_cast<std::size_t>(part.object)].kind;
        auto here = [&part] { return Step{StepKind::Click, part.room, 0, 0, 0, 0, {}, {}}; };
        if (kind == Object::Kind::Hatch) {
            // The sledgehammer's use sets the first flag, the click opens the cover, and item 24
            // is offered only after that.
            if (g[Flag::sledgehammerOnBolt] && !g[Flag::boltCoverOpen])
                return click(here(), part.child + ".cc", Flag::boltCoverOpen);
            if (g[Flag::boltCoverOpen] && !taken(g, 24)) {
                Step st = here();
                st.child = part.child + ".cylinder1";
                return take(st, 24);
            }
        }
        if (kind == Object::Kind::Rope && g[Flag::cylinderBoxOpen] && !g[Flag::ropeSwung]) {
            State n = s;
            n.g[Flag::ropeSwung] = true;
            Step st = here();
            st.kind = StepKind::Rope;
            return offer(st, n);
        }
        if (kind == Object::Kind::Pieces) {
            const Counter c[] = {Counter::firstRoundGathered, Counter::secondRoundGathered,
                                 Counter::thirdRoundGathered};
            // One piece per step, in counter order. The first counter that is not 1 names the
            // piece: with the first already gathered, k is 1 and the child ends in ".round_2".
            for (int k = 0; k < 3; ++k)
                if (g[c[k]] != 1) {
                    State n = s;
                    n.g[c[k]] = 1;
                    n.g[Counter::roundPiecesInHand] += 1;
                    // All pieces share item 9, so giving it again changes nothing; the counter
                    // tells how many are in the hand. It matters after the item was dropped with
                    // pieces still to gather.
                    n.give(9);
                    Step st = here();
                    st.kind = StepKind::Gather;
                    st.item = 9;
                    st.child = part.child + ".round_" + std::to_string(k + 1);
                    return offer(st, n);
                }
        }
    }

    for (const auto& [frame, obj] : panelObjects_) {
        const RevealRow* r = objects_[static_cast<std::size_t>(obj)].reveal;
        if (!r || r->kind != RevealKind::OneStage || !g[r->use1]) continue;
        // A reward in a panel view can be taken only while an item that opens the view is held.
        if (!openableView(s, frame)) continue;
        for (const Reward& rw : r->rewards)
            if (!taken(g, rw.id))
                return take({StepKind::Take, "", 0, frame, 0, 0, rw.child, {}}, rw.id,
                            r->takesOutOnPickup);
    }
    // One filled hollow is enough for the holder to join the bar. The counter, set to 1 with it,
    // keeps this from happening twice.
    if ((g[Flag::roundPieceInFirstHollow] || g[Flag::roundPieceInSecondHollow] ||
         g[Flag::roundPieceInThirdHollow]) &&
        g[Counter::holderTaken] == 0) {
        State n = s;
        n.g[Counter::holderTaken] = 1;
        n.give(47);
        return offer({StepKind::HolderToBar, "", 0, 7, 47, 0, {}, {}}, n);
    }
    return false;
}

// Applies free steps until none is left. `taken` may be null; otherwise it receives the steps in
// order, each with the state after it.
State Model::settle(State s, std::vector<std::pair<Step, State>>* taken) const {
    std::vector<std::pair<Step, State>> next;
    for (;;) {
        next.clear();
        if (!offerStep(s, next)) return s;
        // Copied before the next line moves the state out of the pair; the other way round an
        // emptied state could be recorded.
        if (taken) taken->push_back(next.front());
        s = std::move(next.front().second);
    }
}

// Adds one entry for every rule that applies, not just the first as offerStep does. The states are
// left unsettled: what a use makes available has still to be taken.
void Model::uses(const State& s, std::vector<std::pair<Step, State>>& out) const {
    const GameState& g = s.g;
    for (std::size_t k = 0; k < rules_->size(); ++k) {
        const UseRule& r = (*rules_)[k];
        const RuleTarget& t = targets_[k];
        if (!t.matches || !s.has(r.item)) continue;
        // The held item alone is not enough for the round piece: its count must allow one more to
        // be placed.
        if (r.item == 9 && g[Counter::roundPiecesInHand] < 1) continue;
        if (r.isPanelRule()) {
            if (!openableView(s, r.panelFrame)) continue;
        } else {
            const auto at = static_cast<std::size_t>(t.closeUp);
            // The close-up must be open and on the frame the rule was written for, since another
            // frame shows another object.
            if (!closeUps_[at].rule->mayOpen(g) ||
                closeUpFrame(parts_[at].second, g) != r.spotFrame)
                continue;
        }
        if (!restsAs(restOf(objects_[static_cast<std::size_t>(t.box)], g), r.boxFrame, r.boxLabel))
            continue;
        // A place frame of 0 asks nothing of the place.
        if (r.place && r.placeFrame &&
            !restsAs(restOf(objects_[static_cast<std::size_t>(t.place)], g), r.placeFrame, nullptr))
            continue;
        bool extra = true;
        for (Flag f : r.needSet) extra = extra && g[f];
        for (Flag f : r.needClear) extra = extra && !g[f];
        if (!extra) continue;

        State n = s;
        // Set before the switch, because the completeness tests below read the new state with this
        // use already counted.
        n.g[r.sets] = true;
        switch (r.kind) {
            case UseKind::Consume:
                n.drop(r.item);
                // The emptiness test is needed: all_of is true for an empty list and would set
                // completeSets at every such use.
                if (!r.completeWhen.empty() &&
                    std::all_of(r.completeWhen.begin(), r.completeWhen.end(),
                                [&](Flag f) { return n.g[f]; }))
                    n.g[r.completeSets] = true;
                break;
            case UseKind::Multi:
                // The item stays in the bar until the last of its targets is served; one without a
                // row in the multi-use table is not dropped.
                if (const MultiUseItem* m = multiUseItem(r.item); m && n.g.all(m->uses))
                    n.drop(r.item);
                break;
            case UseKind::Round: {
                n.g[Counter::roundPiecesInHand] -= 1;
                const bool full =
                    n.g.all({Flag::roundPieceInFirstHollow, Flag::roundPieceInSecondHollow,
                             Flag::roundPieceInThirdHollow});
                // With two pieces gathered and both placed, the count reaches 0 and item 9 leaves,
                // though the holder is not full; gathering the third gives it back. Placing the
                // third sets holderFull too.
                if (n.g[Counter::roundPiecesInHand] == 0 || full) n.drop(9);
                if (full) n.g[Flag::holderFull] = true;
                break;
            }
        }
        // A use on a place gets a child such as "d1.hit", any other plain "hit". The rule's number
        // is kept so that the hint can find the rule again.
        Step st{StepKind::Use,
                r.isPanelRule() ? "" : r.room,
                r.spot,
                r.panelFrame,
                r.item,
                r.number,
                r.place ? std::string(r.place) + ".hit" : "hit",
                {}};
        out.emplace_back(std::move(st), std::move(n));
    }
}

}  // namespace game::graph
