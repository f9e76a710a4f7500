#pragma once
// How the game's own texts are put in the player's language: each is looked up by where it
// stands (its context) and its English in the current catalogue, and a text with placeholders
// ("Take {item}") is filled from translated parts. A translation may ask a name in a
// grammatical case ("Nimm {item|accusative}"): the name tables offer every name once per case,
// the English the same in each.
#include "engine/catalogue.hpp"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace game {

// The cases a translation may ask a name in, besides the name as it stands alone (which
// "{room|nominative}" asks too).
inline constexpr std::array<const char*, 2> kNameCases = {"accusative", "dative"};

// `english` in the current language (the English where the catalogue has nothing for it).
std::string tr(const std::string& context, const std::string& english);

// What a placeholder is filled with: its name and the case asked of it (empty: as it stands).
using Filler = std::function<std::string(const std::string& name, const std::string& grammar)>;
// `text` with each "{name}" and "{name|case}" filled by `with`; a placeholder that names no
// case takes `asked`, the case the whole text is wanted in.
std::string fillIn(const std::string& text, const Filler& with, const std::string& asked = {});

}  // namespace game
