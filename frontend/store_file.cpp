#include "frontend/store_file.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>
#include <utility>

namespace frontend {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kLeftAlone = "; the game leaves it as it is and plays without saving";

// Far above any real save record; a bigger file is not one of ours.
constexpr off_t kMaxRecordBytes = 16 * 1024 * 1024;

std::string errnoText(int err) {
    return std::strerror(err);
}

bool finite(const engine::Value& v) {
    if (v.isNumber()) return std::isfinite(v.asNumber());
    if (v.isList()) {
        for (double d : v.asList())
            if (!std::isfinite(d)) return false;
    }
    return true;
}

json numberToJson(double d) {
    // Whole numbers are written without a fraction, as a person would read the file.
    if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return json(static_cast<std::int64_t>(d));
    return json(d);
}

json toJson(const engine::Value& v) {
    if (v.isBool()) return json(v.asBool());
    if (v.isNumber()) return numberToJson(v.asNumber());
    if (v.isText()) return json(v.asText());
    json list = json::array();
    for (double d : v.asList()) list.push_back(numberToJson(d));
    return list;
}

// The value of one member as we store it, or nothing when the file holds a kind we never write.
std::optional<engine::Value> fromJson(const json& j) {
    if (j.is_boolean()) return engine::Value(j.get<bool>());
    if (j.is_number()) {
        double d = j.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return engine::Value(d);
    }
    if (j.is_string()) return engine::Value(j.get<std::string>());
    if (j.is_array()) {
        engine::Value::List list;
        for (const json& e : j) {
            if (!e.is_number()) return std::nullopt;
            double d = e.get<double>();
            if (!std::isfinite(d)) return std::nullopt;
            list.push_back(d);
        }
        return engine::Value(std::move(list));
    }
    return std::nullopt;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a rename or removal in the folder durable. Some file systems cannot sync a folder
// (EINVAL); there the entry is as durable as the file system allows.
bool syncFolder(const std::filesystem::path& folder, std::string& error) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errnoText(errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    if (!ok) error = errnoText(errno);
    ::close(fd);
    return ok;
}

fs::path temporaryPath(const fs::path& path) {
    // One fixed name: the game runs once per user, so a temporary found when the store opens
    // the folder is one a killed flush left, and it never holds the record (the rename does).
    return path.string() + ".tmp";
}

// The file that `path` names once its links are followed (`path` itself when it is no link,
// and what a dangling link names, for a flush to create); false with the error when the links
// cannot be followed.
bool followLinks(const fs::path& path, fs::path& target, int& err) {
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            err = errno;
            if (err != ENOENT) return false;
            target = p;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = p;
            return true;
        }
        std::error_code ec;
        fs::path next = fs::read_symlink(p, ec);
        if (ec) {
            err = ec.value();
            return false;
        }
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    err = ELOOP;
    return false;
}

// The record as a message names it: a link with the file it leads to.
std::string recordName(const fs::path& path, const fs::path& target) {
    if (target.empty() || target == path) return path.string();
    return path.string() + " (a link to " + target.string() + ")";
}

// Why the record `st` describes must not be replaced, empty when it may be. Root may write
// anything, so a record with no write bit at all counts as read-only whoever plays.
std::string readOnlyReason(const fs::path& file, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return "it is read-only";
    if (::access(file.c_str(), W_OK) != 0) {
        if (errno == EROFS) return "it is on a read-only file system";
        if (errno == EACCES) return "this user may not write it";
    }
    return {};
}

// A file standing where the folder, or one above it, should be; empty when there is none.
std::string folderProblem(const fs::path& folder) {
    for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) ? std::string() : p.string() + " is a file, not a folder";
        if (p == p.parent_path()) break;
    }
    return {};
}

// Reads the whole of `file`. Returns the error that kept it from being read (ENOENT when there
// is nothing there); 0 when read, or when what is there is no record, which `problem` then says.
int readWhole(const fs::path& file, std::string& text, std::string& problem, struct stat& st) {
    // Without O_NONBLOCK, opening a FIFO left where the record should be waits for a writer
    // that never comes; opened this way it is seen for what it is and set aside.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != EISDIR) return errno;
        problem = "a folder stands in its place";
        return 0;
    }
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (st.st_size > kMaxRecordBytes) {
        problem = "larger than " + std::to_string(kMaxRecordBytes) + " bytes";
    } else {
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                err = errno;
                break;
            }
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > static_cast<std::size_t>(kMaxRecordBytes)) {
                problem = "larger than " + std::to_string(kMaxRecordBytes) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    return err;
}

// --- Copies of unreadable records ---------------------------------------------------------------

constexpr std::string_view kStamped = "-########-######";  // # a digit
constexpr std::string_view kSecondOne = "-##";             // the 2nd, 3rd, ... in one second

