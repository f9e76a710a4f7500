/*
 * Turns a picture address into bytes and a bitmap. loadAddress picks the source from the scheme,
 * through readFile or download, and decodes what arrives; failures travel as a LoadedPicture with
 * a message, not as exceptions. CurlPictureLoader queues jobs under `mutex_` for its one worker,
 * which runs loadAddress unlocked and posts the result to the main queue. FilePictureLoader runs
 * the same function on the calling thread and delivers through the scheduler. The atomic stop flag
 * reaches down into the transfer, so that destroying the loader can interrupt it.
 */
#include "frontend/picture_loader.hpp"

#include "frontend/dynamic_library.hpp"
#include "frontend/picture_decoder.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace frontend {
namespace {

using engine::LoadedPicture;

LoadedPicture failure(std::string message) {
    LoadedPicture r;
    r.error = std::move(message);
    return r;
}

// Only exact multiples are shortened, so a limit is never misquoted: 16777216 reads "16 MB",
// 1500000 reads "1500000 bytes".
std::string bytesText(std::size_t n) {
    if (n % (1024 * 1024) == 0) return std::to_string(n / (1024 * 1024)) + " MB";
    return std::to_string(n) + " bytes";
}

// The scheme of "scheme://...", lower-cased; nothing for a plain path.
std::optional<std::string> schemeOf(const std::string& address) {
    std::size_t colon = address.find("://");
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(address[0]))) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local path named by a file:// address, or a message saying why it names none.
bool pathOfFileAddress(const std::string& address, std::string& path, std::string& error) {
    std::string rest = address.substr(std::strlen("file://"));
    std::size_t slash = rest.find('/');
    std::string host = slash == std::string::npos ? rest : rest.substr(0, slash);
    if (!host.empty() && host != "localhost") {
        error =
            "cannot load " + address + ": files on another machine (" + host + ") are not loaded";
        return false;
    }
    if (slash == std::string::npos) {
        error = "cannot load " + address + ": the address names no file";
        return false;
    }
    std::string encoded = rest.substr(slash);
    // The query and fragment go before the escapes are decoded, so a "%3F" in a file name survives
    // as a question mark instead of cutting the name short.
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    path.clear();
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path += encoded[i];
            continue;
        }
        int hi = i + 2 < encoded.size() ? hexDigit(encoded[i + 1]) : -1;
        int lo = hi >= 0 ? hexDigit(encoded[i + 2]) : -1;
        // Refuses a cut-off or non-hex escape, and also "%00", since a zero byte would end the
        // path early when it is passed to open.
        if (lo < 0 || (hi == 0 && lo == 0)) {
            error = "cannot load " + address + ": malformed address";
            return false;
        }
        path += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

LoadedPicture readFile(const std::string& path, std::size_t maxBytes) {
    // open stops at the first zero byte and would read a different, shorter path than the one
    // asked for.
    if (path.find('\0') != std::string::npos) return failure("malformed picture path");
    // Non-blocking, so that a named pipe in place of the picture cannot hang the worker.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR) return failure("picture file not found: " + path);
        return failure("cannot read picture file " + path + ": " + std::strerror(err));
    }
    LoadedPicture r;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r = failure("cannot read picture file " + path + ": " + std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        // Judged on the open descriptor, not on the path, so the file checked is the very one
        // read. Directories, pipes and devices end here.
        r = failure("cannot read picture file " + path + ": not a regular file");
    } else if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        r = failure("picture file " + path + " is larger than " + bytesText(maxBytes));
    } else {
        r.ok = true;
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) {
                // Replacing the whole result drops the bytes read so far and the ok flag, so a
                // partial file is never passed on for decoding.
                r = failure("cannot read picture file " + path + ": " + std::strerror(errno));
                break;
            }
            if (n == 0) break;
            r.bytes.append(buffer, static_cast<std::size_t>(n));
            if (r.bytes.size() > maxBytes) {  // the file grew while we read it
                r = failure("picture file " + path + " is larger than " + bytesText(maxBytes));
                break;
            }
        }
    }
    ::close(fd);
    return r;
}

// The download library's functions, taken from it on the first download.
struct CurlApi {
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    std::string error;  // why the library cannot be used; empty when it can
};

