/*
 * Turns the first step of a road into a hint of three texts, from the room down to the action.
 * hintFor picks a template by the step's kind and by where it happens, then fills its placeholders
 * with functions that look a name up in the case the template asks for. Which object, spot or clue
 * is named comes from the model and the rule and lock tables, so the templates hold no such names.
 * HintRoad keeps the last road with the states along it and passes on the part still ahead;
 * HintLevels decides which of the three texts is shown.
 */
#include "game/graph/hints.hpp"

#include "game/graph/solver.hpp"
#include "game/objects/locks.hpp"
#include "game/objects/spot_clips.hpp"
#include "game/rooms/room_table.hpp"
#include "game/state/player_names.hpp"
#include "game/state/texts.hpp"
#include "game/uses/use_rules.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>

namespace game::graph {

namespace {

// hintFor derives this from the step: no room means a panel view, a room with a spot number means
// a close-up, and a room with spot 0 means the room view.
enum class At { RoomView, CloseUp, Panel };

// One template per kind of step and where it happens: {room} {spot} {item} {object} {opener}
// {clue} are filled with names. `id` names the row in the translators' contexts.
struct HintText {
    StepKind kind;
    // Together with `kind` this is the key hintFor searches by. The first row matching both wins,
    // so a second row for the same pair would not be used by a hint.
    At at;
    const char* id;
    std::array<const char*, 3> text;
};

// A step whose kind and place have no row here still gets a hint: its description in brackets. The
// id followed by the level, as in "hint take in room 1", is the context a translation is looked up
// by, so renaming an id cuts its three texts off from their translations.
const std::vector<HintText>& texts() {
    using K = StepKind;
    static const std::vector<HintText> rows = {
        {K::Take,
         At::RoomView,
         "take in room",
         {"Look around {room}", "{item}, out in the open", "Take {item}"}},
        {K::Take,
         At::CloseUp,
         "take in close-up",
         {"Look around {room}", "{spot}", "Take {item} from {spot}"}},
        {K::Take,
         At::Panel,
         "take in panel",
         {"Look closely at {opener}", "{object}", "Take {item} out of {object}"}},
        {K::Gather,
         At::RoomView,
         "gather in room",
         {"Look around {room}", "{object}", "Pick up {item}"}},
        {K::Use,
         At::CloseUp,
         "use in close-up",
         {"Look around {room}", "{spot}", "Use {item} on {object}"}},
        {K::Use,
         At::Panel,
         "use in panel",
         {"Look closely at {opener}", "{object}", "Use {item} on {object}"}},
        {K::Solve,
         At::CloseUp,
         "solve in close-up",
         {"Look around {room}", "{spot}", "The code of {spot} is at {clue}"}},
        {K::Open,
         At::CloseUp,
         "open in close-up",
         {"Look around {room}", "{spot}", "Open {spot} and watch"}},
        {K::Click,
         At::CloseUp,
         "click in close-up",
         {"Look around {room}", "{spot}", "Click {object} to open it"}},
        {K::Click,
         At::RoomView,
         "click in room",
         {"Look around {room}", "{object}", "Click {object} to open it"}},
        {K::Rope,
         At::RoomView,
         "rope in room",
         {"Look around {room}", "{object}", "Close a close-up here to swing {object}"}},
        {K::HolderToBar,
         At::Panel,
         "holder to bar in panel",
         {"Look closely at {opener}", "{object}", "Close the view of {object} to keep it"}},
    };
    return rows;
}

// The words a hint is put together with besides its templates, each by its context.
struct Words {
    const char* context;
    const char* english;
    const char* comment;
};

constexpr Words kFinished = {"hint finished", "The way out is open",
                             "The hint once nothing is left to do but walk out."};
constexpr Words kNoRoad = {"hint no road", "No road leads on from here",
                           "The hint when the game can no longer be finished (a fault)."};
constexpr Words kPlace = {"hint clue place", "{spot} in {room}",
                          "Where a lock's clue is, for {clue}: a spot in a room. {spot} takes "
                          "the case the {clue} is asked in, unless you name one."};
constexpr Words kListComma = {"hint clue list comma", ", ",
                              "Between the places of {clue} but the last two."};
constexpr Words kListAnd = {"hint clue list and", " and ",
                            "Between the last two places of {clue}."};
constexpr Words kHere = {"hint way here", ", where you are",
                         "Put after {room}: the room of the hint is the one the player is in."};

std::string words(const Words& w) {
    return tr(w.context, w.english);
}

// The way from one room to another in a row of rooms, `n` rooms apart, as English says it.
std::string wayEnglish(int n, bool right) {
    // Indexed by the distance itself. Entry 0 is a filler: wayFrom answers for the same room
    // before it asks for a distance, and the translators' list starts at 1.
    static const char* const counts[] = {"",           "the next room", "two rooms", "three rooms",
                                         "four rooms", "five rooms"};
    return std::string(", ") + (n < 6 ? counts[n] : "rooms") +
           (right ? " to the right" : " to the left");
}
// Has to group distances as wayEnglish does. From 6 up there is one wording per side, so 6 and 9
// rooms to the right both give "hint way 6 right" and share one translation.
std::string wayContext(int n, bool right) {
    return "hint way " + std::to_string(std::min(n, 6)) + (right ? " right" : " left");
}

// A placeholder's value in any case it is asked in.
using Part = std::function<std::string(const std::string& grammar)>;
using Parts = std::map<std::string, Part>;

std::string fill(const std::string& t, const Parts& with, const std::string& asked = {}) {
    return fillIn(
        t,
        [&](const std::string& name, const std::string& grammar) {
            // A placeholder without a value goes back in its braces, so a gap stays visible in the
            // text.
            auto it = with.find(name);
            return it == with.end() ? "{" + name + "}" : it->second(grammar);
        },
        asked);
}

// A name of the table, in any case; a key the table lacks shows as "[key]", for the tests.
Part named(const std::string& key) {
    // The key is copied into the function, which runs later, when the caller's string may be gone.
    return [key](const std::string& grammar) {
        std::string n = nameIn(key, grammar);
        return n.empty() ? "[" + key + "]" : n;
    };
}

std::string spotKey(const std::string& room, int spot) {
    return "spot " + room + " " + std::to_string(spot);
}

// An object: its own name, else the spot whose close-up shows it.
std::string objectKey(const Model& m, const std::string& cls) {
    if (playerName("object " + cls)) return "object " + cls;
    // A class known from a panel view has an empty room in the model's index, so it cannot borrow
    // a spot's name. It keeps its own key, which named() shows in brackets when the table lacks
    // it.
    if (const Model::Where* w = m.whereIs(cls); w && !w->room.empty())
        return spotKey(w->room, w->spot);
    return "object " + cls;
}

// What a panel view shows, as the uses on that view name it.
std::string panelObject(const Model& m, int frame) {
    // A rule with a place aims at a part inside the view, such as a hollow of the holder; its
    // class would name that part instead of the view.
    for (const UseRule& r : m.rules())
        if (r.isPanelRule() && r.panelFrame == frame && !r.place)
            return objectKey(m, r.targetClass);
    return "panel " + std::to_string(frame);
}

// Where the clues of the locks `which` picks are uncovered: the places of the uses that uncover
// them, in the case the hint asks.
Part cluePlacesOf(const Model& m, const std::function<bool(const LockRow&)>& which) {
    // The places are collected once, but their names are looked up when the returned function is
    // called, so the same list can be told in another case.
    std::vector<Parts> places;
    std::vector<std::string> seen;
    for (const LockRow& l : lockRows()) {
        if (!which(l)) continue;
        for (Flag f : l.clues)
            for (const UseRule& r : m.rules()) {
                if (r.sets != f) continue;
                Parts p;
                std::string key;
                if (r.isPanelRule()) {
                    key = panelObject(m, r.panelFrame);
                    p["object"] = named(key);
                } else {
                    key = spotKey(r.room, r.spot);
                    p["spot"] = named(key);
                    p["room"] = named("room " + std::string(r.room));
                }
                // Clues uncovered at the same spot or object share a key and are named once.
                if (std::find(seen.begin(), seen.end(), key) == seen.end())
                    seen.push_back(key), places.push_back(std::move(p));
                // The first rule that sets a clue's flag decides its place; the search then goes
                // on with the next flag.
                break;
            }
    }
    return [places](const std::string& grammar) {
        std::string out;
        for (std::size_t k = 0; k < places.size(); ++k) {
            // Three places read "A, B and C": the second gets the comma, the last gets "and". With
            // two places the second is already the last, so no comma appears.
            out += k == 0 ? "" : k + 1 == places.size() ? words(kListAnd) : words(kListComma);
            const Parts& p = places[k];
            out += p.count("object") ? p.at("object")(grammar) : fill(words(kPlace), p, grammar);
        }
        return out.empty() ? std::string("[clue]") : out;
    };
}

// The clues of the lock in this close-up.
Part cluePlaces(const Model& m, const Step& st) {
    // The lock may be the box of frame 2 or of frame 3, so both are compared. An unknown close-up
    // picks no lock, and the clue then reads "[clue]".
    const Model::CloseUp* c = m.closeUp(st.room, st.spot);
    return cluePlacesOf(
        m, [c](const LockRow& l) { return c && (c->box2 == l.cls || c->box3 == l.cls); });
}

}  // namespace

const char* playerName(const std::string& key) {
    return game::playerName(key);
}

std::string wayFrom(const std::string& here, const std::string& to) {
    const int a = roomPlace(here), b = roomPlace(to);
    if (a < 0 || b < 0) return "";
    if (a == b) return words(kHere);
    // Places 5 and 2 give n = 3 with b < a: ", three rooms to the left", under the context "hint
    // way 3 left".
    const int n = std::abs(b - a);
    return tr(wayContext(n, b > a), wayEnglish(n, b > a));
}

std::vector<std::string> lockClues(const Model& m, const std::string& grammar) {
    std::vector<std::string> out;
    // Rows are compared by address, so a text belongs to this very row. The result has one entry
    // per lock, in table order.
    for (const LockRow& l : lockRows())
        out.push_back(cluePlacesOf(m, [&l](const LockRow& r) { return &r == &l; })(grammar));
    return out;
}

// The contexts must be spelled exactly as hintFor and wayFrom build them, or a translation would
// be listed under one key and looked up under another.
void listHintTexts(std::vector<engine::TextEntry>& out) {
    const char* const levels[] = {"first: the room", "second: the spot or item",
                                  "third: the action"};
    for (const HintText& t : texts())
        for (std::size_t k = 0; k < 3; ++k)
            out.push_back({"hint " + std::string(t.id) + " " + std::to_string(k + 1), t.text[k],
                           std::string("A hint on the pause screen, its ") + levels[k] +
                               ". {room}: a room's name with the way there (\", two rooms to the "
                               "right\"); {spot}, {object}, {opener}: a spot or a thing; {item}: "
                               "an item; {clue}: where a lock's clue is. A placeholder may ask a "
                               "case: {item|accusative}, {room|dative}."});
    for (const Words* w : {&kFinished, &kNoRoad, &kPlace, &kListComma, &kListAnd, &kHere})
        out.push_back({w->context, w->english, w->comment});
    for (bool right : {true, false})
        for (int n = 1; n <= 6; ++n)
            out.push_back({wayContext(n, right), wayEnglish(n, right),
                           "Put after a room's name in {room} (whatever its case): where that "
                           "room is from the one the player is in (6: more than five)."});
}

Hint hintFor(const Model& m, const State& from, const std::vector<Step>& road,
             const std::string& here) {
    Hint h;
    if (road.empty()) {
        // Past the last step, or (a fault of the tables the solver reports) no road at all.
        h.text.fill(words(Model::finished(from) ? kFinished : kNoRoad));
        return h;
    }
    const Step& st = road.front();
    h.step = st.describe();
    h.first = st;
    const At at = !st.room.empty() ? (st.spot ? At::CloseUp : At::RoomView) : At::Panel;
    Parts with;
    if (!st.room.empty()) {
        // The way is added after the room's name in whatever case it was asked, so no template
        // needs a placeholder for it.
        const std::string way = wayFrom(here, st.room);
        with["room"] = [room = named("room " + st.room), way](const std::string& grammar) {
            return room(grammar) + way;
        };
    }
    if (st.spot) with["spot"] = named(spotKey(st.room, st.spot));
    if (st.item) with["item"] = named("item " + std::to_string(st.item));
    if (at == At::Panel) {
        const std::string object = panelObject(m, st.panelFrame);
        with["object"] = named(object);
        // Closing the holder's view needs no item to press: the view is open already.
        const int opener = m.itemOpening(from, st.panelFrame);
        // With no held item that opens the view, {opener} falls back to the object, so the first
        // level still names something.
        with["opener"] = named(opener ? "item " + std::to_string(opener) : object);
    }
    switch (st.kind) {
        case StepKind::Use: {
            // Rule numbers count from 1 and the table from 0: rule 9 is rules()[8]. This holds as
            // long as a rule's number is its position in the table.
            const UseRule& r = m.rules()[static_cast<std::size_t>(st.rule - 1)];
            // Replaces the view's object set above, so a use on a hollow names the hollow.
            with["object"] = named(objectKey(m, r.targetClass));
            break;
        }
        case StepKind::Solve:
            with["clue"] = cluePlaces(m, st);
            break;
        case StepKind::Click:
            if (at == At::CloseUp) {
                const Model::CloseUp* c = m.closeUp(st.room, st.spot);
                // A close-up on frame 3 shows box3, otherwise box2. The frame is read from `from`,
                // since the same spot may show another object later on the road.
                const bool second = c && closeUpFrame(c->spotClass, from.g) == 3;
                with["object"] =
                    c ? named(objectKey(m, second ? c->box3 : c->box2))
                      : Part([](const std::string&) { return std::string("[object]"); });
            } else {
                // The child is a path such as "ss.cc"; what stands before the dot is the room's
                // child the model indexed, here "ss".
                with["object"] = named(
                    objectKey(m, m.roomPartClass(st.room, st.child.substr(0, st.child.find('.')))));
            }
            break;
        case StepKind::Gather:
            with["object"] = named(
                objectKey(m, m.roomPartClass(st.room, st.child.substr(0, st.child.find('.')))));
            break;
        case StepKind::Rope:
            // A rope step carries no child, so both parts are tried and the first with a name of
            // its own is taken.
            for (const char* part : {"ss", "ss1"})
                if (playerName("object " + m.roomPartClass(st.room, part))) {
                    with["object"] = named(objectKey(m, m.roomPartClass(st.room, part)));
                    break;
                }
            break;
        default:
            break;
    }
    for (const HintText& t : texts())
        if (t.kind == st.kind && t.at == at) {
            for (std::size_t k = 0; k < 3; ++k)
                h.text[k] = capitalised(
                    fill(tr("hint " + std::string(t.id) + " " + std::to_string(k + 1), t.text[k]),
                         with));
            return h;
        }
    h.text.fill("[" + h.step + "]");
    return h;
}

Hint HintRoad::next(const Model& model, const RoadMap* map, const State& now,
                    const std::string& here) {
    // State k is where step k starts, so finding the player's state among those kept also tells
    // which steps are behind him, even if he took several since the last hint.
    auto on = std::find(along_.begin(), along_.end(), now);
    // No step leads on from the last kept state, so a new road is asked for there too.
    if (on == along_.end() || on + 1 == along_.end()) {
        auto mapped = map ? map->roadFrom(now) : std::nullopt;
        road_ = mapped ? std::move(*mapped) : roadFrom(model, now);
        along_ = statesAlong(model, road_, now);
        on = along_.begin();
    }
    // On the third kept state k is 2 and the hint is for road_[2]; after a new road k is 0.
    const auto k = static_cast<std::ptrdiff_t>(on - along_.begin());
    return hintFor(model, now, {road_.begin() + k, road_.end()}, here);
}

// The result refers into `h`, which must live as long as the text is used. Four calls for one step
// tell levels 1, 2, 3 and 3.
const std::string& HintLevels::next(const Hint& h) {
    // The description serves as the step's identity: steps described alike would carry on at the
    // level reached.
    if (h.step != step_) step_ = h.step, level_ = 0;
    level_ = std::min(level_ + 1, 3);
    return h.text[static_cast<std::size_t>(level_ - 1)];
}

}  // namespace game::graph
