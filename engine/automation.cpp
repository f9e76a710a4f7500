/*
 * Runs a script of text commands against a live stage, and gives access by name to the values a
 * script may read, set or hash. run() passes each line to runLine(), which strips comments, splits
 * it into tokens and hands them to a handler from commands() or, failing that, to a command held
 * in the field registry. Handlers share one convention: an empty string means success, other text
 * is the failure message, and the first failure ends the run. Waiting commands move time on
 * through host_.advance(); pointer commands first turn an object's path into a point to press.
 */
#include "engine/automation.hpp"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

namespace engine {

// ---------------------------------------------------------------- fields

void FieldRegistry::add(const std::string& name, Getter get, Setter set) {
    // A second add() under the same name replaces both functions of the first. Either may be
    // empty: get() and set() test for that before calling.
    fields_[name] = {std::move(get), std::move(set)};
}

std::optional<Value> FieldRegistry::get(const std::string& name) const {
    auto it = fields_.find(name);
    // An unknown name and a field without a getter give the same empty result, so a caller that
    // must tell them apart has to ask separately.
    if (it == fields_.end() || !it->second.get) return std::nullopt;
    return it->second.get();
}

bool FieldRegistry::set(const std::string& name, const Value& v) const {
    auto it = fields_.find(name);
    if (it == fields_.end() || !it->second.set) return false;
    // True means only that the setter was called. A setter may ignore a value it cannot hold,
    // which is why doSet() reads the field back afterwards.
    it->second.set(v);
    return true;
}

std::vector<std::string> FieldRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : fields_) out.push_back(k);
    return out;
}

bool FieldRegistry::inState(const std::string& name) const {
    for (const std::string& p : statePrefixes_)
        if (name.rfind(p, 0) == 0) return true;
    return false;
}

std::vector<std::string> namedState(const FieldRegistry& fields) {
    std::vector<std::string> lines;
    for (const std::string& name : fields.names()) {
        if (!fields.inState(name)) continue;
        auto v = fields.get(name);
        // A field that gives no value still has its line, as "none", so the list and the hash
        // change when a value comes or goes.
        lines.push_back(name + " " + (v ? v->toString() : "none"));
    }
    return lines;
}

// Gives a fingerprint of the named state for `expect hash`. It depends on the names, the text form
// of the values and the order of names(), so a change to any of these changes the hashes written
// in scripts.
std::string stateHash(const FieldRegistry& fields) {
    // This is 64-bit FNV-1a: xor the byte in first, then multiply, letting the unsigned product
    // wrap. With no state lines, the starting value itself is what gets printed.
    std::uint64_t h = 14695981039346656037ull;
    for (const std::string& line : namedState(fields)) {
        // The newline keeps line boundaries in the hash: without it the lines "ab", "c" and "a",
        // "bc" would hash alike. Reading bytes as unsigned char keeps those from 0x80 up from
        // being sign-extended before the xor.
        for (unsigned char c : line + "\n") {
            h ^= c;
            h *= 1099511628211ull;
        }
    }
    // Sixteen hex digits and the terminating zero. %016llx pads with leading zeros, so the text
    // has the same length for each hash.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// ---------------------------------------------------------------- parsing

namespace {

std::string trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Splits on blanks; a double-quoted text is one token (quotes kept), as is a [list].
bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
    // The start of a token decides its kind; a quote or bracket in the middle of a word has no
    // special meaning. `set field A.b "x y"` gives four tokens, the last being "x y" with its
    // quotes, which parseValue() needs to know it for a text.
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::size_t start = i;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                // A backslash takes the next character with it, so an escaped quote does not close
                // the text. The bound keeps a backslash at the very end of the line from stepping
                // past it.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                ++i;
            }
            if (i >= line.size()) {
                error = "a text is not closed with \"";
                return false;
            }
            ++i;
        } else if (line[i] == '[') {
            while (i < line.size() && line[i] != ']') ++i;
            if (i >= line.size()) {
                error = "a list is not closed with ]";
                return false;
            }
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        }
        out.push_back(line.substr(start, i - start));
    }
    return true;
}