CurlApi openCurl(const std::string& file) {
    DynamicLibrary library(file);
    CurlApi api;
    decltype(&curl_global_init) globalInit = nullptr;
    library.bind("curl_global_init", globalInit);
    library.bind("curl_easy_init", api.easyInit);
    library.bind("curl_easy_setopt", api.easySetopt);
    library.bind("curl_easy_perform", api.easyPerform);
    library.bind("curl_easy_getinfo", api.easyGetinfo);
    library.bind("curl_easy_cleanup", api.easyCleanup);
    library.bind("curl_easy_strerror", api.easyStrerror);
    // The order of the test matters: globalInit may be called only once every name has been bound.
    if (library.usable() && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        library.fail("it could not start");
    if (!library.usable())
        api.error = "the download library " + file + " cannot be used (" + library.error() +
                    "; on Debian it comes with the package libcurl4)";
    return api;
}

// Opened once per file for the whole program, by whichever loader asks first.
const CurlApi& curlApi(const std::string& file) {
    static std::mutex mutex;
    static std::map<std::string, CurlApi> opened;
    // Held while the library is opened too, so a second loader asking for the same file waits
    // instead of starting it again. A failed opening is remembered as well and not retried.
    std::lock_guard lock(mutex);
    auto it = opened.find(file);
    if (it == opened.end()) it = opened.emplace(file, openCurl(file)).first;
    // The reference stays valid without the lock: map entries do not move when others are added,
    // and none is erased.
    return it->second;
}

// What the two callbacks share with download, which keeps it on its stack for the length of the
// transfer. `stopping` must be set before the transfer starts, because onProgress reads through it
// unchecked.
struct Download {
    std::string bytes;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* d = static_cast<Download*>(user);
    std::size_t n = size * count;
    // A server need not declare a length in advance, so the limit is enforced on the bytes that
    // actually arrive. The flag lets download tell this stop from other write errors.
    if (d->bytes.size() + n > d->maxBytes) {
        d->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    d->bytes.append(data, n);
    return n;
}

// A non-zero return makes curl abort. It is called during quiet spells of a transfer as well, so a
// stop need not wait for more data or for the timeout.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Download*>(user)->stopping->load() ? 1 : 0;
}

LoadedPicture download(const std::string& url, const CurlPictureLoader::Limits& limits,
                       const std::string& library, const std::atomic<bool>& stopping) {
    const CurlApi& api = curlApi(library);
    if (!api.error.empty()) return failure("cannot load " + url + ": " + api.error);
    CURL* curl = api.easyInit();
    if (!curl) return failure("cannot load " + url + ": the download library could not start");
    Download d;
    d.maxBytes = limits.maxBytes;
    d.stopping = &stopping;
    char errorText[CURL_ERROR_SIZE] = {};
    api.easySetopt(curl, CURLOPT_URL, url.c_str());
    // Never another protocol, not even through a redirect (file:// would read local files). The
    // library is whichever the machine has: one too old for this refuses it, and then no
    // download starts at all.
    if (api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        api.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        api.easyCleanup(curl);
        return failure("cannot load " + url +
                       ": the download library is too old to be limited to http and https");
    }
    // easySetopt takes variable arguments and cannot convert them, so each number must already
    // have the type curl reads: long here, curl_off_t for the size limit below.
    api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    api.easySetopt(curl, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from a worker thread
    api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, onData);
    api.easySetopt(curl, CURLOPT_WRITEDATA, &d);
    api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    api.easySetopt(curl, CURLOPT_XFERINFODATA, &d);
    api.easySetopt(curl, CURLOPT_ERRORBUFFER, errorText);
    api.easySetopt(curl, CURLOPT_USERAGENT, "sixrooms");
    CURLcode rc = api.easyPerform(curl);
    long status = 0;
    // Both answers are read before the cleanup, which destroys the handle that holds them.
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    long systemError = 0;
    api.easyGetinfo(curl, CURLINFO_OS_ERRNO, &systemError);
    api.easyCleanup(curl);

    if (rc == CURLE_OK) {
        // To curl an error page is a completed transfer, so a 404 arrives with CURLE_OK; without
        // this test its body would pass for the picture.
        if (status >= 200 && status < 300) {
            LoadedPicture r;
            r.ok = true;
            r.bytes = std::move(d.bytes);
            return r;
        }
        return failure("cannot load " + url + ": the server answered HTTP " +
                       std::to_string(status));
    }
    // Our own limits are reported before curl's wording, which for tooLarge would speak only of a
    // failed write.
    if (d.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        return failure("cannot load " + url + ": the picture is larger than " +
                       bytesText(limits.maxBytes));
    // Whole seconds are shown as such: 20000 gives "20 s", 1500 gives "1500 ms".
    if (rc == CURLE_OPERATION_TIMEDOUT)
        return failure("cannot load " + url + ": no complete answer within " +
                       (limits.timeoutMs % 1000 == 0
                            ? std::to_string(limits.timeoutMs / 1000) + " s"
                            : std::to_string(limits.timeoutMs) + " ms"));
    // The buffer holds the details of this failure when curl has any; otherwise the general text
    // for the code is used.
    std::string why = errorText[0] ? errorText : api.easyStrerror(rc);
    // curl says "Couldn't connect"; the system's reason (refused, unreachable) is what helps.
    if (systemError != 0)
        why += std::string(" (") + std::strerror(static_cast<int>(systemError)) + ")";
    return failure("cannot load " + url + ": " + why);
}

// What one load does, on whichever thread runs it: read or download the bytes, then decode them
// when they are a picture.
// `library` is the download library's file; empty where the web is not loaded.
LoadedPicture loadAddress(const std::string& a, const CurlPictureLoader::Limits& limits,
                          const std::string& library, const std::atomic<bool>& stopping) {
    LoadedPicture result;
    std::optional<std::string> scheme = schemeOf(a);
    if (a.empty()) {
        result = failure("no picture address given");
    } else if (!scheme) {
        result = readFile(a, limits.maxBytes);
    } else if (*scheme == "file") {
        std::string path, error;
        result =
            pathOfFileAddress(a, path, error) ? readFile(path, limits.maxBytes) : failure(error);
    } else if ((*scheme == "http" || *scheme == "https") && !library.empty()) {
        result = download(a, limits, library, stopping);
    } else if (*scheme == "http" || *scheme == "https") {
        result = failure("cannot load " + a + ": runs on the virtual clock load files only");
    } else {
        result = failure("cannot load " + a + ": addresses starting with " + *scheme +
                         ":// are not loaded (only files, file://, http:// and https://)");
    }
    // Bytes that arrived but do not decode leave `ok` true: the bitmap is then null and `error`
    // says why, so whoever needs pixels must test the bitmap. The decoder's reasons start with
    // "not a picture", which completes the sentence.
    if (result.ok) {
        std::string why;
        result.bitmap = SystemPictureDecoder().decode(result.bytes, limits.maxPictureSide, why);
        if (!result.bitmap) result.error = a + " is " + why;
    }
    return result;
}

}  // namespace

CurlPictureLoader::CurlPictureLoader(MainQueue& queue, Limits limits, std::string library)
    : queue_(queue), limits_(limits), library_(std::move(library)) {
    // Started in the body, when every member the worker uses has been constructed.
    worker_ = std::thread([this] { work(); });
}

CurlPictureLoader::~CurlPictureLoader() {
    {
        std::lock_guard lock(mutex_);
        // Although atomic, the flag is set under the mutex: otherwise the worker could test its
        // condition, miss the notification and then sleep for good, and join would never return.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void CurlPictureLoader::load(const std::string& address,
                             std::function<void(const engine::LoadedPicture&)> done) {
    {
        std::lock_guard lock(mutex_);
        // `done` may be empty; the load still runs and its result is dropped.
        jobs_.push_back({address, std::move(done)});
    }
    wake_.notify_one();
}

void CurlPictureLoader::hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Holding affects only jobs still queued; a load already under way carries on and reports.
        held_ = held;
    }
    wake_.notify_all();
}

