/*
 * Finds the catalogues beside the art, picks one and puts it in use. The choice and the language
 * in use are kept in two variables of this file. Both chooseLanguage at start and useLanguage
 * later go through putInUse, which swaps the catalogue and refuses a language that has none. Only
 * useLanguage then redraws the texts on show and can save the choice, and the redraw has to follow
 * the swap.
 */
#include "game/services/language.hpp"

#include "engine/behaviour.hpp"
#include "engine/stage.hpp"
#include "game/context/caption.hpp"
#include "game/context/context.hpp"
#include "game/context/platform.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace game {

namespace {

constexpr const char* kLanguageKey = "language";

// Empty means that the run made no choice of its own.
std::string option;
std::string inUse = kSourceLanguage;

// Cuts a system tag down to its language: "de_AT.UTF-8" is cut at '_' and gives "de", "FR-ca"
// gives "fr". A tag without a separator is kept whole, in lower case.
std::string baseOf(std::string tag) {
    tag = tag.substr(0, tag.find_first_of("-_.@"));
    std::transform(tag.begin(), tag.end(), tag.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tag;
}

void tell(const std::vector<std::string>& problems) {
    for (const std::string& p : problems) std::fprintf(stderr, "sixrooms: %s\n", p.c_str());
}

// Every text field under `o` drawn again in the new language.
void retranslate(engine::DisplayObject& o) {
    if (o.kind() == engine::DisplayObject::Kind::Text)
        static_cast<engine::TextField&>(o).retranslate();
    // Goes down through nested clips, hidden ones included, so a text that is shown later is
    // already in the new language.
    if (engine::Clip* c = o.asClip())
        for (const auto& child : c->children()) retranslate(*child);
}

// Does nothing while there is no main clip. Composed texts are handled apart from the plain
// fields, since they are built by code: the caption is composed again, the pause hint is emptied.
void reshow() {
    const engine::Behaviour* main = context().main;
    if (!main) return;
    retranslate(main->stage().root());
    recomposeCaption();
    // The hint on show was composed in the old language: the next press composes it anew.
    if (engine::Clip* overlay = context().hud("pauseBg"))
        if (engine::TextField* hint = overlay->text("hint_txt")) hint->setText("");
}

}  // namespace

std::vector<std::string> languagesOf(const std::filesystem::path& artDir) {
    std::vector<std::string> out;
    // With the error code a missing or unreadable folder throws nothing: the loop ends and the
    // list holds just "en".
    std::error_code ec;
    for (std::filesystem::directory_iterator it(artDir / kCatalogueFolder, ec), end;
         !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".po" && it->is_regular_file(ec))
            out.push_back(it->path().stem().string());
    std::sort(out.begin(), out.end());
    // An en.po in the folder would otherwise list "en" twice, and sorting alone would put "de"
    // before it. Removing it and inserting it in front keeps exactly one, at the start.
    out.erase(std::remove(out.begin(), out.end(), kSourceLanguage), out.end());
    out.insert(out.begin(), kSourceLanguage);
    return out;
}

std::string bestLanguage(const std::vector<std::string>& preferred,
                         const std::vector<std::string>& available) {
    // The player's order decides, not the order of `available`: for "fr_CA", "de-AT" with only
    // "en" and "de" there, "fr" fails and "de" is returned.
    for (const std::string& p : preferred) {
        const std::string base = baseOf(p);
        if (std::find(available.begin(), available.end(), base) != available.end()) return base;
    }
    return kSourceLanguage;
}

std::shared_ptr<engine::Catalogue> loadCatalogue(const std::filesystem::path& artDir,
                                                 const std::string& language,
                                                 std::vector<std::string>& problems) {
    if (language == kSourceLanguage) return nullptr;
    const std::filesystem::path file = artDir / kCatalogueFolder / (language + ".po");
    engine::PoFile po = engine::readPoFile(file.string());
    problems.insert(problems.end(), po.problems.begin(), po.problems.end());
    // A catalogue without entries counts as none: the caller gets null, with the reasons already
    // in `problems`.
    if (po.entries.empty()) return nullptr;
    return engine::Catalogue::from(po, language, file.string(), problems);
}

void setLanguageOption(std::string language) {
    option = std::move(language);
}

std::string currentLanguage() {
    return inUse;
}

namespace {

// The check comes before anything changes, so a refused language leaves the old catalogue and
// `inUse` as they were. Problems found while loading are printed but do not refuse the language.
bool putInUse(const engine::Library& art, const std::string& language) {
    const auto available = languagesOf(art.directory());
    if (std::find(available.begin(), available.end(), language) == available.end()) {
        std::fprintf(stderr, "sixrooms: no catalogue for the language \"%s\" (%s/%s has none)\n",
                     language.c_str(), art.directory().string().c_str(), kCatalogueFolder);
        return false;
    }
    std::vector<std::string> problems;
    engine::setCatalogue(loadCatalogue(art.directory(), language, problems));
    tell(problems);
    inUse = language;
    return true;
}

}  // namespace

// A refused language returns before the settings are touched, so a code without a catalogue is
// never saved here. Without player settings the switch still works, for this run.
bool useLanguage(const engine::Library& art, const std::string& language, bool save) {
    if (!putInUse(art, language)) return false;
    if (save)
        if (auto* settings = platform().playerSettings) {
            settings->set(kLanguageKey, engine::Value(language));
            settings->flush();
        }
    reshow();
    return true;
}

void chooseLanguage(const engine::Library& art) {
    const auto available = languagesOf(art.directory());
    std::string chosen;
    // A run's choice is not checked here: if it has no catalogue, putInUse reports it and the game
    // starts in English, not in the saved or the system's language.
    if (!option.empty()) {
        chosen = option;
    } else if (auto* settings = platform().playerSettings) {
        auto v = settings->read(kLanguageKey);
        if (v && v->isText()) {
            chosen = v->asText();
            // A saved language can lose its catalogue between runs. Clearing it lets the system's
            // preferences decide below.
            if (std::find(available.begin(), available.end(), chosen) == available.end()) {
                std::fprintf(stderr,
                             "sixrooms: the settings' language \"%s\" has no catalogue; the "
                             "system's choice is used\n",
                             chosen.c_str());
                chosen.clear();
            }
        }
    }
    if (chosen.empty()) chosen = bestLanguage(platform().languages, available);
    // At start nothing is on show yet: every text is looked up as it first shows.
    if (!putInUse(art, chosen)) putInUse(art, kSourceLanguage);
}

}  // namespace game