// Accepts the text only if the whole of it is one finite number. stod alone would read "12abc" as
// 12 and would accept "inf" and "nan"; the length and isfinite checks refuse these. It throws on
// non-numbers and on overflow, which becomes false here. After a false result, out may have been
// written and must not be used.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    std::size_t used = 0;
    try {
        out = std::stod(s, &used);
    } catch (...) {
        return false;
    }
    return used == s.size() && std::isfinite(out);
}

// Waits are bounded so that a typo cannot make a run simulate for years: every frame of the
// wait is run, so its cost grows with the time waited.
constexpr TimeMs kLongestWaitMs = 24 * 60 * 60 * 1000;

// A whole number of milliseconds from 0 to a day, or a message saying why the text is not one.
std::string parseWaitMs(const std::string& s, TimeMs& out) {
    double d;
    // d is read only when parseNumber() succeeded, so it may stay uninitialised before. The upper
    // limit is inclusive: 86400000 passes and 86400001 is refused.
    auto ms = parseNumber(s, d) ? wholeNumber<TimeMs>(d) : std::nullopt;
    if (!ms || *ms < 0) return "not a number of milliseconds: " + s;
    if (*ms > kLongestWaitMs)
        return "waits are at most " + std::to_string(kLongestWaitMs) + " ms (a day), not " + s;
    out = *ms;
    return {};
}

}  // namespace

std::string printable(const std::string& text) {
    // A message goes to a terminal or a log: what a script holds is shown as it stands only
    // where it is text, so a stray control byte or a broken UTF-8 sequence cannot garble it.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto ch = static_cast<unsigned char>(text[i]);
        // The first byte gives the length of the sequence. 0x80 to 0xC1 and 0xF5 upward can never
        // start a valid one and get 0. So 0xC3 0xA9 is kept as one character of two bytes, while a
        // lone 0xA9 becomes a question mark.
        std::size_t len = ch < 0x80                  ? 1
                          : ch >= 0xC2 && ch <= 0xDF ? 2
                          : ch >= 0xE0 && ch <= 0xEF ? 3
                          : ch >= 0xF0 && ch <= 0xF4 ? 4
                                                     : 0;
        // The length must fit before the continuation bytes are read: a sequence cut off by the
        // end of the text fails here and the loop below does not run.
        bool ok = len != 0 && i + len <= text.size();
        for (std::size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok && len >= 3) {
            // No overlong forms, no surrogates, nothing above U+10FFFF.
            auto next = static_cast<unsigned char>(text[i + 1]);
            // Only the second byte needs these tighter limits, and only after four first bytes.
            // For example 0xE0 0x80 0x80 would be a three-byte spelling of code point 0, and 0xED
            // 0xA0 would begin a surrogate.
            if (ch == 0xE0) ok = next >= 0xA0;
            if (ch == 0xED) ok = next < 0xA0;
            if (ch == 0xF0) ok = next >= 0x90;
            if (ch == 0xF4) ok = next < 0x90;
        }
        if (!ok || (len == 1 && ((ch < 0x20 && ch != '\t') || ch == 0x7F))) {
            out += '?';
            // Only one byte is skipped, not the expected length, so good text right after a broken
            // sequence is still shown. Each bad byte gives its own question mark; a newline is
            // replaced too, a tab is kept.
            ++i;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
    return out;
}

// Reads one value as scripts write it: a flag, a quoted text, a list of numbers or a number. A
// bare word is none of these and gives nullopt, so texts, clip labels included, must be quoted in
// a script.
std::optional<Value> parseValue(const std::string& text) {
    std::string t = trim(text);
    if (t == "true") return Value(true);
    if (t == "false") return Value(false);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        std::string s;
        for (std::size_t i = 1; i + 1 < t.size(); ++i) {
            // The backslash is dropped and the next character taken as it is: \" gives a quote,
            // and \n gives the letter n, not a newline. The bound keeps the closing quote from
            // being taken as escaped.
            if (t[i] == '\\' && i + 2 < t.size()) ++i;
            s += t[i];
        }
        return Value(s);
    }
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
        Value::List list;
        std::string inner = trim(t.substr(1, t.size() - 2));
        // An empty pair of brackets is a valid, empty list. It is handled before the loop so that
        // it does not depend on how getline treats an empty stream.
        if (inner.empty()) return Value(list);
        std::stringstream ss(inner);
        std::string part;
        while (std::getline(ss, part, ',')) {
            double d;
            // One bad element spoils the whole list: "[1, x]" gives no value at all, not a list of
            // one.
            if (!parseNumber(trim(part), d)) return std::nullopt;
            list.push_back(d);
        }
        return Value(list);
    }
    double d;
    if (parseNumber(t, d)) return Value(d);
    return std::nullopt;
}