void CurlPictureLoader::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Stopping is tested apart from the hold, so a held loader with jobs waiting can still
            // be destroyed.
            wake_.wait(lock, [this] { return stopping_ || (!held_ && !jobs_.empty()); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so load and hold never wait for a file or a download.
        LoadedPicture result = loadAddress(job.address, limits_, library_, stopping_);
        // A download cut off by the destructor comes back as a failure, which must not be
        // reported. The posted job below captures no `this`, so results already on the queue can
        // still be delivered after the loader is gone.
        if (stopping_) return;
        if (job.done)
            queue_.post([done = std::move(job.done), result = std::move(result)] { done(result); });
    }
}

void FilePictureLoader::load(const std::string& address,
                             std::function<void(const engine::LoadedPicture&)> done) {
    static const std::atomic<bool> never{false};
    // The empty library name makes loadAddress refuse web addresses, so `never` is passed only to
    // satisfy its signature. The shared pointer lets copies of the callback share one result
    // instead of duplicating its bytes.
    auto result = std::make_shared<LoadedPicture>(loadAddress(address, limits_, {}, never));
    // Even a load that fails at once reports through the scheduler, so `done` is not called from
    // inside load.
    scheduler_.setTimeout(0, [result, done = std::move(done)] {
        if (done) done(*result);
    });
}

}  // namespace frontend
