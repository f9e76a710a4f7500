/*
 * Turns the settings' JSON text into a checked Settings and keeps it for the game. loadSettings
 * reads the file and hands the text to parseSettings, which takes every value through a Reader.
 * The first missing or malformed value throws a SettingsError naming the file and the key, so a
 * caller gets a complete Settings or none. setSettings puts the result in the context, where
 * settings() reads it.
 */
#include "game/services/settings.hpp"

#include "game/context/context.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

namespace game {
namespace {

using nlohmann::json;

// Holds the file name by reference, so it must not outlive that string.
struct Reader {
    const std::string& file;

    // Builds messages such as "FILE: rating.numbers[1]: must be a whole number from 0 to 1000000".
    [[noreturn]] void fail(const std::string& key, const std::string& what) const {
        throw SettingsError(file + ": " + key + ": " + what);
    }

    // The result points into `o` and lives only as long as the parsed document. A parent that is
    // not an object reports its member as missing. A member that is null counts as present and is
    // left for the type check to refuse.
    const json& member(const json& o, const std::string& parent, const char* key) const {
        std::string at = parent.empty() ? key : parent + "." + key;
        if (!o.is_object() || !o.contains(key)) fail(at, "missing");
        return o[key];
    }

    std::string text(const json& o, const std::string& parent, const char* key,
                     const std::function<bool(const std::string&)>& valid = {},
                     const char* form = nullptr) const {
        return textAt(member(o, parent, key), parent.empty() ? key : parent + "." + key, valid,
                      form);
    }

    // The checks run in this order on purpose: `valid` sees only text that is not empty and has no
    // control characters. Whoever passes `valid` must pass `form` too, because it is built into
    // the message.
    std::string textAt(const json& v, const std::string& at,
                       const std::function<bool(const std::string&)>& valid = {},
                       const char* form = nullptr) const {
        if (!v.is_string()) fail(at, "must be a text");
        std::string s = v.get<std::string>();
        if (s.empty()) fail(at, "must not be empty");
        // Bytes above 0x7f pass, so UTF-8 text is accepted; read as signed char they would count
        // as below 0x20 and be refused.
        for (unsigned char c : s)
            if (c < 0x20 || c == 0x7f) fail(at, "must not hold control characters");
        if (valid && !valid(s)) fail(at, std::string("must be ") + form);
        return s;
    }

    int number(const json& v, const std::string& at) const {
        // 3.0 is refused, as JSON reads it as a floating-point number. An unsigned value too big
        // for long long turns negative in the conversion and fails the lower bound.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000)
            fail(at, "must be a whole number from 0 to 1000000");
        return v.get<int>();
    }