// ---------------------------------------------------------------- runner

namespace {

// Finds the object a script's path names, or null when there is none or the stage has not started;
// callers report both as "no object at".
DisplayObject* resolve(Stage& stage, std::string path) {
    if (!stage.started()) return nullptr;
    if (path == "root") return &stage.root();
    // Scripts may write paths from the root or below it: "root.menu.play" and "menu.play" find the
    // same object. The prefix stays when the root has a child that is itself called "root", as it
    // may then belong to the path.
    if (path.rfind("root.", 0) == 0 && !stage.root().child("root")) path = path.substr(5);
    return stage.root().find(path);
}

}  // namespace

// Picks the stage point at which a script presses an object. The centre is used when the object is
// drawn there, and is also the answer when its bounds are empty or the search finds nothing.
Point aimPoint(const Stage& stage, const DisplayObject& o) {
    Rect r = o.stageBounds();
    Point c = r.centre();
    if (r.empty() || stage.drawnAt(o, c.x, c.y)) return c;
    // A ring, an arch or an L leaves its centre bare: the drawn point nearest to it, looked
    // for ring by ring, one stage unit apart, in a fixed order so that runs repeat.
    int reach = static_cast<int>(std::ceil(std::max(r.w, r.h) / 2)) + 1;
    for (int d = 1; d <= reach; ++d) {
        // Each i gives one point on each side of a square of half-width d, and leaving out i = d
        // keeps the corners from being tried twice. Ring 1 has i = -1 for the four corners and i =
        // 0 for the four side midpoints, 8 points in all; ring d has 8d.
        for (int i = -d; i < d; ++i) {
            const Point ring[4] = {
                {c.x + i, c.y - d}, {c.x + d, c.y + i}, {c.x - i, c.y + d}, {c.x - d, c.y - i}};
            for (const Point& p : ring)
                if (r.contains(p.x, p.y) && stage.drawnAt(o, p.x, p.y)) return p;
        }
    }
    return c;
}

namespace {

// What stops an object from being pressed where it stands, or empty.
std::string unpressable(DisplayObject& o, const std::string& path, Point& centre) {
    if (!o.onStage()) return path + " is not on the stage";
    // Starts with the object itself and goes up, since a hidden ancestor hides it as well. The
    // message names whichever of them is hidden.
    for (DisplayObject* a = &o; a; a = a->parent())
        if (!a->visible())
            return path + " is not shown (" + (a == &o ? std::string("it is") : a->path() + " is") +
                   " hidden)";
    Rect r = o.stageBounds();
    if (r.empty()) return path + " has nothing visible on the stage";
    // The point is written only on success, so callers must look at the returned message before
    // they use it.
    centre = aimPoint(o.stage(), o);
    return {};
}

}  // namespace

