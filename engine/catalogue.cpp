#include "engine/catalogue.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// A PO file of more than this is no catalogue of ours (the game's has a few hundred entries).
constexpr std::size_t kMaxPoBytes = 16u << 20;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The text of a quoted string `s` (starting at its opening quote), or an error message.
bool unquote(std::string_view s, std::string& out, std::string& error) {
    if (s.empty() || s.front() != '"') return error = "a string must start with '\"'", false;
    std::size_t i = 1;
    for (; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) break;
        switch (s[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                error = std::string("unknown escape \\") + s[i];
                return false;
        }
    }
    if (i >= s.size()) return error = "unterminated string", false;
    if (!trimmed(s.substr(i + 1)).empty()) return error = "text after the closing '\"'", false;
    return true;
}

struct PoReader {
    const std::string& file;
    PoFile out;
    PoEntry entry;
    std::string* field = nullptr;         // the string continuation lines add to
    bool has[3] = {false, false, false};  // msgctxt, msgid, msgstr seen
    bool broken = false, obsolete = false, plural = false;

    void problem(int line, const std::string& what) {
        out.problems.push_back(file + ":" + std::to_string(line) + ": " + what);
        broken = true;
        field = nullptr;
    }

    void finish() {
        if (!broken && !obsolete && (has[1] || has[2])) {
            if (!has[1] || !has[2]) {
                out.problems.push_back(file + ":" + std::to_string(entry.line) +
                                       ": an entry needs both msgid and msgstr");
            } else if (entry.id.empty() && entry.context.empty()) {
                const std::string key = "Language:";
                for (std::size_t at = 0; at < entry.str.size();) {
                    std::size_t end = entry.str.find('\n', at);
                    std::string_view l = trimmed(std::string_view(entry.str).substr(
                        at, end == std::string::npos ? std::string::npos : end - at));
                    if (l.substr(0, key.size()) == key)
                        out.language = std::string(trimmed(l.substr(key.size())));
                    at = end == std::string::npos ? entry.str.size() : end + 1;
                }
            } else if (!plural) {
                out.entries.push_back(std::move(entry));
            }
        }
        entry = {};
        field = nullptr;
        has[0] = has[1] = has[2] = false;
        broken = obsolete = plural = false;
    }

    void keyword(std::string_view kw, std::string_view rest, int line) {
        int slot = kw == "msgctxt" ? 0 : kw == "msgid" ? 1 : kw == "msgstr" ? 2 : -1;
        if (kw == "msgid_plural" || kw.substr(0, 7) == "msgstr[") plural = true, slot = 3;
        if (slot < 0) return problem(line, "unknown keyword \"" + std::string(kw) + "\"");
        // A keyword that comes again, or out of order, starts the next entry.
        if (slot < 3 && (has[slot] || (slot == 0 && (has[1] || has[2])) || (slot == 1 && has[2])))
            finish();
        if (broken) return;
        std::string text, error;
        if (!unquote(trimmed(rest), text, error)) return problem(line, error);
        if (slot == 3) return void(field = nullptr);
        has[slot] = true;
        std::string* target = slot == 0 ? &entry.context : slot == 1 ? &entry.id : &entry.str;
        if (slot == 1) entry.line = line;
        *target = text;
        field = target;
    }

    void comment(std::string_view l) {
        if (l.substr(0, 2) == "#~") {
            obsolete = true;
        } else if (l.substr(0, 2) == "#.") {
            entry.comments.emplace_back(trimmed(l.substr(2)));
        } else if (l.substr(0, 2) == "#,") {
            std::string flags(l.substr(2));
            std::replace(flags.begin(), flags.end(), ',', ' ');
            std::istringstream in(flags);
            for (std::string f; in >> f;) entry.flags.insert(f);
        }
    }

    void line(std::string_view raw, int number) {
        std::string_view l = trimmed(raw);
        if (l.empty()) return finish();
        if (l.front() == '#') {
            // A comment after an entry's strings belongs to the next entry.
            if (has[1] || has[2] || broken) finish();
            return comment(l);
        }
        if (l.front() == '"') {
            if (broken) return;
            if (!field) return plural ? void() : problem(number, "a string with no keyword");
            std::string text, error;
            if (!unquote(l, text, error)) return problem(number, error);
            *field += text;
            return;
        }
        std::size_t space = l.find_first_of(" \t");
        keyword(l.substr(0, space), space == std::string_view::npos ? "" : l.substr(space), number);
    }
};

const char* caseMapped(char32_t c, char32_t& upper) {
    if (c >= 'a' && c <= 'z') return upper = c - 32, "";
    // Latin-1: a grave to thorn, but for the division sign; Latin Extended-A pairs lower
    // letters after their capitals (but the few that start a pair on an odd code point).
    if (c >= 0xe0 && c <= 0xfe && c != 0xf7) return upper = c - 32, "";
    if (c == 0xff) return upper = 0x178, "";
    if (c >= 0x100 && c <= 0x17f) {
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e);
        if (oddPairs ? (c % 2 == 0) : (c % 2 == 1)) return upper = c - 1, "";
    }
    return nullptr;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// The length of the UTF-8 character at `s[i]` and its code point; 1 and U+FFFD when broken.
