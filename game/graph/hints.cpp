#include "game/graph/hints.hpp"

#include "game/graph/solver.hpp"
#include "game/objects/locks.hpp"
#include "game/objects/spot_clips.hpp"
#include "game/rooms/room_table.hpp"
#include "game/state/player_names.hpp"
#include "game/uses/use_rules.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace game::graph {

namespace {

enum class At { RoomView, CloseUp, Panel };

// One template per kind of step and where it happens: {room} {spot} {item} {object} {opener}
// {clue} are filled with names.
struct HintText {
    StepKind kind;
    At at;
    std::array<const char*, 3> text;
};

const std::vector<HintText>& texts() {
    using K = StepKind;
    static const std::vector<HintText> rows = {
        {K::Take, At::RoomView, {"Look around {room}", "{item}, out in the open", "Take {item}"}},
        {K::Take, At::CloseUp, {"Look around {room}", "{spot}", "Take {item} from {spot}"}},
        {K::Take,
         At::Panel,
         {"Look closely at {opener}", "{object}", "Take {item} out of {object}"}},
        {K::Gather, At::RoomView, {"Look around {room}", "{object}", "Pick up {item}"}},
        {K::Use, At::CloseUp, {"Look around {room}", "{spot}", "Use {item} on {object}"}},
        {K::Use, At::Panel, {"Look closely at {opener}", "{object}", "Use {item} on {object}"}},
        {K::Solve,
         At::CloseUp,
         {"Look around {room}", "{spot}", "The code of {spot} is at {clue}"}},
        {K::Open, At::CloseUp, {"Look around {room}", "{spot}", "Open {spot} and watch"}},
        {K::Click, At::CloseUp, {"Look around {room}", "{spot}", "Click {object} to open it"}},
        {K::Click, At::RoomView, {"Look around {room}", "{object}", "Click {object} to open it"}},
        {K::Rope,
         At::RoomView,
         {"Look around {room}", "{object}", "Close a close-up here to swing {object}"}},
        {K::HolderToBar,
         At::Panel,
         {"Look closely at {opener}", "{object}", "Close the view of {object} to keep it"}},
    };
    return rows;
}

std::string name(const std::string& key) {
    const char* n = playerName(key);
    return n ? n : "[" + key + "]";
}

std::string spotName(const std::string& room, int spot) {
    return name("spot " + room + " " + std::to_string(spot));
}

// An object: its own name, else the spot whose close-up shows it.
std::string objectName(const Model& m, const std::string& cls) {
    if (const char* n = playerName("object " + cls)) return n;
    if (const Model::Where* w = m.whereIs(cls); w && !w->room.empty())
        return spotName(w->room, w->spot);
    return name("object " + cls);
}

// What a panel view shows, as the uses on that view name it.
std::string panelObject(const Model& m, int frame) {
    for (const UseRule& r : m.rules())
        if (r.isPanelRule() && r.panelFrame == frame && !r.place)
            return objectName(m, r.targetClass);
    return "[panel " + std::to_string(frame) + "]";
}

// Where the clues of the lock in this close-up are uncovered: the places of the uses that
// uncover them.
std::string cluePlaces(const Model& m, const Step& st) {
    const Model::CloseUp* c = m.closeUp(st.room, st.spot);
    std::vector<std::string> places;
    for (const LockRow& l : lockRows()) {
        if (!c || (c->box2 != l.cls && c->box3 != l.cls)) continue;
        for (Flag f : l.clues)
            for (const UseRule& r : m.rules()) {
                if (r.sets != f) continue;
                std::string p = r.isPanelRule() ? panelObject(m, r.panelFrame)
                                                : spotName(r.room, r.spot) + " in " +
                                                      name("room " + std::string(r.room));
                if (std::find(places.begin(), places.end(), p) == places.end()) places.push_back(p);
                break;
            }
    }
    std::string out;
    for (std::size_t k = 0; k < places.size(); ++k)
        out += (k == 0 ? "" : k + 1 == places.size() ? " and " : ", ") + places[k];
    return out.empty() ? "[clue]" : out;
}

std::string fill(std::string t, const std::map<std::string, std::string>& with) {
    for (const auto& [k, v] : with)
        for (std::size_t at; (at = t.find("{" + k + "}")) != std::string::npos;)
            t.replace(at, k.size() + 2, v);
    return capitalised(std::move(t));
}

}  // namespace