bool matches(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == '#' ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i])
            return false;
    }
    return true;
}

bool isCopyName(std::string_view name, std::string_view base) {
    if (!name.starts_with(base)) return false;
    std::string_view rest = name.substr(base.size());
    if (rest.empty()) return true;  // the single name older builds used
    return matches(rest.substr(0, kStamped.size()), kStamped) &&
           (rest.size() == kStamped.size() || matches(rest.substr(kStamped.size()), kSecondOne));
}

std::string stampOf(std::time_t t) {
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

// A name for the next copy that sorts after every copy there is, so that dropping the first
// ones by name drops the oldest, even when the clock has been set back.
std::string nextCopyName(const std::vector<fs::path>& copies, const std::string& base,
                         std::time_t now) {
    std::string name = base + "-" + stampOf(now);
    if (copies.empty()) return name;
    const std::string newest = copies.back().filename().string();
    if (name > newest) return name;
    // `newest` is a stamped copy: the unstamped one sorts before any name made above.
    const std::string stamp = newest.substr(base.size() + 1, kStamped.size() - 1);
    int next = newest.size() == base.size() + kStamped.size()
                   ? 2
                   : std::stoi(newest.substr(base.size() + kStamped.size() + 1)) + 1;
    if (next <= 99) return base + "-" + stamp + (next < 10 ? "-0" : "-") + std::to_string(next);
    // A hundred in one second: go on to the next second, so that the names still sort.
    std::tm tm{};
    std::sscanf(stamp.c_str(), "%4d%2d%2d-%2d%2d%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                &tm.tm_hour, &tm.tm_min, &tm.tm_sec);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return base + "-" + stampOf(::timegm(&tm) + 1);
}

}  // namespace

std::vector<fs::path> FileStore::setAsideCopies(const fs::path& record) {
    const std::string base = record.filename().string() + ".corrupt";
    std::vector<fs::path> copies;
    std::error_code ec;
    for (fs::directory_iterator it(record.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (isCopyName(it->path().filename().string(), base)) copies.push_back(it->path());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

FileStore::FileStore() {
    char* pref = SDL_GetPrefPath("sixrooms", "sixrooms");
    if (!pref) {
        std::fprintf(stderr,
                     "sixrooms: no folder for the save record (%s); progress will not be kept\n",
                     SDL_GetError());
        return;
    }
    folder_ = pref;
    SDL_free(pref);
    path_ = folder_ / (std::string(kRecordName) + ".json");
    load();
}

FileStore::FileStore(std::filesystem::path folder)
    : FileStore(std::move(folder), kRecordName, "the save record") {}

FileStore::FileStore(std::filesystem::path folder, const std::string& name, std::string what)
    : folder_(std::move(folder)), what_(std::move(what)) {
    if (folder_.empty()) return;
    path_ = folder_ / (name + ".json");
    load();
}

void FileStore::stopSaving(const std::string& why) {
    saves_ = false;
    std::fprintf(stderr, "sixrooms: %s\n", why.c_str());
}

void FileStore::load() {
    values_.clear();
    saves_ = true;
    if (std::string problem = folderProblem(folder_); !problem.empty())
        return stopSaving(what_ + " " + path_.string() + " cannot be kept: " + problem +
                          "; the game plays without saving");
    fs::path target = path_;
    int err = 0;
    struct stat st {};
    std::string text;
    std::string problem;
    if (followLinks(path_, target, err)) {
        ::unlink(temporaryPath(target).c_str());
        err = readWhole(target, text, problem, st);
    }
    if (err == ENOENT) return;
    // The file may well be a good record the game may read later: leave it alone.
    if (err != 0) {
        return stopSaving("cannot read " + what_ + " " + recordName(path_, target) + ": " +
                          errnoText(err) + kLeftAlone);
    }
    if (problem.empty()) problem = parseRecord(text, values_);
    if (!problem.empty()) {
        values_.clear();
        return setAside(problem);
    }
    if (std::string why = readOnlyReason(target, st); !why.empty()) {
        stopSaving(what_ + " " + recordName(path_, target) + " is left as it is: " + why +
                   "; the game continues from it and plays without saving");
    }
}

void FileStore::setAside(const std::string& problem) {
    const std::string base = path_.filename().string() + ".corrupt";
    const fs::path aside = folder_ / nextCopyName(setAsideCopies(path_), base, std::time(nullptr));
    // Moved as the link when it is one: what a link names may be anything, a folder of the
    // player's among them.
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        return stopSaving(what_ + " " + path_.string() + " could not be read (" + problem +
                          ") nor set aside (" + errnoText(errno) + ")" + kLeftAlone);
    }
    // The copy just made sorts last, so it is never one of those dropped. A folder that stood
    // in the record's place is not the game's to remove, and stays.
    const std::vector<fs::path> copies = setAsideCopies(path_);
    int dropped = 0;
    for (std::size_t i = 0; i + kCopiesKept < copies.size(); ++i)
        dropped += ::unlink(copies[i].c_str()) == 0 ? 1 : 0;
    std::string droppedText;
    if (dropped > 0)
        droppedText = " (" + std::to_string(dropped) + " older cop" + (dropped == 1 ? "y" : "ies") +
                      " removed, to keep the last " + std::to_string(kCopiesKept) + ")";
    std::fprintf(stderr,
                 "sixrooms: %s %s could not be read (%s); it was set aside as %s%s "
                 "and the game starts without it\n",
                 what_.c_str(), path_.c_str(), problem.c_str(), aside.c_str(), droppedText.c_str());
}

std::string FileStore::parseRecord(const std::string& text, Values& out) {
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return "not JSON";
    if (!doc.is_object()) return "not a JSON object";
    Values values;
    for (const auto& [key, member] : doc.items()) {
        std::optional<engine::Value> v = fromJson(member);
        if (!v) return "the value of \"" + key + "\" is of a kind a save record never holds";
        values.emplace(key, std::move(*v));
    }
    out = std::move(values);
    return {};
}

std::string FileStore::recordText(const Values& values) {
    json doc = json::object();
    for (const auto& [key, value] : values) doc[key] = toJson(value);
    // Text from outside may not be valid UTF-8; write a replacement character rather than fail.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<engine::Value> FileStore::read(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void FileStore::set(const std::string& key, const engine::Value& value) {
    if (value.isNone()) {
        values_.erase(key);
        return;
    }
    if (!finite(value)) {
        std::fprintf(stderr,
                     "sixrooms: key \"%s\" of %s not set: %s is not a number a file can hold\n",
                     key.c_str(), what_.c_str(), value.toString().c_str());
        return;
    }
    values_.insert_or_assign(key, value);
}

bool FileStore::flush() {
    // Why not was said once, when the store opened the folder.
    if (path_.empty() || !saves_) return false;
    struct stat st {};
    const bool existed = ::stat(path_.c_str(), &st) == 0;
    fs::path target = path_;
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "sixrooms: %s %s was not written (%s)%s\n", what_.c_str(),
                     recordName(path_, target).c_str(), what.c_str(),
                     existed ? "; the previous one is kept" : "");
        return false;
    };

    if (std::string problem = folderProblem(folder_); !problem.empty()) return fail(problem);
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return fail("cannot create the folder " + folder_.string() + ": " + ec.message());
    int err = 0;
    if (!followLinks(path_, target, err)) return fail(errnoText(err));
    mode_t mode = 0600;
    if (existed) {
        if (std::string why = readOnlyReason(target, st); !why.empty()) return fail(why);
        mode = st.st_mode & 0777;
    }

    std::string text = recordText(values_);

    fs::path tmp = temporaryPath(target);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create " + tmp.string() + ": " + errnoText(errno));
    // Set outright: the umask must not narrow a mode the player gave the record.
    bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, text);
    err = errno;
    if (written && synced_ && ::fsync(fd) != 0) {
        written = false;
        err = errno;
    }
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(tmp.c_str());
        return fail(errnoText(err));
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return fail(errnoText(err));
    }
    std::string syncError;
    if (synced_ && !syncFolder(target.parent_path(), syncError)) {
        // The new record has replaced the old one for every reader; only its survival of a
        // power cut is in doubt, and there is no old record left to keep.
        std::fprintf(stderr,
                     "sixrooms: %s %s was written but its folder could not be synced (%s)\n",
                     what_.c_str(), recordName(path_, target).c_str(), syncError.c_str());
    }
    return true;
}

void FileStore::clear() {
    values_.clear();
    if (path_.empty() || !saves_) return;
    fs::path target;
    int err = 0;
    if (!followLinks(path_, target, err)) {
        std::fprintf(stderr, "sixrooms: %s %s could not be removed (%s)\n", what_.c_str(),
                     path_.c_str(), errnoText(err).c_str());
        return;
    }
    ::unlink(temporaryPath(target).c_str());
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return;
    std::string why = readOnlyReason(target, st);
    if (why.empty() && ::unlink(target.c_str()) != 0) why = errnoText(errno);
    if (!why.empty()) {
        std::fprintf(stderr, "sixrooms: %s %s was not removed (%s)\n", what_.c_str(),
                     recordName(path_, target).c_str(), why.c_str());
        return;
    }
    std::string syncError;
    if (synced_) syncFolder(target.parent_path(), syncError);
}

std::size_t FileStore::size() const {
    if (path_.empty()) return 0;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::size_t>(st.st_size);
}

}  // namespace frontend