std::size_t decodeAt(std::string_view s, std::size_t i, char32_t& c) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80         ? 1
                          : (b >> 5) == 6  ? 2
                          : (b >> 4) == 14 ? 3
                          : (b >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > s.size()) return c = 0xfffd, 1;
    c = n == 1 ? b : b & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xc0) != 0x80) return c = 0xfffd, 1;
        c = (c << 6) | (t & 0x3f);
    }
    return n;
}

std::shared_ptr<const Catalogue>& current() {
    static std::shared_ptr<const Catalogue> c;
    return c;
}
std::uint64_t generation = 0;

}  // namespace

PoFile parsePo(std::string_view text, const std::string& file) {
    PoReader r{file, {}, {}};
    if (text.size() > kMaxPoBytes) {
        r.out.problems.push_back(file + ": larger than 16 MB, not read");
        return r.out;
    }
    if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
    int number = 0;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        r.line(text.substr(at, end - at), ++number);
        at = end + 1;
    }
    r.finish();
    return r.out;
}

PoFile readPoFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        PoFile none;
        none.problems.push_back(path + ": cannot be read");
        return none;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parsePo(ss.str(), path);
}

std::string poQuoted(std::string_view keyword, const std::string& s) {
    auto escaped = [](std::string_view part) {
        std::string e;
        for (char c : part) {
            if (c == '"' || c == '\\')
                e += '\\', e += c;
            else if (c == '\n')
                e += "\\n";
            else if (c == '\t')
                e += "\\t";
            else if (c == '\r')
                e += "\\r";
            else
                e += c;
        }
        return "\"" + e + "\"";
    };
    std::string out(keyword);
    if (s.find('\n') == std::string::npos || s.find('\n') == s.size() - 1)
        return out + " " + escaped(s) + "\n";
    // Lines of their own after an empty first string, as the usual tools write them.
    out += " \"\"\n";
    for (std::size_t at = 0; at < s.size();) {
        std::size_t end = s.find('\n', at);
        end = end == std::string::npos ? s.size() : end + 1;
        out += escaped(std::string_view(s).substr(at, end - at)) + "\n";
        at = end;
    }
    return out;
}

std::vector<std::string> placeholderNames(std::string_view text) {
    std::vector<std::string> names;
    for (std::size_t at = text.find('{'); at != std::string_view::npos;
         at = text.find('{', at + 1)) {
        std::size_t end = text.find('}', at);
        if (end == std::string_view::npos) break;
        std::string_view inside = text.substr(at + 1, end - at - 1);
        names.emplace_back(inside.substr(0, inside.find('|')));
    }
    return names;
}

std::shared_ptr<Catalogue> Catalogue::from(const PoFile& po, const std::string& language,
                                           const std::string& file,
                                           std::vector<std::string>& problems) {
    auto c = std::make_shared<Catalogue>();
    c->language_ = language;
    for (const PoEntry& e : po.entries) {
        if (e.str.empty() || e.fuzzy()) continue;
        auto want = placeholderNames(e.id), got = placeholderNames(e.str);
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        want.erase(std::unique(want.begin(), want.end()), want.end());
        got.erase(std::unique(got.begin(), got.end()), got.end());
        if (want != got) {
            auto list = [](const std::vector<std::string>& v) {
                std::string s;
                for (const auto& n : v) s += (s.empty() ? "{" : ", {") + n + "}";
                return s.empty() ? std::string("none") : s;
            };
            problems.push_back(file + ":" + std::to_string(e.line) + ": entry \"" + e.context +
                               "\": placeholders " + list(got) + " are not the English's " +
                               list(want) + "; the English is shown");
            continue;
        }
        c->texts_[{e.context, e.id}] = e.str;
    }
    for (const auto& [key, text] : c->texts_) {
        const std::string cls = contextClass(key.first);
        if (cls.empty()) continue;
        auto [it, fresh] = c->inClass_.try_emplace({cls, key.second}, text);
        if (!fresh && it->second != text) it->second.clear();
    }
    return c;
}

const std::string* Catalogue::find(const std::string& context, const std::string& english) const {
    auto it = texts_.find({context, english});
    if (it != texts_.end()) return &it->second;
    const std::string cls = contextClass(context);
    if (cls.empty()) return nullptr;
    auto moved = inClass_.find({cls, english});
    return moved == inClass_.end() || moved->second.empty() ? nullptr : &moved->second;
}

