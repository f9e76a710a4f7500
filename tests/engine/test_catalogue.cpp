// The PO reader, the catalogue made of it, and the translators' status of a catalogue.
#include "engine/catalogue.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Catalogue;
using engine::parsePo;

std::shared_ptr<Catalogue> catalogueOf(const std::string& po, std::vector<std::string>& problems) {
    auto file = parsePo(po, "de.po");
    problems = file.problems;
    return Catalogue::from(file, "de", "de.po", problems);
}

// What the reader takes from the forms translators' tools write.
TEST(PoReader, ReadsContextsMultiLineStringsEscapesCommentsAndFlags) {
    const std::string po =
        "# header\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Language: de\\n\"\n"
        "\n"
        "#. shown on the title\n"
        "#: art/clips/shell.json\n"
        "msgctxt \"TitleScreen.items[6]\"\n"
        "msgid \"Find the way out\"\n"
        "msgstr \"Finde \"\n"
        "\"den Ausgang\"\n"
        "\n"
        "#, fuzzy, python-brace-format\n"
        "msgctxt \"hint take in room 3\"\n"
        "msgid \"Take {item}\"\n"
        "msgstr \"Nimm {item|accusative}\"\n"
        "\n"
        "msgctxt \"q\"\n"
        "msgid \"a \\\"b\\\"\\\\\\n\\tc\"\n"
        "msgstr \"x\"\n"
        "\n"
        "#~ msgctxt \"old\"\n"
        "#~ msgid \"Gone\"\n"
        "#~ msgstr \"Weg\"\n";
    const auto file = parsePo(po, "de.po");
    EXPECT_TRUE(file.problems.empty()) << file.problems.front();
    EXPECT_EQ(file.language, "de");
    ASSERT_EQ(file.entries.size(), 3u);
    EXPECT_EQ(file.entries[0].context, "TitleScreen.items[6]");
    EXPECT_EQ(file.entries[0].str, "Finde den Ausgang");
    EXPECT_EQ(file.entries[0].comments, std::vector<std::string>{"shown on the title"});
    EXPECT_EQ(file.entries[0].line, 9);
    EXPECT_TRUE(file.entries[1].fuzzy());
    EXPECT_TRUE(file.entries[1].flags.count("python-brace-format"));
    EXPECT_EQ(file.entries[2].id, "a \"b\"\\\n\tc");

    std::vector<std::string> problems;
    auto c = Catalogue::from(file, "de", "de.po", problems);
    EXPECT_EQ(*c->find("TitleScreen.items[6]", "Find the way out"), "Finde den Ausgang");
    EXPECT_EQ(c->find("hint take in room 3", "Take {item}"), nullptr) << "fuzzy: the English";
    EXPECT_EQ(c->find("EndPage.items[6]", "Find the way out"), nullptr) << "another clip's text";
}

// A broken file is told about with its file and line, never a crash; the entry at fault is
// dropped and the rest are read.
TEST(PoReader, TellsWhatItCannotReadAndKeepsTheRest) {
    const std::string good = "\nmsgctxt \"ok\"\nmsgid \"Yes\"\nmsgstr \"Ja\"\n";
    struct Case {
        std::string broken;
        std::string problem;  // what the message says, after "de.po:LINE: "
    };
    const std::vector<Case> cases = {
        {"msgctxt \"a\"\nmsgid \"No\nmsgstr \"Nein\"\n", "de.po:2: unterminated string"},
        {"msgctxt \"a\"\nmsgid \"No\"\nmsgstr \"Ne\\qin\"\n", "de.po:3: unknown escape \\q"},
        {"msgctxt \"a\"\nmsgid \"No\"\nmsgstri \"Nein\"\n", "de.po:3: unknown keyword \"msgstri\""},
        {"\"Nein\"\n", "de.po:1: a string with no keyword"},
        {"msgctxt \"a\"\nmsgid \"No\"\n", "de.po:2: an entry needs both msgid and msgstr"},
        {"msgctxt \"a\"\nmsgid No\nmsgstr \"Nein\"\n", "de.po:2: a string must start with '\"'"},
        {"msgid \"No\" x\nmsgstr \"Nein\"\n", "de.po:1: text after the closing '\"'"},
    };
    for (const Case& c : cases) {
        const auto file = parsePo(c.broken + good, "de.po");
        ASSERT_EQ(file.problems.size(), 1u) << c.broken;
        EXPECT_EQ(file.problems[0], c.problem);
        ASSERT_EQ(file.entries.size(), 1u) << c.broken;
        EXPECT_EQ(file.entries[0].str, "Ja");
    }
    // Bytes that are no PO at all.
    const auto junk = parsePo(std::string("\0\xff\"\\", 4), "de.po");
    EXPECT_FALSE(junk.problems.empty());
    EXPECT_TRUE(junk.entries.empty());
}

