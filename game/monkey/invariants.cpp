/*
 * Watches a running game for states that its rules forbid. observe() reads the stage, the clock,
 * the bar and the flags into a plain snapshot, and check() tests that snapshot alone and against
 * the one before. Rules about time need memory between calls, so check() must see the snapshots in
 * order. restarted() clears that memory when another game begins.
 */
#include "game/monkey/invariants.hpp"
#include "game/clock/clock.hpp"
#include "game/inventory/bar.hpp"

#include "game/context/context.hpp"
#include "game/inventory/catalogue.hpp"
#include "game/inventory/offer.hpp"
#include "game/objects/locks.hpp"
#include "game/state/my_var.hpp"
#include "game/uses/use_rules.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace game {
namespace {

// A clip moves when it plays and its timeline has somewhere to go: a clip of one frame, or one
// that loops for ever as decoration, never comes to rest and is not waited for.
bool movesTowardsAStop(const engine::Clip& c) {
    return c.isPlaying() && c.totalFrames() > 1 && !c.clipClass().stops.empty();
}

// The giving children by name: the walk runs every frame, over every shown clip.
int offeredId(const std::string& name) {
    // Built once from the catalogue. Rows with an empty name are left out, and 0 means that the
    // name gives no item, which works because ids start at 1.
    static const std::unordered_map<std::string, int> byName = [] {
        std::unordered_map<std::string, int> m;
        for (const auto& r : catalogue())
            if (*r.name) m.emplace(r.name, r.id);
        return m;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? 0 : it->second;
}

// Visits what can be seen, parents first. A hidden object ends the walk for its whole subtree, so
// items and animations beneath it don't count.
void walk(const engine::DisplayObject& o, Observation& out) {
    if (!o.visible()) return;
    const engine::Clip* c = o.asClip();
    if (!c) return;
    if (movesTowardsAStop(*c)) out.animating = true;
    // The name alone is not enough: the child must also carry the click handler that offerItem
    // adds and a pick-up removes. A clip that merely shares an item's name is therefore not
    // reported as offered.
    if (int id = offeredId(c->name());
        id && c->hasHandler(engine::PointerEvent::Click, takeItemKey(c->name())))
        out.offered.push_back(id);
    for (const auto& child : c->children()) walk(*child, out);
}

bool holds(const std::vector<int>& v, int id) {
    return std::find(v.begin(), v.end(), id) != v.end();
}

// Reads from the use table what has been used up, and whether the way out is still open.
void readUses(const GameState& s, Observation& o) {
    // An item can have several rules, so both lists are checked before an id is added. Consumed
    // needs just one finished Consume rule; used up needs the flags of all the item's targets.
    for (const UseRule& r : useRules()) {
        if (r.kind == UseKind::Consume && s[r.sets] && !holds(o.consumed, r.item))
            o.consumed.push_back(r.item);
        if (const MultiUseItem* m = multiUseItem(r.item);
            m && !holds(o.usedUp, r.item) &&
            std::all_of(m->uses.begin(), m->uses.end(), [&](Flag f) { return s[f]; }))
            o.usedUp.push_back(r.item);
    }
    // The exit door opens with the key's use rule.
    if (s[Flag::brassKeyOnExitDoor]) return;
    // An item with no row or no flag can't be shown to have been found, so it counts as still to
    // find. An unfinished rule for item 9 therefore keeps the way out open.
    auto stillToFind = [&](int id) {
        const ItemRow* row = itemById(id);
        return !row || !row->hasFlag() || !s[row->taken];
    };
    // Each return below leaves exitReachable untouched, because something is still open. An
    // unfinished rule counts only if its item is held or can still be found; one whose item was
    // taken and has left the bar offers no way on.
    for (const UseRule& r : useRules())
        if (!s[r.sets] && (holds(o.bar, r.item) || stillToFind(r.item))) return;
    for (const LockRow& l : lockRows())
        if (!s[l.done]) return;
    if (!s[screwdriverBox().done]) return;
    for (const ItemRow& row : catalogue())
        if (row.hasFlag() && !s[row.taken]) return;
    // Reached only when the door is shut and the rules, locks, screwdriver box and pick-ups have
    // nothing left to offer.
    o.exitReachable = false;
}

std::string ids(const std::vector<int>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s + "]";
}

}  // namespace

Observation observe(engine::Stage& stage, const engine::FakeApplication& app) {
    Observation o;
    o.now = stage.scheduler().now();
    // Running tweens set the first value; the walk can only turn it to true, so it must come after
    // this line.
    o.animating = stage.scheduler().runningTweens() > 0;
    o.holding = stage.dragged() != nullptr;
    if (stage.started()) walk(stage.root(), o);
    // Before the clock and the bar exist, the fields below keep their defaults.
    if (const Context& game = context(); game.clock && game.bar) {
        const Clock& clock = *game.clock;
        o.bar = game.bar->items;
        o.inputLocked = game.inputLocked();
        o.clockHeld = clock.held() || !app.foreground();
        o.playing = clock.inPlay;
        o.seconds = clock.playSeconds;
        o.score = clock.score;
        // Must follow the copy of the bar's items, because readUses looks in o.bar for items that
        // can still be used.
        readUses(MyVar::state, o);
    }
    return o;
}

// Returns the first broken rule found, or an empty string. There is no early return: the timers
// and the last snapshot must be brought up to date even when a rule has already failed, so only
// the tests are skipped.
std::string Invariants::check(const Observation& now) {
    std::string broke;
    std::set<int> seen;
    for (int id : now.bar)
        if (!seen.insert(id).second) {
            broke = "item " + std::to_string(id) + " is in the bar twice: " + ids(now.bar);
            break;
        }
    // `seen` holds the bar's ids from the loop above. If that loop stopped at a duplicate the set
    // is incomplete, but then this test is skipped.
    if (broke.empty())
        for (int id : now.offered)
            if (seen.count(id)) {
                broke = "item " + std::to_string(id) + " is in the bar and still offered in a room";
                break;
            }

    if (broke.empty())
        for (int id : now.consumed)
            if (holds(now.bar, id)) {
                broke = "item " + std::to_string(id) +
                        " was consumed by its use and is back in the bar";
                break;
            }
    // Forgets items that have left the bar or are no longer used up, so an item that returns later
    // starts a new wait.
    for (auto it = usedUpSince_.begin(); it != usedUpSince_.end();)
        it = holds(now.usedUp, it->first) && holds(now.bar, it->first) ? std::next(it)
                                                                       : usedUpSince_.erase(it);
    // emplace keeps an existing entry, so the time stays that of the first sighting: seen at 1000
    // ms and again at 1016 ms, the item still counts from 1000.
    for (int id : now.usedUp)
        if (holds(now.bar, id)) usedUpSince_.emplace(id, now.now);
    if (broke.empty())
        for (const auto& [id, since] : usedUpSince_)
            if (now.now - since > kLongestLeaveMs) {
                broke = "item " + std::to_string(id) +
                        " has been used on every target and is still in the bar after " +
                        std::to_string(now.now - since) + " ms";
                break;
            }
    if (broke.empty() && !now.exitReachable)
        broke =
            "the exit cannot be reached: the door is shut and no use rule, lock or pick-up is open";

    // A lock is normal while something moves or is dragged. A single snapshot with movement, a
    // drag or free input resets the wait, so only an unbroken still lock can exceed the limit.
    if (now.inputLocked && !now.animating && !now.holding) {
        if (!stillLockedSince_) stillLockedSince_ = now.now;
        if (broke.empty() && now.now - *stillLockedSince_ > kLongestLockMs)
            broke = "input has been locked for " + std::to_string(now.now - *stillLockedSince_) +
                    " ms with nothing moving";
    } else {
        stillLockedSince_.reset();
    }

    // The first snapshot after a start has nothing to be compared with. The score is compared only
    // if both snapshots were in play.
    if (last_ && broke.empty()) {
        const Observation& was = *last_;
        // A second may count at the frame that ends a pause; it may not while held throughout.
        if (now.seconds > was.seconds && was.clockHeld && now.clockHeld)
            broke = "the clock counted from " + std::to_string(was.seconds) + " to " +
                    std::to_string(now.seconds) +
                    " s while paused, frozen, covered or in the background";
        else if (was.playing && now.playing && now.score < was.score)
            broke = "the score fell from " + std::to_string(was.score) + " to " +
                    std::to_string(now.score) + " during play";
    }
    // Stored after the comparison; stored earlier, the snapshot would be compared with itself.
    last_ = now;
    return broke;
}

// Without this, a new game's score of 0 after 900 could be reported as a fall, and old waits would
// run on into the new game.
void Invariants::restarted() {
    last_.reset();
    stillLockedSince_.reset();
    usedUpSince_.clear();
}

}  // namespace game