const char* playerName(const std::string& key) {
    return game::playerName(key);
}

std::string wayFrom(const std::string& here, const std::string& to) {
    const int a = roomPlace(here), b = roomPlace(to);
    if (a < 0 || b < 0) return "";
    if (a == b) return ", where you are";
    static const char* const counts[] = {"",           "the next room", "two rooms", "three rooms",
                                         "four rooms", "five rooms"};
    const int n = std::abs(b - a);
    return std::string(", ") + (n < 6 ? counts[n] : "rooms") +
           (b > a ? " to the right" : " to the left");
}

Hint hintFor(const Model& m, const State& from, const std::vector<Step>& road,
             const std::string& here) {
    Hint h;
    if (road.empty()) {
        // Past the last step, or (a fault of the tables the solver reports) no road at all.
        h.text.fill(Model::finished(from) ? "The way out is open" : "No road leads on from here");
        return h;
    }
    const Step& st = road.front();
    h.step = st.describe();
    h.first = st;
    const At at = !st.room.empty() ? (st.spot ? At::CloseUp : At::RoomView) : At::Panel;
    std::map<std::string, std::string> with;
    if (!st.room.empty()) with["room"] = name("room " + st.room) + wayFrom(here, st.room);
    if (st.spot) with["spot"] = spotName(st.room, st.spot);
    if (st.item) with["item"] = name("item " + std::to_string(st.item));
    if (at == At::Panel) {
        with["object"] = panelObject(m, st.panelFrame);
        // Closing the holder's view needs no item to press: the view is open already.
        const int opener = m.itemOpening(from, st.panelFrame);
        with["opener"] = opener ? name("item " + std::to_string(opener)) : with["object"];
    }
    switch (st.kind) {
        case StepKind::Use: {
            const UseRule& r = m.rules()[static_cast<std::size_t>(st.rule - 1)];
            with["object"] = objectName(m, r.targetClass);
            break;
        }
        case StepKind::Solve:
            with["clue"] = cluePlaces(m, st);
            break;
        case StepKind::Click:
            if (at == At::CloseUp) {
                const Model::CloseUp* c = m.closeUp(st.room, st.spot);
                const bool second = c && closeUpFrame(c->spotClass, from.g) == 3;
                with["object"] = c ? objectName(m, second ? c->box3 : c->box2) : "[object]";
            } else {
                with["object"] =
                    objectName(m, m.roomPartClass(st.room, st.child.substr(0, st.child.find('.'))));
            }
            break;
        case StepKind::Gather:
            with["object"] =
                objectName(m, m.roomPartClass(st.room, st.child.substr(0, st.child.find('.'))));
            break;
        case StepKind::Rope:
            for (const char* part : {"ss", "ss1"})
                if (playerName("object " + m.roomPartClass(st.room, part))) {
                    with["object"] = objectName(m, m.roomPartClass(st.room, part));
                    break;
                }
            break;
        default:
            break;
    }
    for (const HintText& t : texts())
        if (t.kind == st.kind && t.at == at) {
            for (std::size_t k = 0; k < 3; ++k) h.text[k] = fill(t.text[k], with);
            return h;
        }
    h.text.fill("[" + h.step + "]");
    return h;
}

Hint HintRoad::next(const Model& model, const RoadMap* map, const State& now,
                    const std::string& here) {
    auto on = std::find(along_.begin(), along_.end(), now);
    if (on == along_.end() || on + 1 == along_.end()) {
        auto mapped = map ? map->roadFrom(now) : std::nullopt;
        road_ = mapped ? std::move(*mapped) : roadFrom(model, now);
        along_ = statesAlong(model, road_, now);
        on = along_.begin();
    }
    const auto k = static_cast<std::ptrdiff_t>(on - along_.begin());
    return hintFor(model, now, {road_.begin() + k, road_.end()}, here);
}

const std::string& HintLevels::next(const Hint& h) {
    if (h.step != step_) step_ = h.step, level_ = 0;
    level_ = std::min(level_ + 1, 3);
    return h.text[static_cast<std::size_t>(level_ - 1)];
}

}  // namespace game::graph