// Has three outcomes: nullopt when the property equals the wanted value, an empty string when it
// differs, and a message when it could not be read. Only in the first two is found filled in.
std::optional<std::string> ScriptRunner::checkProperty(const std::string& target, const Value& want,
                                                       std::string& found) {
    // The last dot separates the property, as the path has dots of its own:
    // "root.menu.play.visible" is the property "visible" of "root.menu.play".
    auto dot = target.rfind('.');
    if (dot == std::string::npos) return "expected PATH.PROPERTY, got \"" + target + "\"";
    std::string path = target.substr(0, dot), prop = target.substr(dot + 1);
    DisplayObject* o = resolve(*host_.stage, path);
    if (!o) return "no object at " + path;
    Value got;
    if (prop == "frame" || prop == "label") {
        Clip* c = o->asClip();
        if (!c) return path + " is not a clip";
        got = prop == "frame" ? Value(c->currentFrame()) : Value(c->currentLabel());
    } else if (prop == "visible") {
        got = o->visible();
    } else if (prop == "shown") {
        got = o->shown();
    } else if (prop == "alpha") {
        got = o->alpha();
    } else if (prop == "x") {
        got = o->x();
    } else if (prop == "y") {
        got = o->y();
    } else if (prop == "scaleX") {
        got = o->scaleX();
    } else if (prop == "scaleY") {
        got = o->scaleY();
    } else if (prop == "text") {
        // The kind must be checked before the static_cast below, which does no check of its own.
        if (o->kind() != DisplayObject::Kind::Text) return path + " is not a text field";
        got = static_cast<TextField*>(o)->text();
    } else {
        return "unknown property \"" + prop +
               "\" (frame, label, visible, shown, alpha, x, y, scaleX, scaleY, text)";
    }
    found = got.toString();
    if (got == want) return std::nullopt;
    return std::string();  // a mismatch: the caller reports it with what was found
}

std::string ScriptRunner::expectProperty(const std::string& target, const std::string& valueText) {
    auto want = parseValue(valueText);
    if (!want) return "not a value: " + valueText;
    std::string found;
    auto problem = checkProperty(target, *want, found);
    if (!problem) return {};
    // A non-empty problem means the property could not be read, so there is no found value to
    // report.
    if (!problem->empty()) return *problem;
    return "expected " + target + " " + want->toString() + ", found " + found;
}

// The script language's commands: a row each, the usage as the README shows it.
const std::vector<ScriptRunner::Command>& ScriptRunner::commands() {
    using R = ScriptRunner;
    // runLine() looks a command up by the first column and calls the method in the last. Where
    // several names share a method, it tells them apart by t[0]. The handlers spell out their
    // usage again when they check the number of words, so a change of syntax has to be made in
    // both places.
    static const std::vector<Command> rows = {
        {"wait", "wait MS", &R::doWait},
        {"waitfor", "waitfor PATH.PROPERTY VALUE MS | waitfor field NAME VALUE MS",
         &R::doWaitForEither},
        {"press", "press PATH", &R::doPointerAt},
        {"click", "click PATH", &R::doPointerAt},
        {"where", "where PATH", &R::doPointerAt},
        {"drag", "drag PATH TARGET", &R::doDrag},
        {"down", "down X Y", &R::doRaw},
        {"move", "move X Y", &R::doRaw},
        {"up", "up X Y", &R::doRaw},
        {"expect",
         "expect PATH.PROPERTY VALUE | expect exists PATH true|false | expect field NAME VALUE | "
         "expect hash HEX",
         &R::doExpect},
        {"set", "set field NAME VALUE", &R::doSet},
        {"network", "network on|off", &R::doNetwork},
        {"background", "background", &R::doActivation},
        {"foreground", "foreground", &R::doActivation},
        {"close", "close", &R::doClose},
        {"key", "key NAME", &R::doKey},
        {"keyup", "keyup NAME", &R::doKeyUp},
        {"screenshot", "screenshot FILE", &R::doScreenshot},
        {"restart", "restart", &R::doRestart},
        {"relaunch", "relaunch", &R::doRelaunch},
        {"print", "print TEXT", &R::doPrint},
    };
    return rows;
}

namespace {

// n counts the arguments without the command's own name. Handlers call this first, since they
// index t without further checks.
std::string arity(const std::vector<std::string>& t, std::size_t n, const char* usage) {
    if (t.size() != n + 1) return std::string("usage: ") + usage;
    return {};
}

}  // namespace

std::string ScriptRunner::doWait(const std::vector<std::string>& t, const std::string&) {
    if (auto e = arity(t, 1, "wait MS"); !e.empty()) return e;
    TimeMs ms;
    if (auto e = parseWaitMs(t[1], ms); !e.empty()) return e;
    host_.advance(ms);
    return {};
}

