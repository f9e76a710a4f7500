#include "frontend/browser.hpp"

#include <SDL.h>

#include <cctype>
#include <cstdio>

namespace frontend {
namespace {

bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool SystemBrowser::opens(const std::string& url) {
    // Control characters and spaces never belong in an address; refusing them keeps a pasted
    // line break or a second argument from reaching the opener.
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    for (const char* prefix : {"http://", "https://", "mailto:"})
        if (startsWithNoCase(url, prefix) && url.size() > std::char_traits<char>::length(prefix))
            return true;
    return false;
}

void SystemBrowser::open(const std::string& url) {
    if (!opens(url)) {
        std::fprintf(
            stderr,
            "sixrooms: not opening \"%s\": only http, https and mailto addresses are opened\n",
            url.c_str());
        return;
    }
    // SDL hands the address to the desktop's opener as one argument, with no shell in between.
    if (SDL_OpenURL(url.c_str()) != 0)
        std::fprintf(stderr, "sixrooms: could not open %s (%s)\n", url.c_str(), SDL_GetError());
}

}  // namespace frontend
