/*
 * Builds the addresses of the outside pages from the settings and limits how often one may open.
 * The page functions all end in pageAddress, which encodes the query but takes host and path as
 * they are.
 */
#include "game/services/links.hpp"

#include "game/state/numbers.hpp"

#include <cctype>

namespace game {

std::string urlEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Works byte by byte: '&' (0x26) becomes "%26", and a UTF-8 letter of two bytes
            // becomes two such groups.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string pageAddress(const std::string& host, const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& query) {
    std::string url = "https://" + host + path;
    // '?' goes before the first pair and '&' before each later one; an empty query adds neither.
    char sep = '?';
    for (const auto& [k, v] : query) {
        url += sep + urlEncode(k) + "=" + urlEncode(v);
        sep = '&';
    }
    return url;
}

std::string developerPage(const Settings& s) {
    return pageAddress(s.storeHost, "/store/apps/developer", {{"id", s.developer}, {"hl", "en"}});
}

std::string privacyPage(const Settings& s) {
    return pageAddress(s.siteHost, "/m/privacy-policy.html");
}

std::string detailsPage(const Settings& s, const std::string& game) {
    return pageAddress(s.storeHost, "/store/apps/details", {{"id", s.packagePrefix + game}});
}

std::string walkthroughPage(const Settings& s) {
    return pageAddress(s.videoHost, "/watch", {{"v", s.walkthroughVideo}});
}

std::string ratingPage(const Settings& s) {
    return detailsPage(s, s.game);
}

bool OutsidePace::pass(engine::TimeMs now) {
    // A refused try leaves last_ alone, so steady tapping does not lengthen the wait.
    if (last_ && now - *last_ < kOutsideOpenGap) return false;
    last_ = now;
    return true;
}

void PacedBrowser::open(const std::string& url) {
    // An address that comes too soon is dropped, not kept for later.
    if (pace_.pass(clock_.now())) browser_.open(url);
}

}  // namespace game
