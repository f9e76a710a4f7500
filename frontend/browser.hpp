#pragma once
// Opens web pages and mail addresses in the user's own programs.
#include "engine/platform.hpp"

#include <string>

namespace frontend {

class SystemBrowser : public engine::Browser {
public:
    // Hands http, https and mailto addresses to the system; anything else is refused with a
    // line on stderr, as the game has no reason to open local files or run programs.
    void open(const std::string& url) override;

    static bool opens(const std::string& url);
};

}  // namespace frontend
