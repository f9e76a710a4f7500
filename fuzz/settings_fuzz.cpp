// The two settings files, fed the same bytes. The art's settings.json is refused with a message
// naming the file, or read into values the game uses as they stand: identifiers of their own
// form, and hosts that every address built on them leads to (as the download library reads the
// address). The player's settings.json beside the save record reads or is set aside whole; the
// game's switches read as on unless they say plainly off, and writing one keeps every other
// key the file had.
#include "engine/fakes.hpp"
#include "frontend/store_file.hpp"
#include "fuzz/common.hpp"
#include "game/context/platform.hpp"
#include "game/context/sound.hpp"
#include "game/input/hotspots.hpp"
#include "game/services/links.hpp"
#include "game/services/settings.hpp"

#include <curl/curl.h>

#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Copies one component of a parsed address into a string of its own, because libcurl allocates the
// text and wants it back through curl_free. A component the address lacks, such as a port it does
// not state, makes the get fail and comes back empty; curl_free accepts the null pointer left in
// that case.
std::string urlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    std::string out;
    if (curl_url_get(url, part, &text, flags) == CURLUE_OK && text) out = text;
    curl_free(text);
    return out;
}

// The address leads to https://HOST/PATH with exactly these query values.
void leads(const std::string& address, const std::string& host, const std::string& path,
           const std::vector<std::pair<std::string, std::string>>& query) {
    CURLU* url = curl_url();
    // With no flags libcurl does not guess a missing scheme, so the address has to bring its own.
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        fuzz::broken("an address that is no address: " + address);
    std::string port = urlPart(url, CURLUPART_PORT);
    // libcurl splits a port off the host, so it is joined on again to compare with the setting as
    // written. A setting like "a@b" would be parsed as user a on host b: at becomes "b", differs
    // from the setting, and the check fails.
    std::string at = urlPart(url, CURLUPART_HOST) + (port.empty() ? "" : ":" + port);
    if (urlPart(url, CURLUPART_SCHEME) != "https" || at != host ||
        urlPart(url, CURLUPART_PATH) != path)
        fuzz::broken("the host \"" + host + "\" makes the address " + address + " lead to " + at);
    std::string expected, sep;
    // Builds the query in the order given, with values escaped and keys as they stand: {id, "a
    // b"}, {hl, "en"} becomes "id=a%20b&hl=en". The order matters, as the comparison is of whole
    // strings. An empty list expects no query, which urlPart also reports as an empty string.
    for (const auto& [k, v] : query) {
        char* encoded = curl_easy_escape(nullptr, v.data(), static_cast<int>(v.size()));
        expected += sep + k + "=" + encoded;
        curl_free(encoded);
        sep = "&";
    }
    if (urlPart(url, CURLUPART_QUERY) != expected)
        fuzz::broken("the address " + address + " does not carry the query " + expected);
    curl_url_cleanup(url);
}

void plainText(const std::string& what, const std::string& s) {
    if (s.empty()) fuzz::broken(what + " is empty");
    // Read as unsigned char so that UTF-8 bytes from 0x80 up pass; as signed values they would be
    // negative and fall below 0x20.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) fuzz::broken(what + " holds a control character");
}

// Loads the file as the art's settings and holds the result to the rules the game relies on. A
// SettingsError is a good outcome if its message starts with the file's path; any other exception
// leaves the target uncaught and ends the run.
void artSettings(const std::filesystem::path& file) {
    game::Settings s;
    try {
        s = game::loadSettings(file);
    } catch (const game::SettingsError& e) {
        if (std::string(e.what()).rfind(file.string() + ": ", 0) != 0)
            fuzz::broken(std::string("a message that does not name the file: ") + e.what());
        return;
    }
    auto form = [](const std::string& what, const std::string& value, const char* pattern) {
        // regex_match must cover the whole value, so the patterns need no anchors and extra text
        // at either end fails.
        if (!std::regex_match(value, std::regex(pattern)))
            fuzz::broken(what + " \"" + value + "\" is not of the form " + pattern);
    };
    form("bannerUnit", s.bannerUnit, "hsa-pub-[0-9]{16}/[0-9]{10}");
    form("fullScreenUnit", s.fullScreenUnit, "hsa-pub-[0-9]{16}/[0-9]{10}");
    form("appId", s.videoAppId, "hvn[0-9a-f]{18}");
    form("zoneId", s.videoZoneId, "vz[0-9a-f]{18}");
    form("walkthroughVideo", s.walkthroughVideo, "[A-Za-z0-9_-]{11}");
    for (int n : {s.rating.first, s.rating.second, s.rating.third})
        if (n < 0 || n > 1000000) fuzz::broken("a rating number " + std::to_string(n));
    const auto& r = s.rating;
    for (const auto& [what, text] :
         std::vector<std::pair<std::string, std::string>>{{"rating.storeId", r.storeId},
                                                          {"rating.title", r.title},
                                                          {"rating.message", r.message},
                                                          {"rating.rateButton", r.rateButton},
                                                          {"rating.laterButton", r.laterButton},
                                                          {"rating.neverButton", r.neverButton},
                                                          {"developer", s.developer},
                                                          {"packagePrefix", s.packagePrefix},
                                                          {"game", s.game}})
        plainText(what, text);
    for (std::size_t i = 0; i < s.siblings.size(); ++i)
        plainText("siblings[" + std::to_string(i) + "]", s.siblings[i]);
    // back() needs a non-empty string, which the plainText pass over packagePrefix above has
    // already made sure of.
    if (s.packagePrefix.back() != '.') fuzz::broken("a package prefix without its \".\"");

    leads(game::developerPage(s), s.storeHost, "/store/apps/developer",
          {{"id", s.developer}, {"hl", "en"}});
    leads(game::privacyPage(s), s.siteHost, "/m/privacy-policy.html", {});
    leads(game::walkthroughPage(s), s.videoHost, "/watch", {{"v", s.walkthroughVideo}});
    // The prefix ends in a dot, so joining is plain concatenation: "a.b." and "c" give the id
    // "a.b.c".
    leads(game::ratingPage(s), s.storeHost, "/store/apps/details",
          {{"id", s.packagePrefix + s.game}});
    for (const auto* list : {&s.banners, &s.fullScreen, &s.videos}) {
        for (const game::HouseAdvert& a : *list) {
            if (a.sibling < 1 || a.sibling > 4)
                fuzz::broken("a house advert for sibling " + std::to_string(a.sibling));
            plainText("a house advert's picture", a.picture);
            // A picture must by now be a full address or an absolute path. front() relies on the
            // plainText check just before it.
            if (a.picture.find("://") == std::string::npos && a.picture.front() != '/')
                fuzz::broken("a house advert's picture left relative: " + a.picture);
            // Siblings are numbered from 1, so 1 reads siblings[0] and 4 reads siblings[3]. The
            // range check has to come first: 0 would turn into a huge index in the cast.
            const std::string& sibling = s.siblings[static_cast<std::size_t>(a.sibling - 1)];
            leads(game::detailsPage(s, sibling), s.storeHost, "/store/apps/details",
                  {{"id", s.packagePrefix + sibling}});
        }
    }
}