    // An empty list is accepted and gives no adverts, but the key itself must be there.
    std::vector<HouseAdvert> adverts(const json& o, const char* key,
                                     const std::filesystem::path& dir) const {
        std::string at = std::string("houseAdverts.") + key;
        const json& list = member(o, "houseAdverts", key);
        if (!list.is_array()) fail(at, "must be a list");
        std::vector<HouseAdvert> out;
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string place = at + "[" + std::to_string(i) + "]";
            HouseAdvert a;
            a.picture = text(list[i], place, "picture");
            // A picture with "://" or an absolute path is kept as written. Others count from
            // `dir`: with "conf" as `dir`, "../pics/a.png" becomes "pics/a.png".
            if (a.picture.find("://") == std::string::npos &&
                std::filesystem::path(a.picture).is_relative())
                a.picture = (dir / a.picture).lexically_normal().string();
            a.sibling = number(member(list[i], place, "sibling"), place + ".sibling");
            if (a.sibling < 1 || a.sibling > 4) fail(place + ".sibling", "must be 1 to 4");
            out.push_back(a);
        }
        return out;
    }
};

bool digits(const std::string& s, std::size_t from, std::size_t n) {
    // Checked first so that the loop never reads past the end of the text.
    if (s.size() < from + n) return false;
    for (std::size_t i = from; i < from + n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// isxdigit also takes 'A' to 'F', hence the second test. An empty rest would pass, so callers fix
// the length first.
bool lowerHex(const std::string& s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i])) ||
            std::isupper(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

// The ad network's units: its publisher prefix, 16 digits of publisher, "/", 10 digits of unit.
bool adUnit(const std::string& s) {
    const std::string prefix = "hsa-pub-";
    // 27 is 16 digits, the slash and 10 digits; with the 8 characters of the prefix the whole is
    // 35 long. Testing the size first keeps the index of the slash in range.
    return s.size() == prefix.size() + 27 && s.rfind(prefix, 0) == 0 &&
           digits(s, prefix.size(), 16) && s[prefix.size() + 16] == '/' &&
           digits(s, prefix.size() + 17, 10);
}

bool videoApp(const std::string& s) {
    // 3 characters of prefix and 18 digits make 21.
    return s.size() == 21 && s.rfind("hvn", 0) == 0 && lowerHex(s, 3);
}
bool videoZone(const std::string& s) {
    return s.size() == 20 && s.rfind("vz", 0) == 0 && lowerHex(s, 2);
}

// A host name, with an optional port: letters, digits, '.' and '-', then perhaps ':' and a port
// number; nothing that could end the host part of an address, or leave none.
bool host(const std::string& s) {
    std::size_t colon = s.find(':');
    // Without a colon find gives npos, and substr then takes the whole text as the name.
    std::string name = s.substr(0, colon);
    if (name.empty() || name.front() == '.' || name.front() == '-') return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    if (colon == std::string::npos) return true;
    // At most five digits reach stoi, so it cannot overflow: "a:65536" passes the digit test and
    // fails the range, "a:" fails for having no digit. A second colon fails as a non-digit.
    std::size_t digitsAfter = s.size() - colon - 1;
    return digitsAfter >= 1 && digitsAfter <= 5 && digits(s, colon + 1, digitsAfter) &&
           std::stoi(s.substr(colon + 1)) >= 1 && std::stoi(s.substr(colon + 1)) <= 65535;
}

bool videoId(const std::string& s) {
    if (s.size() != 11) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

}  // namespace

// `fileName` serves only the messages; `dir` is the folder that relative advert pictures count
// from.
Settings parseSettings(const std::string& textIn, const std::string& fileName,
                       const std::filesystem::path& dir) {
    Reader r{fileName};
    json j;
    // parse_error derives from json::exception, so it has to be caught first to get its own
    // message.
    try {
        j = json::parse(textIn);
    } catch (const json::parse_error& e) {
        throw SettingsError(fileName + ": not valid JSON (" + e.what() + ")");
    } catch (const json::exception& e) {
        // Well formed, but holding a number no double holds (1e400).
        throw SettingsError(fileName + ": cannot be read (" + e.what() + ")");
    }
    if (!j.is_object()) throw SettingsError(fileName + ": must hold one JSON object");
    Settings s;
    const json& ad = r.member(j, "", "adNetwork");
    const char* unitForm = "a unit of the form hsa-pub-<16 digits>/<10 digits>";
    s.bannerUnit = r.text(ad, "adNetwork", "bannerUnit", adUnit, unitForm);
    s.fullScreenUnit = r.text(ad, "adNetwork", "fullScreenUnit", adUnit, unitForm);
    const json& video = r.member(j, "", "videoAdNetwork");
    s.videoAppId = r.text(video, "videoAdNetwork", "appId", videoApp,
                          "\"hvn\" and 18 lowercase hexadecimal digits");
    s.videoZoneId = r.text(video, "videoAdNetwork", "zoneId", videoZone,
                           "\"vz\" and 18 lowercase hexadecimal digits");
    const json& rating = r.member(j, "", "rating");
    s.rating.storeId = r.text(rating, "rating", "storeId");
    s.rating.title = r.text(rating, "rating", "title");
    s.rating.message = r.text(rating, "rating", "message");
    s.rating.rateButton = r.text(rating, "rating", "rateButton");
    s.rating.laterButton = r.text(rating, "rating", "laterButton");
    s.rating.neverButton = r.text(rating, "rating", "neverButton");
    const json& numbers = r.member(rating, "rating", "numbers");
    // The size is tested before indexing, because reading past the end of a const JSON array is
    // undefined.
    if (!numbers.is_array() || numbers.size() != 3)
        r.fail("rating.numbers", "must be a list of three whole numbers");
    s.rating.first = r.number(numbers[0], "rating.numbers[0]");
    s.rating.second = r.number(numbers[1], "rating.numbers[1]");
    s.rating.third = r.number(numbers[2], "rating.numbers[2]");
    const json& hosts = r.member(j, "", "hosts");
    const char* hostForm =
        "a host name (letters, digits, '.', '-', an optional :port from 1 to 65535)";
    s.storeHost = r.text(hosts, "hosts", "store", host, hostForm);
    s.siteHost = r.text(hosts, "hosts", "site", host, hostForm);
    s.videoHost = r.text(hosts, "hosts", "video", host, hostForm);
    s.developer = r.text(j, "", "developer");
    // back() needs a text that is not empty, which textAt has made sure of. The final dot matters
    // because detailsPage joins prefix and game directly: "a.b." and "c" give "a.b.c".
    s.packagePrefix = r.text(
        j, "", "packagePrefix", [](const std::string& p) { return p.back() == '.'; },
        "a package prefix ending in \".\"");
    s.game = r.text(j, "", "game");
    const json& sib = r.member(j, "", "siblings");
    if (!sib.is_array() || sib.size() != 4) r.fail("siblings", "must be a list of four texts");
    for (std::size_t i = 0; i < 4; ++i)
        s.siblings[i] = r.textAt(sib[i], "siblings[" + std::to_string(i) + "]");
    s.walkthroughVideo =
        r.text(j, "", "walkthroughVideo", videoId, "11 letters, digits, '-' or '_'");
    const json& house = r.member(j, "", "houseAdverts");
    s.banners = r.adverts(house, "banners", dir);
    s.fullScreen = r.adverts(house, "fullScreen", dir);
    s.videos = r.adverts(house, "videos", dir);
    return s;
}

Settings loadSettings(const std::filesystem::path& file) {
    // Binary mode hands the parser the bytes as they are on disk. An empty file opens well and is
    // then refused as invalid JSON.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SettingsError(file.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return parseSettings(ss.str(), file.string(), file.parent_path());
}

// Before setSettings has run this gives a default Settings, not an error. Do not keep the
// reference across a setSettings call: the object behind it may be freed then.
const Settings& settings() {
    static const Settings none;
    const auto& kept = context().settings;
    return kept ? *kept : none;
}

// Replaces the whole object rather than changing it in place, so a holder of the old pointer keeps
// a consistent set.
void setSettings(Settings s) {
    context().settings = std::make_shared<const Settings>(std::move(s));
}

}  // namespace game