std::string contextClass(const std::string& context) {
    // An art place is the class and a path of items, layers and keys: "Class.items[2]",
    // "Class.layers[1].keys[0].items[3]".
    const std::size_t dot = context.find('.');
    if (dot == std::string::npos || dot == 0 || context.find(' ') < dot) return {};
    const std::string_view path = std::string_view(context).substr(dot + 1);
    if (!(path.starts_with("items[") || path.starts_with("layers["))) return {};
    return context.substr(0, dot);
}

std::shared_ptr<const Catalogue> setCatalogue(std::shared_ptr<const Catalogue> c) {
    std::swap(current(), c);
    ++generation;
    return c;
}

const Catalogue* catalogue() {
    return current().get();
}

std::uint64_t catalogueGeneration() {
    return generation;
}

std::string translated(const std::string& context, const std::string& english) {
    const Catalogue* c = catalogue();
    const std::string* t = c ? c->find(context, english) : nullptr;
    return t ? *t : english;
}

bool hasWords(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return std::isalpha(b) || b >= 0x80;
    });
}

std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        i += decodeAt(text, i, c);
        out.push_back(c);
    }
    return out;
}

std::string capitalisedFirst(std::string text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0, upper = 0;
        const std::size_t n = decodeAt(text, i, c);
        if (caseMapped(c, upper)) {
            std::string u;
            appendUtf8(u, upper);
            return text.replace(i, n, u);
        }
        // Only the first letter counts; what comes before it (a quote, a digit) is kept. A letter
        // with no capital here (one of another script, a capital already) ends the search.
        const bool letter = c < 0x80 ? std::isalpha(static_cast<unsigned char>(c)) != 0
                                     : c >= 0xc0 && c <= 0x24f && c != 0xd7 && c != 0xf7;
        if (letter || (c >= 0x370 && c != 0xfffd && c < 0x2000)) return text;
        i += n;
    }
    return text;
}

std::string templateText(const std::vector<TextEntry>& entries) {
    std::string out =
        "# The game's texts, for translators. Made by `sixrooms --texts-template`: do not edit.\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const TextEntry& e : entries) {
        out += "\n";
        for (std::size_t at = 0; !e.comment.empty() && at < e.comment.size();) {
            std::size_t end = e.comment.find('\n', at);
            if (end == std::string::npos) end = e.comment.size();
            out += "#. " + e.comment.substr(at, end - at) + "\n";
            at = end + 1;
        }
        if (!placeholderNames(e.english).empty()) out += "#, python-brace-format\n";
        out += poQuoted("msgctxt", e.context);
        out += poQuoted("msgid", e.english);
        out += "msgstr \"\"\n";
    }
    return out;
}

std::vector<std::string> catalogueStatus(const std::vector<TextEntry>& texts, const PoFile& po,
                                         const std::string& file) {
    std::vector<std::string> out = po.problems;
    std::map<std::string, const PoEntry*> byContext;
    for (const PoEntry& e : po.entries) byContext.emplace(e.context, &e);
    std::set<std::string> wanted;
    for (const TextEntry& t : texts) wanted.insert(t.context);
    // Entries at a place the game no longer has, by (clip class, English): where an art text that
    // moved within its class is found.
    std::map<std::pair<std::string, std::string>, const PoEntry*> left;
    for (const PoEntry& e : po.entries)
        if (!wanted.count(e.context) && !contextClass(e.context).empty())
            left.emplace(std::pair{contextClass(e.context), e.id}, &e);
    std::set<const PoEntry*> movedFrom;
    auto at = [&](const PoEntry& e) { return file + ":" + std::to_string(e.line) + ": "; };
    for (const TextEntry& t : texts) {
        auto it = byContext.find(t.context);
        const PoEntry* e = it == byContext.end() ? nullptr : it->second;
        auto was = e ? left.end() : left.find({contextClass(t.context), t.english});
        if (was != left.end() && !movedFrom.count(was->second)) {
            movedFrom.insert(was->second);
            out.push_back(at(*was->second) + "moved: \"" + t.context + "\" (" + t.english +
                          ") stands here as \"" + was->second->context +
                          "\"; give the entry its new context");
        } else if (!e)
            out.push_back(file + ": missing: \"" + t.context + "\" (" + t.english + ")");
        else if (e->id != t.english)
            out.push_back(at(*e) + "changed: \"" + t.context + "\": the English is now \"" +
                          t.english + "\", was \"" + e->id + "\"");
        else if (e->fuzzy())
            out.push_back(at(*e) + "changed: \"" + t.context + "\" is marked fuzzy");
        else if (e->str.empty())
            out.push_back(at(*e) + "missing: \"" + t.context + "\" has no translation");
    }
    for (const PoEntry& e : po.entries)
        if (!wanted.count(e.context) && !movedFrom.count(&e))
            out.push_back(at(e) + "gone: \"" + e.context + "\" is no text of the game");
    std::vector<std::string> refused;
    Catalogue::from(po, po.language, file, refused);
    out.insert(out.end(), refused.begin(), refused.end());
    return out;
}

}  // namespace engine
