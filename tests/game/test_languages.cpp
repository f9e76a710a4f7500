// The player's language: chosen at start, switched on the pause screen with every text on show
// following at once, and every text of every catalogue fitting its field in the font.
#include "game/check/text_fit.hpp"
#include "game/context/caption.hpp"
#include "game/services/language.hpp"
#include "harness.hpp"

#include <filesystem>
#include <fstream>

namespace {

using gametest::Game;

const engine::Value de("de"), en("en");

// Which language a start takes: the player's choice, else the system's first that has a
// catalogue, else English; a choice the art has no catalogue for is passed over.
TEST(Language, AStartTakesTheSavedChoiceThenTheSystemsThenEnglish) {
    struct Case {
        const char* what;
        std::map<std::string, engine::Value> settings;
        std::vector<std::string> system;
        std::string language;
    };
    const std::vector<Case> cases = {
        {"nothing known", {}, {}, "en"},
        {"the system's", {}, {"fr-FR", "de-AT", "en"}, "de"},
        {"the system's, none with a catalogue", {}, {"fr", "it_IT"}, "en"},
        {"the saved choice over the system's", {{"language", en}}, {"de-DE"}, "en"},
        {"a saved language without a catalogue", {{"language", engine::Value("xx")}}, {"de"}, "de"},
        {"a saved value that is no language", {{"language", engine::Value(3.0)}}, {}, "en"},
    };
    for (const Case& c : cases) {
        gametest::Device d;
        d.settings = c.settings;
        d.languages = c.system;
        Game g(d);
        g.enter("main");
        EXPECT_EQ(game::currentLanguage(), c.language) << c.what;
        EXPECT_EQ(game::shownCaption(), c.language == "de" ? "Der Raum mit der Ausgangstür"
                                                           : "The room with the exit door")
            << c.what;
    }
}

// The pause screen's switch: the art's texts, the caption on show and the next hint in the new
// language at once; the choice is written to the settings and taken by the next start.
TEST(Language, ThePauseSwitchChangesEveryTextOnShowAndIsKept) {
    Game g;
    g.enter("main");
    g.press("pause_btn");
    g.click("pauseBg.hint_btn");
    const std::string englishHint = g.text("pauseBg.hint_txt");
    EXPECT_FALSE(englishHint.empty());
    g.click("pauseBg.language_btn");
    EXPECT_EQ(game::currentLanguage(), "de");
    EXPECT_EQ(g.settings.flushed().at("language"), de);
    EXPECT_EQ(game::shownCaption(), "Der Raum mit der Ausgangstür");
    EXPECT_EQ(g.text("pauseBg.hint_txt"), "") << "composed in English: cleared";
    g.click("pauseBg.hint_btn");
    const std::string germanHint = g.text("pauseBg.hint_txt");
    EXPECT_NE(germanHint, englishHint);
    // The next level of the same step, composed in German: the item's name as it stands.
    EXPECT_EQ(germanHint, "Das aufgerollte Seil, gut sichtbar");
    // The art's own field of the switch names the language.
    bool labelled = false;
    for (const auto& child : g.clip("pauseBg")->children())
        if (child->kind() == engine::DisplayObject::Kind::Text)
            labelled |= static_cast<engine::TextField&>(*child).text() == "Deutsch";
    EXPECT_TRUE(labelled);
    g.click("pauseBg.language_btn");
    EXPECT_EQ(game::currentLanguage(), "en");
    EXPECT_EQ(g.settings.flushed().at("language"), en);
    EXPECT_EQ(game::shownCaption(), "The room with the exit door");

    gametest::Device d;
    d.settings = {{"language", de}};
    Game again(d);
    EXPECT_EQ(game::currentLanguage(), "de");
}

// A catalogue that is not there, or a language the art has none for: English, told about.
TEST(Language, AMissingCatalogueFallsBackToEnglish) {
    std::vector<std::string> problems;
    EXPECT_EQ(
        game::loadCatalogue(std::filesystem::temp_directory_path() / "no-such-art", "de", problems),
        nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("cannot be read"), std::string::npos);
    Game g;
    g.enter("main");
    EXPECT_FALSE(game::useLanguage(g.stage->library(), "xx", true));
    EXPECT_EQ(game::currentLanguage(), "en");
    EXPECT_EQ(game::shownCaption(), "The room with the exit door");
}

// Broken catalogues in a small art folder: each fault is found and named, and the texts it
// spoils show in English. The font is measured here as 10 px a character at 20 px (in
// proportion at other sizes) and draws Latin-1 alone.
TEST(TextFit, FindsTextsTooLongAndCharactersTheFontLacks) {
    const auto dir = std::filesystem::temp_directory_path() / "sixrooms-text-fit";
    std::filesystem::create_directories(dir / "lang");
    std::ofstream(dir / "library.json") << R"({"root": "Root", "clips": {
        "Root": {"items": [
          {"text": "Play", "width": 100, "height": 30, "size": 20},
          {"text": "Find the way out", "width": 100, "height": 30, "size": 20, "fit": "shrink"},
          {"text": "Take {item}", "width": 300, "height": 30, "size": 20}]}}})";
    std::ofstream(dir / "lang" / "xx.po")
        << "msgctxt \"Root.items[0]\"\nmsgid \"Play\"\nmsgstr \"Spielen jetzt sofort\"\n\n"
           "msgctxt \"Root.items[1]\"\nmsgid \"Find the way out\"\n"
           "msgstr \"Finde den Weg nach draußen sofort\"\n\n"
           "msgctxt \"Root.items[2]\"\nmsgid \"Take {item}\"\nmsgstr \"Nimm {thing}\"\n\n"
           "msgctxt \"Root.items[9]\"\nmsgid \"Quit\"\nmsgstr \"Schluss \\u2192\"\n";
    auto art = engine::Library::loadDirectory(dir);
    std::vector<std::string> problems;
    auto cat = game::loadCatalogue(dir, "xx", problems);
    ASSERT_NE(cat, nullptr);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("xx.po:15: unknown escape \\u"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("xx.po:10: entry \"Root.items[2]\": placeholders {thing}"),
              std::string::npos)
        << problems[1];

    const game::TextMetrics metrics{
        [](const std::string& line, int size) {
            return static_cast<double>(engine::codePoints(line).size()) * size / 2;
        },
        [](int size) { return size * 1.2; }, [](int size) { return size * 1.1; },
        [](char32_t c) { return c < 0x100; }};
    std::vector<std::string> more;
    auto lacking = engine::Catalogue::from(
        engine::parsePo("msgctxt \"Root.items[0]\"\nmsgid \"Play\"\nmsgstr \"Los →\"\n", "zz.po"),
        "zz", "zz.po", more);
    const auto found =
        game::checkTextFit(*art, {{"en", nullptr}, {"xx", cat}, {"zz", lacking}}, metrics);
    const std::vector<std::string> want = {
        "xx: \"Root.items[0]\" in Root: 3 lines stand 70 px tall in a field of 30 px",
        "xx: \"Root.items[1]\" in Root: drawn at 6 px to fit 100 px, under the smallest 12 px",
        "zz: \"Root.items[0]\" in the font: no glyph for U+2192 in \"Los →\"",
    };
    EXPECT_EQ(found, want);
    EXPECT_EQ(game::smallestReadable(14), 11);
    std::filesystem::remove_all(dir);
}

}  // namespace