std::string ScriptRunner::doWaitForField(const std::vector<std::string>& t, const std::string&) {
    Stage& stage = *host_.stage;
    if (auto e = arity(t, 4, "waitfor field NAME VALUE MS"); !e.empty()) return e;
    TimeMs limit;
    if (auto e = parseWaitMs(t[4], limit); !e.empty()) return e;
    auto want = parseValue(t[3]);
    if (!want) return "not a value: " + t[3];
    if (!host_.fields || !host_.fields->has(t[2])) return "no field named " + t[2];
    const TimeMs step =
        std::max<TimeMs>(1, static_cast<TimeMs>(1000 / stage.scheduler().frameRate()));
    for (TimeMs waited = 0;; waited += step) {
        // The field is read before time first moves, so one that already holds the value succeeds
        // at once, and a limit of 0 makes a single check.
        auto got = host_.fields->get(t[2]);
        if (got && *got == *want) return {};
        if (waited >= limit)
            return "waited " + std::to_string(waited) + " ms for field " + t[2] + " " +
                   want->toString() + ", found " + (got ? got->toString() : "nothing");
        host_.advance(std::min(step, limit - waited));
    }
}

std::string ScriptRunner::doWaitFor(const std::vector<std::string>& t, const std::string&) {
    Stage& stage = *host_.stage;
    if (auto e = arity(t, 3, "waitfor PATH.PROPERTY VALUE MS"); !e.empty()) return e;
    TimeMs limit;
    if (auto e = parseWaitMs(t[3], limit); !e.empty()) return e;
    auto want = parseValue(t[2]);
    if (!want) return "not a value: " + t[2];
    TimeMs waited = 0;
    const TimeMs step =
        std::max<TimeMs>(1, static_cast<TimeMs>(1000 / stage.scheduler().frameRate()));
    for (;;) {
        std::string found;
        auto problem = checkProperty(t[1], *want, found);
        // A missing object may still appear, so that problem keeps the wait going, while others,
        // such as an unknown property, end it at once. The test relies on the wording of
        // checkProperty()'s message: change one and the other must follow.
        if (problem && !problem->empty() && problem->rfind("no object at", 0) != 0) return *problem;
        if (!problem) return {};
        if (waited >= limit) {
            return "waited " + std::to_string(waited) + " ms for " + t[1] + " " + want->toString() +
                   ", found " + (found.empty() ? *problem : found);
        }
        // The last step is cut to what is left: with steps of 41 ms and a limit of 100, time moves
        // by 41, 41 and 18, and the check is made once more at exactly 100.
        TimeMs s = std::min(step, limit - waited);
        host_.advance(s);
        waited += s;
    }
}

// Serves press, click and where, which differ only in what follows once the point is found.
// `where` prints the point and sends no input; `press` leaves the pointer down, for a later `move`
// or `up` to carry on.
std::string ScriptRunner::doPointerAt(const std::vector<std::string>& t, const std::string&) {
    const std::string& cmd = t[0];
    Stage& stage = *host_.stage;
    if (auto e = arity(t, 1, (cmd + " PATH").c_str()); !e.empty()) return e;
    DisplayObject* o = resolve(stage, t[1]);
    if (!o) return "no object at " + t[1];
    Point c;
    if (auto e = unpressable(*o, t[1], c); !e.empty()) return e;
    if (cmd == "where") {
        if (host_.out)
            *host_.out << t[1] << " " << formatNumber(c.x) << " " << formatNumber(c.y) << std::endl;
        return {};
    }
    stage.pointerMove(c.x, c.y);
    stage.pointerDown(c.x, c.y);
    if (cmd == "click") {
        // The host hears of the press before the release, while the object is still held down.
        midGesture("down", c);
        stage.pointerUp(c.x, c.y);
    }
    return {};
}

