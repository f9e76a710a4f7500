#include "game/state/save_record.hpp"

#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace game {

namespace {

using engine::Value;

// Far above any real game (over thirty years of play), and far enough below the largest int
// that a continued game can count for as long again without overflowing.
constexpr int kMaxCount = 1'000'000'000;
// More spots than any room could hold on a stage of 800 x 480.
constexpr int kMostSpots = 99;

struct Row {
    RecordKey key;
    std::function<Value(const SavedGame&)> get;
    // Takes the value into the game; returns why it cannot be used, empty when it was.
    std::function<std::string(const Value&, SavedGame&)> put;
};

// A whole number from lo to hi, converted only once it is known to fit.
std::optional<int> whole(const Value& v, int lo, int hi) {
    if (!v.isNumber()) return std::nullopt;
    double d = v.asNumber();
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return std::nullopt;
    return static_cast<int>(d);
}

std::string range(int lo, int hi) {
    return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

bool digitsOnly(const std::string& s, std::size_t most) {
    if (s.empty() || s.size() > most) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A value as a message shows it: short, and without control bytes that would reach a terminal.
std::string shown(const Value& v) {
    std::string s = v.toString();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

Row number(const char* name, int SavedGame::*field, int lo, int hi, const char* meaning = "") {
    return {{name, RecordKind::Number},
            [field](const SavedGame& g) { return Value(g.*field); },
            [field, lo, hi, meaning](const Value& v, SavedGame& g) -> std::string {
                auto n = whole(v, lo, hi);
                if (!n) return std::string(*meaning ? meaning : "not ") + range(lo, hi);
                g.*field = *n;
                return {};
            }};
}

Row counter(Counter c, int hi) {
    return {{counterName(c), RecordKind::Number},
            [c](const SavedGame& g) { return Value(g.state[c]); },
            [c, hi](const Value& v, SavedGame& g) -> std::string {
                auto n = whole(v, 0, hi);
                if (!n) return "not " + range(0, hi);
                g.state[c] = *n;
                return {};
            }};
}

Row flag(Flag f) {
    return {{flagName(f), RecordKind::Boolean},
            [f](const SavedGame& g) { return Value(g.state[f]); },
            [f](const Value& v, SavedGame& g) -> std::string {
                if (!v.isBool()) return "not true or false";
                g.state[f] = v.asBool();
                return {};
            }};
}

Row text(const char* name, std::string SavedGame::*field, std::size_t digits, int below) {
    return {{name, RecordKind::Text},
            [field](const SavedGame& g) { return Value(g.*field); },
            [field, digits, below](const Value& v, SavedGame& g) -> std::string {
                const std::string want = "not a text of 1 to " + std::to_string(digits) +
                                         " digits" +
                                         (below ? " below " + std::to_string(below) : "");
                if (!v.isText() || !digitsOnly(v.asText(), digits)) return want;
                if (below && std::stoi(v.asText()) >= below) return want;
                g.*field = v.asText();
                return {};
            }};
}

std::vector<Row> buildRows() {
    std::vector<Row> rows;
    rows.push_back({{outsideName(GameField::breakCountdown), RecordKind::Number},
                    [](const SavedGame& g) { return Value(g.breakCountdown); },
                    [](const Value& v, SavedGame& g) -> std::string {
                        auto n = whole(v, 0, kBreakEvery);
                        if (!n) return "not " + range(0, kBreakEvery);
                        g.breakCountdown = *n;
                        return {};
                    }});
    rows.push_back(number(outsideName(GameField::lastFrame), &SavedGame::lastFrame, 4, 9,
                          "not a room frame: "));
    // The clock text as the clock writes it; a digit count a game of 30 years cannot exceed.
    rows.push_back(text(outsideName(GameField::clockMinutes), &SavedGame::clockMinutes, 8, 0));
    rows.push_back(text(outsideName(GameField::clockSeconds), &SavedGame::clockSeconds, 2, 60));
    rows.push_back(
        number(outsideName(GameField::playSeconds), &SavedGame::playSeconds, 0, kMaxCount));
    rows.push_back(number(outsideName(GameField::score), &SavedGame::score, 0, kMaxCount));
    // A bad element costs that element: the rest of the bar is still the player's.
    rows.push_back({{outsideName(GameField::barItems), RecordKind::IdList},
                    [](const SavedGame& g) {
                        return Value(Value::List(g.barItems.begin(), g.barItems.end()));
                    },
                    [](const Value& v, SavedGame& g) -> std::string {
                        if (!v.isList())
                            return "not a list of item ids 1 to " + std::to_string(kItemCount);
                        std::vector<int> ids;
                        std::set<int> seen;
                        std::string dropped;
                        for (double d : v.asList()) {
                            auto id = whole(Value(d), 1, kItemCount);
                            if (id && seen.insert(*id).second) {
                                ids.push_back(*id);
                                continue;
                            }
                            dropped += (dropped.empty() ? "" : ", ") + shown(Value(d));
                            dropped += id ? " (twice)" : "";
                        }
                        g.barItems = std::move(ids);
                        if (dropped.empty()) return {};
                        return "not all distinct item ids 1 to " + std::to_string(kItemCount) +
                               ": the rest is kept without " + dropped;
                    }});
    // A spot number; whether the saved room has that spot is a question of two keys, which the
    // mending asks (game/graph/consistency.cpp).
    rows.push_back({{counterName(Counter::openSpot), RecordKind::Number},
                    [](const SavedGame& g) { return Value(g.state[Counter::openSpot]); },
                    [](const Value& v, SavedGame& g) -> std::string {
                        auto n = whole(v, 0, kMostSpots);
                        if (!n) return "not 0 or a spot number (" + range(0, kMostSpots) + ")";
                        g.state[Counter::openSpot] = *n;
                        return {};
                    }});
    rows.push_back(flag(Flag::closeUpOpen));
    // The counters in record order; the round pieces and the holder are given once, and the
    // holder takes three pieces.
    for (std::size_t i = 0; i < kCounterCount; ++i) {
        auto c = static_cast<Counter>(i);
        if (c != Counter::openSpot)
            rows.push_back(counter(c, c == Counter::roundPiecesInHand ? 3 : 1));
    }
    for (const std::string& name : MyVar::savedFlagNames())
        rows.push_back(flag(MyVar::flagIndex(name)));
    return rows;
}

const std::vector<Row>& rows() {
    static const std::vector<Row> table = buildRows();
    return table;
}

}  // namespace

const std::vector<RecordKey>& recordKeys() {
    static const std::vector<RecordKey> keys = [] {
        std::vector<RecordKey> k;
        for (const Row& r : rows()) k.push_back(r.key);
        return k;
    }();
    return keys;
}

void writeRecord(engine::Store& store, const SavedGame& game) {
    for (const Row& r : rows()) store.set(r.key.name, r.get(game));
}

RecordRead readRecord(const engine::Store& store) {
    RecordRead out;
    for (const Row& r : rows()) {
        auto v = store.read(r.key.name);
        if (!v) continue;
        std::string why = r.put(*v, out.game);
        if (!why.empty())
            out.problems.push_back("\"" + r.key.name + "\" holds " + shown(*v) + ", " + why);
    }
    return out;
}

std::string recordRefusal(const std::string& key, const engine::Value& v) {
    for (const Row& r : rows()) {
        if (r.key.name != key) continue;
        SavedGame scratch;
        return r.put(v, scratch);
    }
    return {};
}

std::string problemLine(const RecordRead& read) {
    std::string line;
    if (!read.problems.empty()) {
        line =
            "sixrooms: the save record holds values the game cannot use; they keep "
            "their start values:";
        for (std::size_t i = 0; i < read.problems.size(); ++i)
            line += (i ? "; " : " ") + read.problems[i];
        if (!read.continuable())
            line += "; without a room to return to, there is no game to continue";
    }
    if (!read.mended.empty() && read.continuable()) {
        line += line.empty() ? "sixrooms: " : "; and ";
        line += "the save record contradicts itself; mended:";
        for (std::size_t i = 0; i < read.mended.size(); ++i)
            line += (i ? "; " : " ") + read.mended[i];
    }
    return line;
}

}  // namespace game
