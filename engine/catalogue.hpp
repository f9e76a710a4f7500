#pragma once
// The player's language: catalogues of translations in the PO form translators work in, read by
// a small reader of our own (no runtime library: the page builds it too), and the catalogue in
// use now. English is the source: every text is looked up by where it stands (its context) and
// its English, and shows in English where the catalogue has nothing for it.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One entry of a PO file, as written.
struct PoEntry {
    std::string context;                // msgctxt
    std::string id;                     // msgid: the English
    std::string str;                    // msgstr: the translation, empty when there is none yet
    std::vector<std::string> comments;  // "#." lines, for the translator
    std::set<std::string> flags;        // "#," flags: "fuzzy", "python-brace-format"
    int line = 0;                       // where its msgid stands
    bool fuzzy() const { return flags.count("fuzzy") != 0; }
};

struct PoFile {
    std::vector<PoEntry> entries;  // the header (empty msgid) left out
    std::string language;          // the header's "Language:", when it has one
    // What could not be read, each "FILE:LINE: what"; the entry it stood in is dropped.
    std::vector<std::string> problems;
};

// Reads PO text; never throws. `file` names it in the problems.
PoFile parsePo(std::string_view text, const std::string& file);
PoFile readPoFile(const std::string& path);

// A PO string literal of `s`: quotes and escapes, long texts split over lines.
std::string poQuoted(std::string_view keyword, const std::string& s);

// The names of a text's placeholders, "{room|dative}" giving "room", in order of appearance.
std::vector<std::string> placeholderNames(std::string_view text);

// The translations of one language, by (context, English).
class Catalogue {
public:
    // The usable entries of `po`: those with a translation, not fuzzy, whose placeholders are
    // the English's. Each one refused is told in `problems` with its file and line.
    static std::shared_ptr<Catalogue> from(const PoFile& po, const std::string& language,
                                           const std::string& file,
                                           std::vector<std::string>& problems);
    const std::string& language() const { return language_; }
    // The translation, or null. An art text is looked up by where it stands in its clip class
    // ("Panel.layers[1].keys[3].items[2]"); one that a designer moved within its class (a layer
    // added below it) keeps its translation while the catalogue still holds the old place: the
    // one translation of the same English elsewhere in that class (none when there are two).
    const std::string* find(const std::string& context, const std::string& english) const;
    std::size_t size() const { return texts_.size(); }
    const std::map<std::pair<std::string, std::string>, std::string>& texts() const {
        return texts_;
    }

private:
    std::string language_;
    std::map<std::pair<std::string, std::string>, std::string> texts_;
    // (clip class, English) to the translation of that English in the class; empty where the
    // class holds two different ones.
    std::map<std::pair<std::string, std::string>, std::string> inClass_;
};

// The clip class an art text's context names ("Panel" of "Panel.items[2]"), or empty for a
// context that is no place in the art ("room f3", "caption locked").
std::string contextClass(const std::string& context);

// The catalogue in use (null: English). A change counts up the generation, so that what shows
// a text knows to look it up again. Gives back the one it replaces.
std::shared_ptr<const Catalogue> setCatalogue(std::shared_ptr<const Catalogue> c);
const Catalogue* catalogue();
std::uint64_t catalogueGeneration();
// `english` in the current language.
std::string translated(const std::string& context, const std::string& english);

// A text worth translating: it holds a letter (numbers, clocks and counts are not).
bool hasWords(std::string_view text);

// The code points of UTF-8 text; a byte that starts no character gives U+FFFD.
std::vector<char32_t> codePoints(std::string_view text);
// The text with its first letter a capital (ASCII, Latin-1 and Latin Extended-A letters).
std::string capitalisedFirst(std::string text);

// What a translator works from: one entry of the template.
struct TextEntry {
    std::string context, english, comment;
};
// The template (.pot) of `entries`, in their order; entries whose English holds placeholders
// carry the python-brace-format flag.
std::string templateText(const std::vector<TextEntry>& entries);

// What is left to do in a catalogue against the texts of the game: each text with no
// translation ("missing"), each whose English changed or that is marked fuzzy ("changed"), each
// art text whose entry stands at its old place in the same clip class ("moved": shown
// translated meanwhile), each the game no longer has ("gone"), and every problem of reading it;
// one line each, with the catalogue's file and line. Empty: nothing to do.
std::vector<std::string> catalogueStatus(const std::vector<TextEntry>& texts, const PoFile& po,
                                         const std::string& file);

}  // namespace engine