// A translation must hold the English's placeholders (a case may be asked of each); one that
// does not is refused, named, and the English shows.
TEST(Catalogue, RefusesATranslationWhosePlaceholdersDiffer) {
    struct Case {
        const char* str;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"Nimm {item|accusative} bei {spot|dative}", true},
        {"Bei {spot} nimm {item}", true},
        {"Nimm {item}", false},
        {"Nimm {thing} bei {spot}", false},
        {"Nimm {item} bei {spot} und {room}", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        auto cat = catalogueOf(std::string("msgctxt \"hint\"\nmsgid \"Take {item} from {spot}\"\n"
                                           "msgstr \"") +
                                   c.str + "\"\n",
                               problems);
        EXPECT_EQ(cat->find("hint", "Take {item} from {spot}") != nullptr, c.taken) << c.str;
        if (c.taken) {
            EXPECT_TRUE(problems.empty()) << c.str;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.str;
            EXPECT_NE(problems[0].find("de.po:2: entry \"hint\": placeholders"), std::string::npos)
                << problems[0];
        }
    }
}

// The catalogue in use, and English where it has nothing: an empty translation, no catalogue.
TEST(Catalogue, TheTextShownFallsBackToTheEnglish) {
    std::vector<std::string> problems;
    auto cat = catalogueOf(
        "msgctxt \"a\"\nmsgid \"Yes\"\nmsgstr \"Ja\"\n\nmsgctxt \"b\"\nmsgid \"No\"\nmsgstr \"\"\n",
        problems);
    engine::setCatalogue(cat);
    EXPECT_EQ(engine::translated("a", "Yes"), "Ja");
    EXPECT_EQ(engine::translated("b", "No"), "No");
    EXPECT_EQ(engine::translated("a", "Yes!"), "Yes!") << "the English changed: not this entry";
    engine::setCatalogue(nullptr);
    EXPECT_EQ(engine::translated("a", "Yes"), "Yes");
}

// A designer adds a layer under a text: its place in the clip changes, its translation stays as
// long as it is the one translation of that English in the class.
TEST(Catalogue, AnArtTextMovedWithinItsClassKeepsItsTranslation) {
    std::vector<std::string> problems;
    auto cat = catalogueOf(
        "msgctxt \"Panel.items[2]\"\nmsgid \"Tap it\"\nmsgstr \"Tippen\"\n\n"
        "msgctxt \"Pair.items[1]\"\nmsgid \"Yes\"\nmsgstr \"Ja\"\n\n"
        "msgctxt \"Pair.items[2]\"\nmsgid \"Yes\"\nmsgstr \"Jawohl\"\n\n"
        "msgctxt \"caption yes\"\nmsgid \"Yes.\"\nmsgstr \"Ja.\"\n",
        problems);
    ASSERT_TRUE(problems.empty());
    const struct {
        const char* context;
        const char* english;
        const char* shown;  // null: the English
    } cases[] = {
        {"Panel.layers[1].keys[0].items[0]", "Tap it", "Tippen"},
        {"Other.items[2]", "Tap it", nullptr},   // another class
        {"Panel.items[3]", "Tap it!", nullptr},  // another English
        {"Pair.items[5]", "Yes", nullptr},       // two translations in the class: which?
        {"Pair.items[2]", "Yes", "Jawohl"},
        {"caption no", "Yes.", nullptr},  // not a place in the art
    };
    for (const auto& c : cases) {
        const std::string* t = cat->find(c.context, c.english);
        if (c.shown)
            EXPECT_TRUE(t && *t == c.shown) << c.context;
        else
            EXPECT_EQ(t, nullptr) << c.context << ": " << *t;
    }
}

