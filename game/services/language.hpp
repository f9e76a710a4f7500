#pragma once
// The player's language: English (the art's own texts), or one of the catalogues beside the art
// (art/lang/CODE.po). Chosen at start from the player's settings (the pause screen's switch),
// else the first of the system's preferred languages that has a catalogue, else English; the
// switch goes round them and every text on screen shows in the new language at once.
#include "engine/catalogue.hpp"
#include "engine/library.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace game {

inline constexpr const char* kSourceLanguage = "en";
// Where the catalogues are, below the art's folder.
inline constexpr const char* kCatalogueFolder = "lang";

// "en" first, then the language of every catalogue in the art's folder, sorted.
std::vector<std::string> languagesOf(const std::filesystem::path& artDir);
// The best of `available` for a list of preferred languages ("de-AT", "fr_CA"): the first
// whose language (the part before '-' or '_') has one; "en" when none has.
std::string bestLanguage(const std::vector<std::string>& preferred,
                         const std::vector<std::string>& available);

// Reads the catalogue of `language` from the art's folder; problems (a bad entry, a file that
// is not there) are appended, each naming the file and line. English, or a language without a
// file, gives null.
std::shared_ptr<engine::Catalogue> loadCatalogue(const std::filesystem::path& artDir,
                                                 const std::string& language,
                                                 std::vector<std::string>& problems);

// A run's own choice (`--language de`), before the player's settings and the system's.
void setLanguageOption(std::string language);

// At start: the run's choice, the player's saved one, the system's (Platform::languages).
void chooseLanguage(const engine::Library& art);
// The language in use ("en", "de").
std::string currentLanguage();
// Puts `language` in use, re-shows every text on screen, and (`save`) keeps the choice in the
// player's settings. An unknown language is refused with a message, and false.
bool useLanguage(const engine::Library& art, const std::string& language, bool save);

}  // namespace game