// Opens the bytes as the player's settings store and compares it with what parseRecord makes of
// the same bytes. Expects settings.json to be in the folder already.
void playerSettings(const std::filesystem::path& folder, const std::string& bytes) {
    const std::filesystem::path file = folder / "settings.json";
    std::error_code ec;
    // The folder is shared by all inputs of the process, so copies left by an earlier one must go,
    // or the count of exactly one below would be wrong.
    for (const auto& copy : frontend::FileStore::setAsideCopies(file))
        std::filesystem::remove(copy, ec);
    frontend::FileStore::Values values;
    const bool readable = frontend::FileStore::parseRecord(bytes, values).empty();
    frontend::FileStore settings(folder, frontend::FileStore::kSettingsName,
                                 frontend::FileStore::kSettingsWhat);
    // Listed only after the store is constructed, since opening it is what moves an unreadable
    // file aside.
    const auto copies = frontend::FileStore::setAsideCopies(file);
    const std::filesystem::path aside = copies.empty() ? folder / "none" : copies.back();
    if (!readable) {
        if (std::filesystem::exists(file) || copies.size() != 1 || fuzz::read(aside) != bytes)
            fuzz::broken("a settings file that could not be read was not set aside whole");
        // Drops whatever the failed parse may have left: from here on the store is expected to
        // behave as an empty one.
        values.clear();
    }
    engine::FakeSound sound;
    game::setPlatform({.store = nullptr,
                       .network = nullptr,
                       .app = nullptr,
                       .browser = nullptr,
                       .sound = &sound,
                       .pictures = nullptr,
                       .decoder = nullptr,
                       .ads = nullptr,
                       .videoAds = nullptr,
                       .rating = nullptr,
                       .playerSettings = &settings,
                       .languages = {}});
    game::loadSoundSetting();
    auto muted = values.find(game::kMutedKey);
    // Only a boolean true mutes; a missing key, a number or a string leaves the sound on.
    bool mutedAsked = muted != values.end() && muted->second.isBool() && muted->second.asBool();
    if (sound.muted() != mutedAsked) fuzz::broken("the sound switch read wrong");
    auto hotspots = values.find("hotspots");
    bool hotspotsOff =
        hotspots != values.end() && hotspots->second.isBool() && !hotspots->second.asBool();
    // Enabled and off must be opposites, so equal values are the failure. Only a boolean false
    // turns hot spots off.
    if (game::hotspotsEnabled() == hotspotsOff) fuzz::broken("the hot spot switch read wrong");

    // The player turns the sound over: the file keeps everything else it held.
    game::setSoundMuted(!mutedAsked);
    values.insert_or_assign(game::kMutedKey, engine::Value(!mutedAsked));
    // Read back from disk rather than from the store, so the written file itself is compared.
    // After an unreadable input it must hold the mute key alone.
    frontend::FileStore::Values back;
    if (!frontend::FileStore::parseRecord(fuzz::read(file), back).empty() || back != values)
        fuzz::broken("writing the sound switch changed the player's other settings");
    if (!readable && fuzz::read(aside) != bytes) fuzz::broken("the file set aside was changed");
    // The platform holds pointers to the local sound and settings, which die on return, so it is
    // cleared first.
    game::setPlatform({});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        auto f = fuzz::scratch() / "settings";
        std::filesystem::create_directories(f);
        return f;
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write(folder / "settings.json", bytes.data(), bytes.size());
    // The art's reading comes first, because playerSettings may move the file aside and then
    // writes it anew.
    artSettings(folder / "settings.json");
    playerSettings(folder, bytes);
    return 0;
}
