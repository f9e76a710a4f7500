#include "frontend/store_file.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

namespace frontend {
namespace {

using nlohmann::json;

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

std::filesystem::path temporaryPath(const std::filesystem::path& path) {
    // One fixed name: the game runs once per user, and a temporary left by a crash is simply
    // overwritten by the next flush instead of piling up.
    return path.string() + ".tmp";
}

}  // namespace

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

FileStore::FileStore(std::filesystem::path folder) : FileStore(std::move(folder), kRecordName) {}

FileStore::FileStore(std::filesystem::path folder, const std::string& name)
    : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    path_ = folder_ / (name + ".json");
    load();
}

void FileStore::load() {
    values_.clear();
    // Without O_NONBLOCK, opening a FIFO left where the record should be waits for a writer
    // that never comes; opened this way it is seen for what it is and set aside below.
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) return;
        if (err != EISDIR) {
            // The file may be fine; leave it where it is and start empty.
            std::fprintf(
                stderr,
                "sixrooms: cannot read the save record %s (%s); starting with an empty record\n",
                path_.c_str(), errnoText(err).c_str());
            return;
        }
    }

    std::string problem;
    std::string text;
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            problem = errnoText(errno);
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
                    problem = errnoText(errno);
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
    } else {
        problem = "a folder stands in its place";
    }

    if (problem.empty()) problem = parseRecord(text, values_);
    if (problem.empty()) return;

    values_.clear();
    std::filesystem::path aside = path_.string() + ".corrupt";
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        std::fprintf(stderr,
                     "sixrooms: the save record %s could not be read (%s); it was set aside as %s "
                     "and the game starts with an empty record\n",
                     path_.c_str(), problem.c_str(), aside.c_str());
    } else {
        std::fprintf(stderr,
                     "sixrooms: the save record %s could not be read (%s) nor set aside (%s); the "
                     "game starts with an empty record\n",
                     path_.c_str(), problem.c_str(), errnoText(errno).c_str());
    }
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
        std::fprintf(
            stderr,
            "sixrooms: save record key \"%s\" not set: %s is not a number a file can hold\n",
            key.c_str(), value.toString().c_str());
        return;
    }
    values_.insert_or_assign(key, value);
}

bool FileStore::flush() {
    if (path_.empty()) {
        std::fprintf(stderr,
                     "sixrooms: the save record was not written: there is no folder for it\n");
        return false;
    }
    auto fail = [this](const std::string& what) {
        std::fprintf(
            stderr, "sixrooms: the save record %s was not written (%s); the previous one is kept\n",
            path_.c_str(), what.c_str());
        return false;
    };

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return fail("cannot create " + folder_.string() + ": " + ec.message());

    std::string text = recordText(values_);

    std::filesystem::path tmp = temporaryPath(path_);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create " + tmp.string() + ": " + errnoText(errno));
    bool written = writeAll(fd, text);
    int err = errno;
    if (written && ::fsync(fd) != 0) {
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
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return fail(errnoText(err));
    }
    std::string syncError;
    if (!syncFolder(folder_, syncError)) {
        // The new record has replaced the old one for every reader; only its survival of a
        // power cut is in doubt, and there is no old record left to keep.
        std::fprintf(
            stderr,
            "sixrooms: the save record %s was written but its folder could not be synced (%s)\n",
            path_.c_str(), syncError.c_str());
    }
    return true;
}

void FileStore::clear() {
    values_.clear();
    if (path_.empty()) return;
    ::unlink(temporaryPath(path_).c_str());
    if (::unlink(path_.c_str()) != 0) {
        if (errno != ENOENT)
            std::fprintf(stderr, "sixrooms: the save record %s could not be removed (%s)\n",
                         path_.c_str(), errnoText(errno).c_str());
        return;
    }
    std::string syncError;
    syncFolder(folder_, syncError);
}

std::size_t FileStore::size() const {
    if (path_.empty()) return 0;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::size_t>(st.st_size);
}

}  // namespace frontend