std::string ScriptRunner::doDrag(const std::vector<std::string>& t, const std::string&) {
    Stage& stage = *host_.stage;
    if (auto e = arity(t, 2, "drag PATH TARGET"); !e.empty()) return e;
    DisplayObject* a = resolve(stage, t[1]);
    if (!a) return "no object at " + t[1];
    Point from, to;
    if (auto e = unpressable(*a, t[1], from); !e.empty()) return e;
    stage.pointerMove(from.x, from.y);
    stage.pointerDown(from.x, from.y);
    midGesture("down", from);
    // The target is looked up after the press: the press may change what is shown.
    DisplayObject* b = resolve(stage, t[2]);
    if (!b) return "no object at " + t[2];
    if (auto e = unpressable(*b, t[2], to); !e.empty()) return e;
    stage.pointerMove(to.x, to.y);
    midGesture("move", to);
    stage.pointerUp(to.x, to.y);
    return {};
}

std::string ScriptRunner::doRaw(const std::vector<std::string>& t, const std::string&) {
    const std::string& cmd = t[0];
    Stage& stage = *host_.stage;
    // Raw input goes to the given coordinates with no look at what is there, unlike press and
    // click, which refuse an object that is hidden.
    if (auto e = arity(t, 2, (cmd + " X Y").c_str()); !e.empty()) return e;
    double x, y;
    if (!parseNumber(t[1], x) || !parseNumber(t[2], y)) return "not a point: " + t[1] + " " + t[2];
    if (cmd == "down")
        stage.pointerDown(x, y);
    else if (cmd == "move")
        stage.pointerMove(x, y);
    else
        stage.pointerUp(x, y);
    return {};
}

std::string ScriptRunner::doExpect(const std::vector<std::string>& t, const std::string&) {
    Stage& stage = *host_.stage;
    // The words exists, hash and field cannot be mistaken for a PATH.PROPERTY, as they have no
    // dot, so they are tested first and the object form is what remains.
    if (t.size() >= 2 && t[1] == "exists") {
        if (auto e = arity(t, 3, "expect exists PATH true|false"); !e.empty()) return e;
        if (t[3] != "true" && t[3] != "false") return "usage: expect exists PATH true|false";
        bool want = t[3] == "true";
        bool got = resolve(stage, t[2]) != nullptr;
        if (got == want) return {};
        return "expected " + t[2] +
               (want ? " to exist, found nothing there" : " not to exist, found it");
    }
    if (t.size() >= 2 && t[1] == "hash") {
        if (auto e = arity(t, 2, "expect hash HEX"); !e.empty()) return e;
        if (!host_.fields) return "this run has no game fields";
        std::string got = stateHash(*host_.fields);
        // Compared as text, so a script must give all sixteen digits, leading zeros included, with
        // letters in lower case.
        if (got == t[2]) return {};
        return "expected the named state's hash " + t[2] + ", found " + got;
    }
    if (t.size() >= 2 && t[1] == "field") {
        if (auto e = arity(t, 3, "expect field NAME VALUE"); !e.empty()) return e;
        auto want = parseValue(t[3]);
        if (!want) return "not a value: " + t[3];
        if (!host_.fields) return "this run has no game fields";
        auto got = host_.fields->get(t[2]);
        if (!got) return "no field named " + t[2];
        if (*got == *want) return {};
        return "expected field " + t[2] + " " + want->toString() + ", found " + got->toString();
    }
    if (auto e = arity(t, 2, "expect PATH.PROPERTY VALUE"); !e.empty()) return e;
    return expectProperty(t[1], t[2]);
}

// t[1] is read only when the count is right, because || stops at the first true side; a bare `set`
// therefore gets the usage message.
std::string ScriptRunner::doSet(const std::vector<std::string>& t, const std::string&) {
    if (auto e = arity(t, 3, "set field NAME VALUE"); !e.empty() || t[1] != "field")
        return "usage: set field NAME VALUE";
    auto v = parseValue(t[3]);
    if (!v) return "not a value: " + t[3];
    if (!host_.fields || !host_.fields->has(t[2])) return "no field named " + t[2];
    if (!host_.fields->set(t[2], *v)) return "field " + t[2] + " cannot be set";
    // A field keeps its value when it cannot hold the new one (a number too large for it,
    // a text for a flag): reading it back tells the script that nothing was set.
    if (auto now = host_.fields->get(t[2]); now && *now != *v) {
        // A value pasted by mistake can be a megabyte long: the message shows its start.
        constexpr std::size_t kShown = 40;
        std::string given = v->toString();
        if (given.size() > kShown)
            given =
                given.substr(0, kShown) + "... (" + std::to_string(given.size()) + " characters)";
        return "field " + t[2] + " cannot hold " + given + " (it holds " + now->toString() + ")";
    }
    return {};
}

