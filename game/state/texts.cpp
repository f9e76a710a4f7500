/*
 * Looks a text up in the engine's catalogue and fills its placeholders in one pass from left to
 * right, so braces in what `with` returns are copied, not filled again.
 */
#include "game/state/texts.hpp"

namespace game {

std::string tr(const std::string& context, const std::string& english) {
    return engine::translated(context, english);
}

std::string fillIn(const std::string& text, const Filler& with, const std::string& asked) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string::npos ? open : text.find('}', open);
        // An opening brace that is never closed ends the scan: the rest is copied as it stands,
        // brace included.
        if (close == std::string::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, open - at);
        const std::string inside = text.substr(open + 1, close - open - 1);
        const std::size_t bar = inside.find('|');
        out +=
            with(inside.substr(0, bar), bar == std::string::npos ? asked : inside.substr(bar + 1));
        at = close + 1;
    }
    return out;
}

}  // namespace game