TEST(Text, CapitalisesTheFirstLetterInUtf8) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"the knife", "The knife"},
        {"über die Truhe", "Über die Truhe"},
        {"élan", "Élan"},
        {"łódź", "Łódź"},
        {"„quoted“ x", "„Quoted“ x"},
        {"Der Raum", "Der Raum"},
        {"ßtraße", "ßtraße"},
        {"", ""},
        {"1 room", "1 Room"},
        {std::string("\xff"
                     "a"),
         std::string("\xff"
                     "A")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(engine::capitalisedFirst(in), out) << in;
}

// The translators' status: what is missing, changed (the English, or fuzzy) and gone, each at
// its place in the catalogue.
TEST(CatalogueStatus, ListsMissingChangedAndGoneTextsWithTheirLines) {
    const std::vector<engine::TextEntry> texts = {
        {"a", "Yes", ""}, {"b", "No", ""}, {"c", "Play", ""}, {"d", "Quit", ""}, {"e", "Hint", ""}};
    const std::string po =
        "msgctxt \"a\"\nmsgid \"Yes\"\nmsgstr \"Ja\"\n\n"              // done
        "msgctxt \"b\"\nmsgid \"No!\"\nmsgstr \"Nein!\"\n\n"           // 6: changed
        "#, fuzzy\nmsgctxt \"c\"\nmsgid \"Play\"\nmsgstr \"Los\"\n\n"  // 11: fuzzy
        "msgctxt \"d\"\nmsgid \"Quit\"\nmsgstr \"\"\n\n"               // 15: not translated
        "msgctxt \"z\"\nmsgid \"Old\"\nmsgstr \"Alt\"\n";              // 19: gone
    const auto status = engine::catalogueStatus(texts, parsePo(po, "de.po"), "de.po");
    const std::vector<std::string> want = {
        "de.po:6: changed: \"b\": the English is now \"No\", was \"No!\"",
        "de.po:11: changed: \"c\" is marked fuzzy",
        "de.po:15: missing: \"d\" has no translation",
        "de.po: missing: \"e\" (Hint)",
        "de.po:19: gone: \"z\" is no text of the game",
    };
    EXPECT_EQ(status, want);
    const std::vector<engine::TextEntry> moved = {
        {"Panel.layers[1].keys[0].items[0]", "Tap it", ""}, {"Panel.items[4]", "Take it", ""}};
    const std::string before =
        "msgctxt \"Panel.items[2]\"\nmsgid \"Tap it\"\nmsgstr \"Tippen\"\n\n"     // 2
        "msgctxt \"Panel.items[3]\"\nmsgid \"Take it!\"\nmsgstr \"Nimm es!\"\n";  // 6
    EXPECT_EQ(engine::catalogueStatus(moved, parsePo(before, "de.po"), "de.po"),
              (std::vector<std::string>{
                  "de.po:2: moved: \"Panel.layers[1].keys[0].items[0]\" (Tap it) stands here as "
                  "\"Panel.items[2]\"; give the entry its new context",
                  "de.po: missing: \"Panel.items[4]\" (Take it)",
                  "de.po:6: gone: \"Panel.items[3]\" is no text of the game",
              }));
    EXPECT_TRUE(
        engine::catalogueStatus(texts, parsePo(engine::templateText(texts), "t.pot"), "t.pot")
            .size() == texts.size())
        << "the template itself: every text missing";
}

}  // namespace