std::string ScriptRunner::doNetwork(const std::vector<std::string>& t, const std::string&) {
    if (auto e = arity(t, 1, "network on|off"); !e.empty()) return e;
    if (t[1] != "on" && t[1] != "off") return "usage: network on|off";
    if (!host_.network) return "the network is not scripted in this run";
    host_.network->setOnline(t[1] == "on");
    return {};
}

std::string ScriptRunner::doActivation(const std::vector<std::string>& t, const std::string&) {
    const std::string& cmd = t[0];
    if (auto e = arity(t, 0, cmd.c_str()); !e.empty()) return e;
    if (!host_.app) return "the application is not scripted in this run";
    if (cmd == "background")
        host_.app->deactivate();
    else
        host_.app->activate();
    return {};
}

std::string ScriptRunner::doClose(const std::vector<std::string>& t, const std::string&) {
    if (auto e = arity(t, 0, "close"); !e.empty()) return e;
    if (!host_.app) return "the application is not scripted in this run";
    // Remembered here because endReason() looks at this flag first; it stays set until a restart
    // or relaunch clears it.
    closed_ = true;
    host_.app->exiting();
    return {};
}

std::string ScriptRunner::doKey(const std::vector<std::string>& t, const std::string&) {
    if (auto e = arity(t, 1, "key NAME"); !e.empty()) return e;
    host_.stage->keyDown(t[1]);
    return {};
}

std::string ScriptRunner::doKeyUp(const std::vector<std::string>& t, const std::string&) {
    if (auto e = arity(t, 1, "keyup NAME"); !e.empty()) return e;
    host_.stage->keyUp(t[1]);
    return {};
}

std::string ScriptRunner::doScreenshot(const std::vector<std::string>& t, const std::string&) {
    if (auto e = arity(t, 1, "screenshot FILE"); !e.empty()) return e;
    std::string file = t[1];
    // The quotes let a file name hold blanks. tokenize() passes a token that starts with a quote
    // only if it also ends with one, so parseValue() has a value here and the result can be
    // dereferenced.
    if (file.size() >= 2 && file.front() == '"') file = parseValue(file)->asText();
    if (!host_.screenshot) return "screenshots are not available in this run";
    if (auto e = host_.screenshot(file); !e.empty()) return "screenshot failed: " + e;
    return {};
}

std::string ScriptRunner::doRestart(const std::vector<std::string>& t, const std::string&) {
    if (auto e = arity(t, 0, "restart"); !e.empty()) return e;
    if (!host_.restart) return "the program cannot be restarted in this run";
    // Without this, endReason() would report the earlier close again right after the restart and
    // the new program could run no commands.
    closed_ = false;
    host_.restart(host_);
    return {};
}

std::string ScriptRunner::doRelaunch(const std::vector<std::string>& t, const std::string&) {
    if (auto e = arity(t, 0, "relaunch"); !e.empty()) return e;
    if (!host_.relaunch) return "the program cannot be relaunched in this run";
    closed_ = false;
    host_.relaunch(host_);
    return {};
}

std::string ScriptRunner::doPrint(const std::vector<std::string>&, const std::string& line) {
    // Works on the line rather than the tokens, so inner spacing and quotes are printed as
    // written. The 5 is the length of "print", which runLine() has matched as the first word of a
    // trimmed line.
    std::string rest = trim(line.substr(5));
    if (host_.out) *host_.out << rest << std::endl;
    return {};
}

std::string ScriptRunner::doWaitForEither(const std::vector<std::string>& t,
                                          const std::string& line) {
    if (t.size() >= 2 && t[1] == "field") return doWaitForField(t, line);
    return doWaitFor(t, line);
}

// Runs one line and returns its failure message, or an empty string on success and for a blank or
// comment line.
std::string ScriptRunner::runLine(const std::string& raw) {
    for (unsigned char ch : raw) {
        // A script is text: a stray byte (a binary file, say) is reported, never echoed raw.
        if (ch < 0x20 && ch != '\t') return "not a line of text (byte " + std::to_string(ch) + ")";
    }
    std::string line = raw;
    // '#' starts a comment, outside a quoted text.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        // Given `print "a # b" # note`, the first # lies within quotes and stays, and the second
        // cuts the line after the closing quote.
        if (line[i] == '#' && !quoted) {
            line = line.substr(0, i);
            break;
        }
    }
    line = trim(line);
    if (line.empty()) return {};
    std::vector<std::string> t;
    std::string error;
    if (!tokenize(line, t, error)) return error;
    // The line is not blank here, so there is at least one token. Built-in commands are looked up
    // first and win over a game command of the same name.
    const std::string& cmd = t[0];
    for (const Command& c : commands())
        if (cmd == c.name) return (this->*c.run)(t, line);
    if (host_.fields)
        if (const auto* game = host_.fields->command(cmd))
            return (*game)(std::vector<std::string>(t.begin() + 1, t.end()));
    return "unknown command \"" + cmd + "\"";
}

void ScriptRunner::midGesture(const char* event, Point at) const {
    if (host_.midGesture)
        host_.midGesture(std::string(event) + " " + formatNumber(at.x) + " " + formatNumber(at.y));
}

// Asked after each successful line. An empty answer means the program still runs; otherwise the
// text also becomes the message for a command that comes too late.
std::string ScriptRunner::endReason() const {
    if (closed_) return "the window was closed";
    if (host_.app && host_.app->quitRequested()) return "the game quit";
    if (host_.ended && host_.ended()) return "the program was ended";
    return {};
}

// Returns 0 when the script reaches its end and 1 at the first problem, which is written with the
// file name and line number. The program ending is not itself a problem: only a command after it
// is.
int ScriptRunner::run(std::istream& in, std::ostream& err, const std::string& fileName) {
    std::string line;
    int number = 0;
    std::string ended;
    int endedAt = 0;
    while (std::getline(in, line)) {
        ++number;
        // Files with Windows line ends leave a carriage return here, which runLine() would refuse
        // as a control byte.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Editors that save UTF-8 with a byte-order mark put it before the first command.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        std::string problem;
        std::string command = trim(line.substr(0, line.find('#')));
        // A program that has ended can be opened again only where the host provides the matching
        // function; otherwise these two commands are refused like any other.
        if (!ended.empty() && ((command == "restart" && host_.restart) ||
                               (command == "relaunch" && host_.relaunch))) {
            // The player opens the program again: the run goes on in the new one.
            ended.clear();
        }
        if (!ended.empty()) {
            // Comments and blank lines may follow the end; a command could not have run.
            if (command.empty()) continue;
            problem = ended + " at line " + std::to_string(endedAt) + "; nothing after it runs";
        } else {
            try {
                problem = runLine(line);
            } catch (const std::exception& e) {
                // An exception thrown by the game during a command becomes an ordinary failure, so
                // it is reported with its script line.
                problem = std::string("the game failed: ") + e.what();
            }
            if (problem.empty()) {
                // The host's hook comes before the end is checked, so what it sets off can still
                // count as ending the program on this line.
                if (host_.afterCommand) host_.afterCommand();
                ended = endReason();
                endedAt = number;
                if (!ended.empty() && host_.out)
                    *host_.out << ended << " at line " << number << std::endl;
            }
        }
        if (!problem.empty()) {
            err << fileName << ":" << number << ": " << printable(trim(line)) << "\n  "
                << printable(problem) << std::endl;
            return 1;
        }
    }
    return 0;
}

}  // namespace engine
