/*
 * Turns an art folder's JSON index, clip files and pictures into a Library of linked clip classes,
 * or throws an ArtError naming the file and the place of the fault. Each clip file is loaded into
 * its own FileLoad, several at a time, without writing to the library; placeClasses() then merges
 * them on one thread in list order, so the fault told does not depend on thread timing. Pictures
 * given inside the index must be stored before that, because the loading threads read the picture
 * map without a lock. Placements get their class pointers last, once every class is known.
 */
#include "engine/library.hpp"

#include "engine/catalogue.hpp"
#include "engine/value.hpp"

#include <cstdint>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

using nlohmann::json;

// What each number of the art can mean. Art comes from designers and modders: a number past
// these is a slip, and taking it would stall the clock (a frame rate of 1e-300), ask for
// gigabytes (a picture a million pixels wide) or overflow a frame counter.
namespace bounds {
constexpr double kMinFrameRate = 1, kMaxFrameRate = 240;
constexpr double kMaxSide = 16384;     // stage, picture and text box sides, in pixels
// Also the largest width or height a mask may have.
constexpr double kMaxPosition = 1e6;   // x, y and mask corners, either sign
constexpr double kMaxScale = 1000;     // either sign: a negative scale mirrors
constexpr double kMaxTextSize = 1024;  // pixels
constexpr int kMaxFrames = 100000;     // an hour at 30 frames a second
}  // namespace bounds

// ---------------------------------------------------------------- ClipClass

int ClipClass::frameOfLabel(const std::string& label) const {
    // Loaded labels point at frames from 1 up, so 0 can stand for a label that is missing.
    auto it = labels.find(label);
    return it == labels.end() ? 0 : it->second;
}

// Gives, for each layer with something to show, the last keyframe at or before the frame. A layer
// that has not reached its first key, or whose key has no items, adds no entry, which is why each
// entry carries its layer's index. The entries point into this class's own layers and are good
// only while those stay unchanged.
void ClipClass::shownAt(int frame, std::vector<Shown>& out) const {
    out.clear();
    for (std::size_t li = 0; li < layers.size(); ++li) {
        const auto& keys = layers[li].keys;
        const Keyframe* key = nullptr;
        const Keyframe* next = nullptr;
        // The last match wins, which is the latest key only because the loader insists on rising
        // frame order.
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (keys[k].frame <= frame) {
                key = &keys[k];
                next = k + 1 < keys.size() ? &keys[k + 1] : nullptr;
            }
        }
        if (!key || key->items.empty()) continue;
        Shown s{static_cast<int>(li), key, nullptr, 0};
        if (key->tween && next && next->frame > key->frame) {
            s.next = next;
            // Keys at 10 and 20 give t = 5 / 10 = 0.5 at frame 15. It starts at 0 and never
            // reaches 1, since at frame 20 the later key is already the current one.
            s.t = static_cast<double>(frame - key->frame) / (next->frame - key->frame);
        }
        out.push_back(s);
    }
}

std::shared_ptr<const PictureAsset> PictureAsset::fromBitmap(std::shared_ptr<const Bitmap> bitmap) {
    auto a = std::make_shared<PictureAsset>();
    a->name = "pixels#" + std::to_string(bitmap->id());
    a->width = bitmap->width();
    a->height = bitmap->height();
    // Moved last: the name and both sides are read through the pointer first.
    a->bitmap = std::move(bitmap);
    return a;
}

// ---------------------------------------------------------------- svg size

namespace {

// Reads a length like "64", "64px" or "64.5"; other units are not pixels we can trust.
bool parseLength(const std::string& s, double& out) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    std::string t = s.substr(a, b - a);
    if (t.size() > 2 && t.compare(t.size() - 2, 2, "px") == 0) t.resize(t.size() - 2);
    // strtod would also take a sign, "inf" or "nan"; asking for a digit or a dot first turns those
    // away.
    if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')) return false;
    char* stop = nullptr;
    out = std::strtod(t.c_str(), &stop);
    // The whole text must have been used up, so "50%" and "10em" fail instead of being read as 50
    // and 10. Zero and a number that overflows to infinity fail as well.
    return stop == t.c_str() + t.size() && std::isfinite(out) && out > 0;
}

// The value of an attribute of one tag, or empty. The tag is scanned, not matched with a
// regular expression: the art has hundreds of pictures and start-up time matters.
std::string attribute(const std::string& tag, const std::string& name) {
    std::size_t i = 0;
    while ((i = tag.find(name, i)) != std::string::npos) {
        // The name must follow white space: otherwise asking for "width" would find the tail of
        // "stroke-width".
        bool startsWord = i > 0 && std::isspace(static_cast<unsigned char>(tag[i - 1]));
        std::size_t j = i + name.size();
        while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j]))) ++j;
        if (startsWord && j < tag.size() && tag[j] == '=') {
            ++j;
            while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j]))) ++j;
            if (j < tag.size() && (tag[j] == '"' || tag[j] == '\'')) {
                char quote = tag[j];
                std::size_t close = tag.find(quote, j + 1);
                if (close != std::string::npos) return tag.substr(j + 1, close - j - 1);
            }
        }
        // Steps past a hit that was not the attribute, such as the same word inside another value,
        // and searches on.
        i += name.size();
    }
    return {};
}

}  // namespace

// Reads the size from the opening svg tag alone, not from the drawing. The outputs are written
// only on success, so a caller's values survive a false.
bool svgSize(const std::string& svg, double& width, double& height) {
    auto start = svg.find("<svg");
    if (start == std::string::npos) return false;
    auto end = svg.find('>', start);
    if (end == std::string::npos) return false;
    std::string tag = svg.substr(start, end - start);
    double w = 0, h = 0;
    bool hasW = parseLength(attribute(tag, "width"), w);
    bool hasH = parseLength(attribute(tag, "height"), h);
    // The viewBox fills only the side that is missing: width="64" with a viewBox of "0 0 128 96"
    // gives 64 x 96. A side given as "100%" counts as missing, and whatever parseLength() left in
    // w or h for it is overwritten here.
    if (!(hasW && hasH)) {
        std::istringstream vb(attribute(tag, "viewBox"));
        double x0, y0, vw, vh;
        if (vb >> x0 >> y0 >> vw >> vh && vw > 0 && vh > 0) {
            if (!hasW) w = vw;
            if (!hasH) h = vh;
            hasW = hasH = true;
        }
    }
    if (!hasW || !hasH) return false;
    width = w;
    height = h;
    return true;
}

namespace {

// Joins n bytes, at most 4, highest first: 01 2C gives 300. It does not check the length, so
// callers must know that at + n is within the text. The cast keeps bytes above 7F from being
// sign-extended.
std::uint32_t bigEndian(const std::string& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Packs three bytes into 24 bits and writes them as four letters of 6 bits each. A short last
// group is padded with "=": the single byte "M" becomes "TQ==".
std::string base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < in.size(); i += 3) {
        std::uint32_t n = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) n |= static_cast<unsigned char>(in[i + 1]) << 8;
        if (i + 2 < in.size()) n |= static_cast<unsigned char>(in[i + 2]);
        out += t[(n >> 18) & 63];
        out += t[(n >> 12) & 63];
        out += i + 1 < in.size() ? t[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? t[n & 63] : '=';
    }
    return out;
}

}  // namespace

// Reads a PNG's or JPEG's size from its header without decoding the pixels. `type` is set as soon
// as the format is recognised, so it and the sizes mean something only when the result is true; it
// points to a literal that nobody frees.
bool rasterSize(const std::string& b, const char*& type, double& w, double& h) {
    // 24 bytes cover all that is read here: the 8-byte signature, the first chunk's length and its
    // name at 12, then the width at 16 and the height at 20, four bytes each.
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
        b.compare(12, 4, "IHDR") == 0) {
        type = "image/png";
        w = bigEndian(b, 16, 4);
        h = bigEndian(b, 20, 4);
        return w > 0 && h > 0;
    }
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xff ||
        static_cast<unsigned char>(b[1]) != 0xd8)
        return false;
    type = "image/jpeg";
    std::size_t i = 2;
    // Walks the JPEG's segments until one holds the frame size. The bound keeps the furthest read,
    // b[i + 8], inside the data; a file cut short before its frame header ends the loop and gives
    // false.
    while (i + 9 < b.size()) {
        if (static_cast<unsigned char>(b[i]) != 0xff) return false;
        unsigned marker = static_cast<unsigned char>(b[i + 1]);
        // A marker may be preceded by any number of FF fill bytes, so one step is taken and the
        // next byte is tried as the marker.
        if (marker == 0xff) {
            ++i;
            continue;
        }
        std::uint32_t length = bigEndian(b, i + 2, 2);
        // Start-of-frame markers run from C0 to CF, but C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic coding settings) lie in the same range and hold no size.
        bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // After the marker and the length comes one byte of sample precision, and then the
            // height before the width.
            h = bigEndian(b, i + 5, 2);
            w = bigEndian(b, i + 7, 2);
            return w > 0 && h > 0;
        }
        // The length counts its own two bytes, so less than 2 is malformed. A segment at 2 with
        // length 16 puts the next marker at 2 + 2 + 16 = 20.
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

// Makes a picture from bytes in memory. On failure it returns null and fills `error`; on success
// `error` is left as it was. PNG and JPEG data are wrapped in an SVG document, so every picture
// made here carries its drawing in `svg`, whatever format it came in.
std::shared_ptr<PictureAsset> pictureFromBytes(const std::string& name, const std::string& bytes,
                                               std::string& error) {
    auto asset = std::make_shared<PictureAsset>();
    asset->name = name;
    const char* type = nullptr;
    double w = 0, h = 0;
    // The binary formats are tried first, by their signatures; only bytes that are neither are
    // searched for an svg tag.
    if (rasterSize(bytes, type, w, h)) {
        // The document and the image inside it get the same size, so one picture unit is one pixel
        // of the source.
        std::string size = "width=\"" + formatNumber(w) + "\" height=\"" + formatNumber(h) + "\"";
        asset->svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" " +
            size + "><image " + size + " xlink:href=\"data:" + type + ";base64," + base64(bytes) +
            "\"/></svg>";
        asset->width = w;
        asset->height = h;
        return asset;
    }
    if (bytes.find("<svg") != std::string::npos && svgSize(bytes, w, h) && w > 0 && h > 0) {
        asset->svg = bytes;
        asset->width = w;
        asset->height = h;
        return asset;
    }
    error = name + " is not a picture the game can show (SVG with a size, PNG or JPEG)";
    return nullptr;
}

// ---------------------------------------------------------------- loader

namespace {

// The whole of a regular file, or nothing when it cannot be read. Read with the system's own
// calls: the art is hundreds of small files, and a stream cost several times the reading.
std::optional<std::string> fileText(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor from being inherited by a program started from another thread
    // meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text;
    struct stat st {};
    // Opening a directory for reading succeeds on POSIX systems, so the kind is checked before
    // anything is read. Anything but a regular file leaves `text` without a value.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.emplace();
        // The size is only a hint that saves reallocation. The loop reads until read() returns 0,
        // so a file that grew or shrank since fstat() is still taken to its end.
        text->reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal may interrupt the read before any data arrives; that is no fault, so it is
            // tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // What was read so far is dropped, so a caller never gets half a file as if it
                // were whole. Leaving by break, not return, lets the descriptor be closed below.
                text.reset();
                break;
            }
            if (n == 0) break;
            text->append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return text;
}

// Runs job(0) .. job(count - 1), on a few threads side by side where there are threads (the
// page has one); every job runs whatever another throws, and each catches its own.
// `order`, when given, is the order to start them in (the longest first keeps the threads
// busy to the end).
void sideBySide(std::size_t count, const std::function<void(std::size_t)>& job,
                const std::vector<std::size_t>& order = {}) {
    // An order whose length differs from the count, the empty default included, is ignored and the
    // jobs start by index.
    auto at = [&](std::size_t i) { return order.size() == count ? order[i] : i; };
#ifdef __EMSCRIPTEN__
    for (std::size_t i = 0; i < count; ++i) job(at(i));
#else
    // hardware_concurrency() may answer 0 when it does not know; that, a single core, or fewer
    // than two jobs leads to the plain loop below.
    std::size_t threads = std::min<std::size_t>({count, 4, std::thread::hardware_concurrency()});
    if (threads < 2) {
        for (std::size_t i = 0; i < count; ++i) job(at(i));
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic increment hands every index to exactly one thread. A thread that draws an
        // index past the end stops, so `next` finishes above `count`.
        for (std::size_t i; (i = next++) < count;) job(at(i));
    };
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread is a worker too: four threads are three helpers and
    // the caller. An exception that left a helper's function would end the program, hence the rule
    // that jobs catch their own.
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    // The helpers use this function's locals by reference, so all must have finished before it
    // returns. The join also makes their results visible to the caller.
    for (auto& h : helpers) h.join();
#endif
}

}  // namespace

// Fills one Library, whose private members it writes directly. It keeps a reference, so the
// library must outlive it. A throw leaves that library partly filled; fromJson() then lets go of
// it, and no caller sees it.
class LibraryLoader {
public:
    LibraryLoader(Library& lib, std::filesystem::path base) : lib_(lib), base_(std::move(base)) {}

    // Builds messages of the form "file: place: what"; an empty place is left out together with
    // its colon. Since it never returns, the code after a failed check can rely on what was
    // checked.
    [[noreturn]] void fail(const std::string& file, const std::string& place,
                           const std::string& what) {
        throw ArtError(file + ": " + (place.empty() ? "" : place + ": ") + what);
    }

    // Parses text and turns each of the JSON library's exceptions into an ArtError. parse_error is
    // caught first because it derives from json::exception and alone has a byte offset.
    json parse(const std::string& text, const std::string& file) {
        try {
            return json::parse(text);
        } catch (const json::parse_error& e) {
            // Turn the byte offset into a line and column.
            std::size_t pos = std::min<std::size_t>(e.byte, text.size());
            std::size_t line = 1, col = 1;
            for (std::size_t i = 0; i + 1 < pos; ++i) {
                if (text[i] == '\n')
                    ++line, col = 1;
                else
                    ++col;
            }
            std::string what = e.what();
            // Drops the exception's identifier and its own position from the message; if the words
            // are not found, the whole message is kept.
            auto cut = what.find("syntax error");
            fail(file, "line " + std::to_string(line) + ", column " + std::to_string(col),
                 "not valid JSON (" + (cut == std::string::npos ? what : what.substr(cut)) + ")");
        } catch (const json::exception& e) {
            // A number too large for a double (1e400) is well formed but cannot be read.
            std::string what = e.what();
            auto cut = what.find("] ");
            fail(file, "",
                 "cannot be read (" + (cut == std::string::npos ? what : what.substr(cut + 2)) +
                     ")");
        }
    }

    // `rel` is taken from the art folder, while `shown` is the name that messages give the file.
    json readFile(const std::filesystem::path& rel, const std::string& shown) {
        std::optional<std::string> text = fileText(base_ / rel);
        if (!text) fail(shown, "", "cannot be read");
        return parse(*text, shown);
    }

    // Reads the index in an order that matters: inline pictures before clips, because picture()
    // looks there before it thinks of a file, and the root class last, because it may be defined
    // in any of the clip files.
    void loadIndex(const json& j, const std::string& file) {
        if (!j.is_object()) fail(file, "", "must be a JSON object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const std::set<std::string> known{"root", "stage", "clips", "pictures",
                                                     "sounds"};
            if (!known.count(it.key())) fail(file, it.key(), "unknown key");
        }
        if (!j.contains("root") || !j["root"].is_string())
            fail(file, "root", "the root clip class must be named");
        lib_.root_ = j["root"].get<std::string>();
        // Without a stage object the library keeps its own defaults; with one, a missing number
        // takes the fallback given here.
        if (j.contains("stage")) {
            const json& s = j["stage"];
            if (!s.is_object()) fail(file, "stage", "must be an object");
            for (auto it = s.begin(); it != s.end(); ++it)
                if (it.key() != "width" && it.key() != "height" && it.key() != "frameRate")
                    fail(file, "stage." + it.key(), "unknown key");
            lib_.width_ = number(s, "width", 800, file, "stage", 1, bounds::kMaxSide);
            lib_.height_ = number(s, "height", 480, file, "stage", 1, bounds::kMaxSide);
            lib_.frameRate_ = number(s, "frameRate", 30, file, "stage", bounds::kMinFrameRate,
                                     bounds::kMaxFrameRate);
        }
        if (j.contains("pictures")) {
            const json& p = j["pictures"];
            if (!p.is_object()) fail(file, "pictures", "must be an object of inline SVG documents");
            for (auto it = p.begin(); it != p.end(); ++it) {
                if (!it.value().is_string()) fail(file, "pictures." + it.key(), "must be SVG text");
                addPicture(it.key(), it.value().get<std::string>(), {}, file,
                           "pictures." + it.key());
            }
        }
        if (j.contains("sounds")) loadSounds(j["sounds"], file);
        if (!j.contains("clips")) fail(file, "clips", "missing");
        const json& c = j["clips"];
        if (c.is_array()) {
            // The files are read side by side; what is wrong is told in the order of the list,
            // as if they had been read one after another.
            std::vector<std::string> rels;
            // The first bad entry ends the list but is not thrown yet: the files listed before it
            // are still loaded, and a fault in reading one of those is told first.
            std::exception_ptr badEntry;
            for (std::size_t i = 0; i < c.size() && !badEntry; ++i) {
                try {
                    if (!c[i].is_string())
                        fail(file, "clips[" + std::to_string(i) + "]", "must be a file name");
                    std::string rel = c[i].get<std::string>();
                    if (!safeRelative(rel))
                        fail(file, "clips[" + std::to_string(i) + "]",
                             "\"" + rel + "\" must be a path inside the art folder");
                    rels.push_back(std::move(rel));
                } catch (const ArtError&) {
                    badEntry = std::current_exception();
                }
            }
            // The largest files first: each is read, parsed and its classes loaded by one of
            // a few threads.
            std::vector<off_t> sizes(rels.size());
            std::vector<std::size_t> order(rels.size());
            for (std::size_t i = 0; i < rels.size(); ++i) {
                struct stat st {};
                // A file that cannot be examined keeps size 0 and so starts among the last. Its
                // fault is told when it is read; the sizes decide nothing but the starting order.
                if (::stat((base_ / rels[i]).c_str(), &st) == 0) sizes[i] = st.st_size;
                order[i] = i;
            }
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
            // Sized before any thread starts: each job writes only to its own element, and the
            // vector must not grow while jobs hold references into it.
            std::vector<FileLoad> loads(rels.size());
            sideBySide(
                rels.size(),
                [&](std::size_t i) {
                    FileLoad& load = loads[i];
                    load.file = (base_ / rels[i]).string();
                    json part;
                    try {
                        part = readFile(rels[i], load.file);
                        if (!part.is_object() || !part.contains("clips") ||
                            !part["clips"].is_object())
                            fail(load.file, "", "must be an object with a \"clips\" object");
                        for (auto it = part.begin(); it != part.end(); ++it)
                            if (it.key() != "clips") fail(load.file, it.key(), "unknown key");
                    } catch (...) {
                        // An exception cannot cross from one thread to another by itself, so it is
                        // kept here and thrown again by the main thread.
                        load.unread = std::current_exception();
                        return;
                    }
                    loadFile(part["clips"], load);
                    // Frees the parsed JSON before the pictures are read, so that each thread does
                    // not hold both at once. By now loadFile() has copied all it needs.
                    part = json();
                    readPictures(load);
                },
                order);
            // Files that could not be read are told first, in list order, then a bad entry of the
            // list, and only then faults inside classes. An unreadable third file therefore goes
            // before a faulty class in the first.
            for (const FileLoad& load : loads)
                if (load.unread) std::rethrow_exception(load.unread);
            if (badEntry) std::rethrow_exception(badEntry);
            placeClasses(loads);
        } else if (c.is_object()) {
            // Classes written straight into the index take the same road as a single load, so the
            // checks and the order of faults are the same. Here, too, loadFile() stores its fault
            // and placeClasses() throws it.
            std::vector<FileLoad> loads(1);
            loads[0].file = file;
            loadFile(c, loads[0]);
            readPictures(loads[0]);
            placeClasses(loads);
        } else {
            fail(file, "clips", "must be a list of files or an object of clip classes");
        }

        if (!lib_.classes_.count(lib_.root_))
            fail(file, "root", "unknown clip class \"" + lib_.root_ + "\"");
    }

private:
    // Sounds are named by the art; the file's bytes are read by whoever plays them.
    void loadSounds(const json& sounds, const std::string& file) {
        if (!sounds.is_object()) fail(file, "sounds", "must be an object of sound files by name");
        for (auto it = sounds.begin(); it != sounds.end(); ++it) {
            std::string place = "sounds." + it.key();
            if (!it.value().is_string()) fail(file, place, "must be a file name");
            std::string rel = it.value().get<std::string>();
            if (!safeRelative(rel))
                fail(file, place, "\"" + rel + "\" must be a path inside the art folder");
            // With an error code, a file system error counts as a missing file instead of throwing
            // an exception of another type.
            std::error_code ec;
            auto path = base_ / rel;
            if (!std::filesystem::is_regular_file(path, ec))
                fail(file, place, "missing sound file (looked for " + path.string() + ")");
            lib_.sounds_[it.key()] = path;
        }
    }

    // Not empty, not from the root, and no step up: scanned, not parsed as a path (the art
    // names hundreds of files).
    static bool safeRelative(const std::string& rel) {
        if (rel.empty() || rel[0] == '/') return false;
        // Compares whole steps between slashes: "a/../b" is refused at its second step, while
        // "a..b" is one step and passes. A search that finds no further slash gives npos, which
        // min() turns into the end of the text.
        for (std::size_t start = 0; start <= rel.size();) {
            std::size_t end = std::min(rel.find('/', start), rel.size());
            if (rel.compare(start, end - start, "..") == 0) return false;
            start = end + 1;
        }
        return true;
    }

    static std::string shown(double d) { return formatNumber(d); }

    // A number from lo to hi; `above` excludes lo itself (a size must be more than 0).
    static bool inRange(const json& v, double lo, double hi, bool above, double& d) {
        // A value that is not a number becomes NAN, and every comparison with NAN is false, so one
        // test covers both kind and range.
        d = v.is_number() ? v.get<double>() : NAN;
        return d >= lo && d <= hi && !(above && d == lo);
    }

    [[noreturn]] void outOfRange(const std::string& file, const std::string& place, double lo,
                                 double hi, bool above) {
        // Words the range as inRange() tests it: "above" when lo itself is refused, "from" when it
        // is allowed.
        fail(file, place,
             "must be a number " + std::string(above ? "above " : "from ") + shown(lo) +
                 (above ? " up to " : " to ") + shown(hi));
    }

    // For a value that must be there; number() is the one for an optional key.
    double numberIn(const json& v, const std::string& file, const std::string& place, double lo,
                    double hi, bool above = false) {
        double d;
        if (!inRange(v, lo, hi, above, d)) outOfRange(file, place, lo, hi, above);
        return d;
    }

    // The place is spelt out only for a fault: an item has several numbers.
    double number(const json& o, const char* key, double fallback, const std::string& file,
                  const std::string& place, double lo, double hi, bool above = false) {
        auto it = o.find(key);
        // Only a missing key takes the fallback, which is not checked itself. A key given as null
        // is present, and is refused as not being a number.
        if (it == o.end()) return fallback;
        double d;
        if (!inRange(*it, lo, hi, above, d)) outOfRange(file, place + "." + key, lo, hi, above);
        return d;
    }

    // A frame number from 1 to `last`. Read as a double and converted once, checked: a JSON
    // integer like 4294967297 must not wrap to 1.
    int frameNumber(const json& v, const std::string& file, const std::string& place,
                    int last = bounds::kMaxFrames, const char* what = "a frame number") {
        std::optional<int> n;
        // Only JSON integers get this far: 2.0 is a floating-point number to the parser and is
        // refused although it is whole. A missing frame arrives as null and gets the same message.
        if (v.is_number_integer()) n = wholeNumber<int>(v.get<double>());
        if (!n || *n < 1 || *n > last)
            fail(file, place,
                 std::string("must be ") + what + " from 1 to " + std::to_string(last));
        return *n;
    }

    void addPicture(const std::string& name, std::string svg, std::filesystem::path from,
                    const std::string& file, const std::string& place) {
        auto asset = std::make_shared<PictureAsset>();
        asset->name = name;
        asset->file = std::move(from);
        asset->svg = std::move(svg);
        // svgSize() writes the sides into the asset while the arguments are evaluated, so
        // checkPicture() already sees them through its reference.
        checkPicture(*asset, svgSize(asset->svg, asset->width, asset->height), file, place);
        lib_.pictures_[name] = std::move(asset);
    }

    void checkPicture(const PictureAsset& asset, bool sized, const std::string& file,
                      const std::string& place) {
        // Must come before the size limit: when no size was found, the asset's sides hold nothing
        // from the drawing.
        if (!sized)
            fail(file, place,
                 "picture \"" + asset.name + "\" has no usable width and height (nor viewBox)");
        if (asset.width > bounds::kMaxSide || asset.height > bounds::kMaxSide)
            fail(file, place,
                 "picture \"" + asset.name + "\" is " + shown(asset.width) + " x " +
                     shown(asset.height) + " pixels; a side may be at most " +
                     shown(bounds::kMaxSide));
    }

    // A picture file named by the classes of one file, and read by the thread that loaded them.
    struct FilePicture {
        // The same object that the placements already point to. It is kept writable here so that
        // readPictures() can fill it after they were made.
        std::shared_ptr<PictureAsset> asset;
        std::string place;  // where this file first named it
        // Counted by the same counter as ClassNamed::step, so pictures and classes can later be
        // put back into the one order in which they were met.
        std::size_t step;   // of the file's load, when it was first named
        // Noted instead of thrown on the loading thread, so that placeClasses() can tell the
        // faults in order.
        bool found = false, sized = false;
    };
    // A clip class placed by name, found once every file's classes are known.
    struct ClassNamed {
        std::string name, place;
        std::size_t step;
    };
    // One file's classes, loaded beside the other files' with nothing shared but the pictures
    // given inside the index: what they named is checked afterwards, in the order it was met.
    struct FileLoad {
        std::string file;
        std::exception_ptr unread;  // the file could not be read or has no classes
        // Held by pointer, so a class keeps its address when it moves into the library.
        std::vector<std::pair<std::string, std::unique_ptr<ClipClass>>> classes;
        std::vector<FilePicture> named;  // in the order this file first named them
        // A picture named again in the same file reuses its asset and takes no new step.
        std::unordered_map<std::string, std::size_t> byName;  // into `named`
        std::vector<ClassNamed> placed;
        std::size_t steps = 0;      // names met so far
        std::exception_ptr fault;   // the first, which ended this file
        std::size_t faultStep = 0;  // names met before it
    };

    void loadFile(const json& clips, FileLoad& load) {
        // Every class of the file is defined, even past a fault in one of them: a class defined
        // twice is told before any fault inside a class.
        for (auto it = clips.begin(); it != clips.end(); ++it) {
            // A first pass gives every class its name, on which loadClass() relies for the default
            // behaviour.
            load.classes.emplace_back(it.key(), std::make_unique<ClipClass>());
            load.classes.back().second->name = it.key();
        }
        try {
            // Walks the classes and the JSON object in step; this works because the first pass
            // added them in the same iteration order and nothing has been added since.
            auto cls = load.classes.begin();
            for (auto it = clips.begin(); it != clips.end(); ++it, ++cls)
                loadClass(*cls->second, it.value(), load.file, "clips." + it.key(), load);
        } catch (...) {
            load.fault = std::current_exception();
            // Everything named before the fault is still checked later, because a missing picture
            // met earlier must be told before it.
            load.faultStep = load.steps;
        }
    }

    // Fills in the assets named by one file. It touches no other load and not the library, so the
    // threads need no lock. A file that cannot be read leaves `found` false and its asset without
    // a drawing.
    static void readPictures(FileLoad& load) {
        for (FilePicture& p : load.named) {
            PictureAsset& a = *p.asset;
            std::optional<std::string> text = fileText(a.file);
            p.found = text.has_value();
            if (!text) continue;
            a.svg = std::move(*text);
            p.sized = svgSize(a.svg, a.width, a.height);
        }
    }

    // The files' classes join the library, the first definition of a name being the one told
    // of; then what each file named, up to its fault, is checked in the order a load of the
    // files one after another would meet it. A picture named in several files becomes one, the
    // first file's.
    void placeClasses(std::vector<FileLoad>& loads) {
        // Found by hashing: the names are hundreds, many alike for their first letters.
        std::unordered_map<std::string_view, ClipClass*> byName;
        // The keys of both maps view the class's own name, which stays in place when the pointer
        // to the class moves into the library. The values point into `loads`, which must not be
        // resized here.
        std::unordered_map<std::string_view, const std::string*> where;  // the defining file
        for (FileLoad& load : loads) {
            for (auto& [name, cls] : load.classes) {
                // The raw pointer is taken before the move below empties `cls`.
                if (!byName.emplace(cls->name, cls.get()).second)
                    fail(load.file, "clips." + name,
                         "class defined twice (also in " + *where.at(name) + ")");
                where.emplace(cls->name, &load.file);
                lib_.classes_.emplace(name, std::move(cls));
            }
        }
        // Leads from a later file's copy of a picture to the copy the library keeps, for the
        // relinking at the end.
        std::unordered_map<const PictureAsset*, std::shared_ptr<const PictureAsset>> same;
        for (const FileLoad& load : loads) {
            auto picture = load.named.begin();
            auto placed = load.placed.begin();
            // A faulty file is checked only as far as it got; its own fault comes after that.
            const std::size_t end = load.fault ? load.faultStep : load.steps;
            for (std::size_t step = 0; step < end; ++step) {
                // Merges the two lists by step number. If a file named a clip, a picture and a
                // clip, `placed` holds steps 0 and 2 and `named` holds step 1.
                if (placed != load.placed.end() && placed->step == step) {
                    if (!byName.count(placed->name))
                        fail(load.file, placed->place,
                             "unknown clip class \"" + placed->name + "\"");
                    ++placed;
                    continue;
                }
                // Needs no test for the end: every step belongs to exactly one list, so a step
                // that is not the next class must be the next picture.
                const FilePicture& p = *picture++;
                // The first file to name a picture wins. Later copies skip the checks below, since
                // the first either passed them or ended the load.
                auto [it, first] = lib_.pictures_.try_emplace(p.asset->name, p.asset);
                if (!first) {
                    same[p.asset.get()] = it->second;
                    continue;
                }
                if (!p.found)
                    fail(load.file, p.place,
                         "missing picture \"" + p.asset->name + "\" (looked for " +
                             p.asset->file.string() + ")");
                checkPicture(*p.asset, p.sized, load.file, p.place);
            }
            // Thrown before the next file is looked at, so the faults keep the order of the list.
            if (load.fault) std::rethrow_exception(load.fault);
        }
        for (auto& [name, cls] : lib_.classes_)
            for (Layer& layer : cls->layers)
                for (Keyframe& key : layer.keys)
                    for (Placement& item : key.items) {
                        // The lookup needs no test for a miss: each class name was checked in the
                        // walk above, which only completes when no file had a fault. A text has no
                        // picture, and its null pointer is never a key of `same`.
                        if (item.kind == Placement::Kind::Clip)
                            item.clipClass = byName.find(item.source)->second;
                        else if (auto it = same.find(item.picture.get()); it != same.end())
                            item.picture = it->second;
                    }
    }

    // Returns the asset a placement should point to, making it on first mention. A file's asset is
    // still empty at this point: readPictures() gives it its drawing and size after all classes of
    // the file are loaded. Runs on the loading threads, so it may only read the library.
    std::shared_ptr<const PictureAsset> picture(const std::string& name, const std::string& file,
                                                const std::string& place, FileLoad& load) {
        // Pictures given inside the index came with it; until the files' classes are loaded,
        // they are the only ones in the library.
        auto given = lib_.pictures_.find(name);
        if (given != lib_.pictures_.end()) return given->second;
        auto known = load.byName.find(name);
        if (known != load.byName.end()) return load.named[known->second].asset;
        if (!safeRelative(name))
            fail(file, place, "picture \"" + name + "\" must be a path inside pictures/");
        // The index is taken before the push below, so it is the place the new entry will have.
        load.byName.emplace(name, load.named.size());
        auto asset = std::make_shared<PictureAsset>();
        asset->name = name;
        asset->file = picturesDir_ / name;
        load.named.push_back({asset, place, load.steps++});
        return asset;
    }

    // Fills a class whose name is already set. The order counts: layers and labels settle the
    // highest frame used, that settles the number of frames, and only then can the stops be
    // checked.
    void loadClass(ClipClass& cls, const json& def, const std::string& file,
                   const std::string& place, FileLoad& load) {
        if (!def.is_object()) fail(file, place, "a clip class must be an object");
        static const std::set<std::string> known{"frames", "labels",    "mask", "layers",
                                                 "items",  "behaviour", "stops"};
        for (auto it = def.begin(); it != def.end(); ++it)
            if (!known.count(it.key())) fail(file, place + "." + it.key(), "unknown key");
        // A class is bound to the behaviour of its own name unless the art names another.
        cls.behaviour = cls.name;
        if (def.contains("behaviour")) {
            if (!def["behaviour"].is_string()) fail(file, place + ".behaviour", "must be a text");
            cls.behaviour = def["behaviour"].get<std::string>();
        }
        int maxFrame = 1;
        if (def.contains("layers") && def.contains("items"))
            fail(file, place, "give either \"layers\" or \"items\", not both");
        // The short form for a clip with no timeline: it becomes one layer with a single keyframe
        // at frame 1, so later code knows only layers.
        if (def.contains("items")) {
            Layer layer;
            layer.name = "items";
            Keyframe key;
            key.frame = 1;
            loadItems(key, def["items"], file, place + ".items", load);
            layer.keys.push_back(std::move(key));
            cls.layers.push_back(std::move(layer));
        } else if (def.contains("layers")) {
            const json& layers = def["layers"];
            if (!layers.is_array()) fail(file, place + ".layers", "must be a list");
            for (std::size_t li = 0; li < layers.size(); ++li) {
                std::string lp = place + ".layers[" + std::to_string(li) + "]";
                const json& l = layers[li];
                if (!l.is_object()) fail(file, lp, "a layer must be an object");
                for (auto it = l.begin(); it != l.end(); ++it)
                    if (it.key() != "name" && it.key() != "keys" && it.key() != "unmasked")
                        fail(file, lp + "." + it.key(), "unknown key");
                Layer layer;
                if (l.contains("name")) {
                    if (!l["name"].is_string()) fail(file, lp + ".name", "must be a text");
                    layer.name = l["name"].get<std::string>();
                }
                if (l.contains("unmasked")) {
                    if (!l["unmasked"].is_boolean())
                        fail(file, lp + ".unmasked", "must be true or false");
                    layer.unmasked = l["unmasked"].get<bool>();
                }
                if (!l.contains("keys") || !l["keys"].is_array())
                    fail(file, lp + ".keys", "a layer needs a list of keyframes");
                // Starting at 0 lets the first key stand at frame 1. Every later key must be
                // strictly higher, because shownAt() takes the last match as the latest.
                int last = 0;
                for (std::size_t ki = 0; ki < l["keys"].size(); ++ki) {
                    std::string kp = lp + ".keys[" + std::to_string(ki) + "]";
                    const json& k = l["keys"][ki];
                    if (!k.is_object()) fail(file, kp, "a keyframe must be an object");
                    for (auto it = k.begin(); it != k.end(); ++it)
                        if (it.key() != "frame" && it.key() != "tween" && it.key() != "items")
                            fail(file, kp + "." + it.key(), "unknown key");
                    Keyframe key;
                    // A missing frame is passed on as null, so it fails with the same message as a
                    // wrong one.
                    key.frame =
                        frameNumber(k.contains("frame") ? k["frame"] : json(), file, kp + ".frame");
                    if (key.frame <= last)
                        fail(file, kp + ".frame", "keyframes must come in rising frame order");
                    last = key.frame;
                    if (k.contains("tween")) {
                        if (!k["tween"].is_boolean())
                            fail(file, kp + ".tween", "must be true or false");
                        key.tween = k["tween"].get<bool>();
                    }
                    if (k.contains("items")) loadItems(key, k["items"], file, kp + ".items", load);
                    maxFrame = std::max(maxFrame, key.frame);
                    layer.keys.push_back(std::move(key));
                }
                cls.layers.push_back(std::move(layer));
            }
        }
        if (def.contains("labels")) {
            const json& labels = def["labels"];
            if (!labels.is_object())
                fail(file, place + ".labels", "must be an object of label: frame");
            for (auto it = labels.begin(); it != labels.end(); ++it) {
                int f = frameNumber(it.value(), file, place + ".labels." + it.key());
                cls.labels[it.key()] = f;
                maxFrame = std::max(maxFrame, f);
            }
        }
        // Keys at 1 and 12 and a label at 20 make 20 frames. A given "frames" may lengthen that to
        // 40, say, but 15 is refused because the label would lie past the end.
        cls.frames = maxFrame;
        if (def.contains("frames")) {
            int n = frameNumber(def["frames"], file, place + ".frames", bounds::kMaxFrames,
                                "a whole number");
            if (n < maxFrame)
                fail(file, place + ".frames",
                     std::to_string(n) + " frames, but a keyframe or label uses frame " +
                         std::to_string(maxFrame));
            cls.frames = n;
        }
        // Stops are held to the final number of frames and, unlike keys and labels, do not
        // lengthen the clip.
        if (def.contains("stops")) {
            const json& st = def["stops"];
            if (!st.is_array()) fail(file, place + ".stops", "must be a list of frame numbers");
            for (std::size_t i = 0; i < st.size(); ++i)
                cls.stops.insert(frameNumber(
                    st[i], file, place + ".stops[" + std::to_string(i) + "]", cls.frames));
        }
        if (def.contains("mask")) {
            const json& m = def["mask"];
            if (!m.is_array() || m.size() != 4 ||
                !std::all_of(m.begin(), m.end(), [](const json& v) { return v.is_number(); }))
                fail(file, place + ".mask", "must be [x, y, width, height]");
            // Position may be negative, but width and height start at 0, and 0 itself is allowed.
            // The braces below evaluate from left to right, so the first bad number is the one
            // told.
            auto at = [&](int i, double lo) {
                return numberIn(m[static_cast<std::size_t>(i)], file,
                                place + ".mask[" + std::to_string(i) + "]", lo,
                                bounds::kMaxPosition);
            };
            cls.mask = Rect{at(0, -bounds::kMaxPosition), at(1, -bounds::kMaxPosition), at(2, 0),
                            at(3, 0)};
        }
        // Needs every layer and key in its final place, since it compares neighbouring keys.
        assignSpans(cls);
    }

    void loadItems(Keyframe& key, const json& items, const std::string& file,
                   const std::string& place, FileLoad& load) {
        // The index of each item becomes part of its place, which serves the messages and also a
        // text's context; reordering items in the art therefore changes both.
        if (!items.is_array()) fail(file, place, "must be a list");
        for (std::size_t i = 0; i < items.size(); ++i)
            key.items.push_back(
                loadItem(items[i], file, place + "[" + std::to_string(i) + "]", load));
    }

    // Builds one placement. Its class is only named here, and linked once all files are merged;
    // every other value is checked on the spot.
    Placement loadItem(const json& it, const std::string& file, const std::string& place,
                       FileLoad& load) {
        if (!it.is_object()) fail(file, place, "an item must be an object");
        static constexpr std::string_view common[] = {"name",   "x",       "y",     "scaleX",
                                                      "scaleY", "scale",   "alpha", "visible",
                                                      "clip",   "picture", "text"};
        static constexpr std::string_view textKeys[] = {"font",  "size",   "color", "align",
                                                        "width", "height", "fit",   "note"};
        static constexpr std::string_view clipKeys[] = {"settings"};
        auto oneOf = [](const std::string& key, const auto& keys) {
            return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
        };
        const bool isClip = it.contains("clip"), isPicture = it.contains("picture"),
                   isText = it.contains("text");
        // The three flags add up as 0 or 1 each, so this refuses an item with none of the kinds as
        // well as one with two.
        if (isClip + isPicture + isText != 1)
            fail(file, place, "an item must be exactly one of \"clip\", \"picture\" or \"text\"");
        // Keys are allowed by kind: "size" on a picture or "settings" on a text is an unknown key,
        // not one quietly ignored.
        for (auto k = it.begin(); k != it.end(); ++k) {
            if (oneOf(k.key(), common)) continue;
            if (isText && oneOf(k.key(), textKeys)) continue;
            if (isClip && oneOf(k.key(), clipKeys)) continue;
            fail(file, place + "." + k.key(), "unknown key");
        }
        Placement p;
        if (auto name = it.find("name"); name != it.end()) {
            if (!name->is_string()) fail(file, place + ".name", "must be a text");
            p.name = name->get<std::string>();
            // Dotted paths such as "dor.m3.box" separate names by dots, so a name with a dot in it
            // could not be found by path.
            if (p.name.find('.') != std::string::npos)
                fail(file, place + ".name", "a name cannot hold a dot");
        }
        using namespace bounds;
        p.props.x = number(it, "x", 0, file, place, -kMaxPosition, kMaxPosition);
        p.props.y = number(it, "y", 0, file, place, -kMaxPosition, kMaxPosition);
        // "scale" is the fallback for both axes, and an axis given by itself wins: scale 2 with
        // scaleX -2 gives -2 across, mirrored, and 2 down.
        double s = number(it, "scale", 1, file, place, -kMaxScale, kMaxScale);
        p.props.scaleX = number(it, "scaleX", s, file, place, -kMaxScale, kMaxScale);
        p.props.scaleY = number(it, "scaleY", s, file, place, -kMaxScale, kMaxScale);
        p.props.alpha = number(it, "alpha", 1, file, place, 0, 1);
        if (auto visible = it.find("visible"); visible != it.end()) {
            if (!visible->is_boolean()) fail(file, place + ".visible", "must be true or false");
            p.props.visible = visible->get<bool>();
        }
        if (isClip) {
            const json& clip = it["clip"];
            if (!clip.is_string()) fail(file, place + ".clip", "must be a class name");
            p.kind = Placement::Kind::Clip;
            p.source = clip.get<std::string>();
            // Whether the class exists cannot be told yet, because another file may define it. The
            // name is noted with its step and checked in placeClasses().
            load.placed.push_back({p.source, place, load.steps++});
            if (it.contains("settings")) p.settings = settings(it["settings"], file, place);
        } else if (isPicture) {
            const json& path = it["picture"];
            if (!path.is_string()) fail(file, place + ".picture", "must be a picture path");
            p.kind = Placement::Kind::Picture;
            p.source = path.get<std::string>();
            p.picture = picture(p.source, file, place, load);
        } else {
            if (!it["text"].is_string()) fail(file, place + ".text", "must be a text");
            p.kind = Placement::Kind::Text;
            p.source = it["text"].get<std::string>();
            // Only a text that hasWords() accepts gets a context. The leading "clips." is cut off,
            // so "clips.door.items[0]" becomes "door.items[0]".
            if (hasWords(p.source))
                p.textContext = place.substr(place.rfind("clips.", 0) == 0 ? 6 : 0);
            if (it.contains("note")) {
                if (!it["note"].is_string()) fail(file, place + ".note", "must be a text");
                p.textNote = it["note"].get<std::string>();
            }
            auto& st = p.textStyle;
            if (it.contains("font")) {
                if (!it["font"].is_string() || it["font"].get<std::string>() != "font2")
                    fail(file, place + ".font", "the only font is \"font2\"");
            }
            st.size = number(it, "size", 20, file, place, 0, kMaxTextSize, true);
            if (!it.contains("width") || !it.contains("height"))
                fail(file, place, "a text needs \"width\" and \"height\"");
            // Both sides were required just above, so these two fallbacks never apply; the calls
            // only check the range.
            st.width = number(it, "width", 100, file, place, 0, kMaxSide, true);
            st.height = number(it, "height", 24, file, place, 0, kMaxSide, true);
            if (it.contains("color")) {
                // Compiled once and shared. Items load on several threads, and the language lets
                // one of them initialise a static local while the others wait.
                static const std::regex hex("^#[0-9a-fA-F]{6}$");
                if (!it["color"].is_string() ||
                    !std::regex_match(it["color"].get<std::string>(), hex))
                    fail(file, place + ".color", "must be \"#rrggbb\"");
                // The pattern has made sure of six hex digits, so stoul() can neither fail nor
                // overflow: "#ff8000" gives 0xff8000, red in the highest byte of the three.
                st.color = static_cast<std::uint32_t>(
                    std::stoul(it["color"].get<std::string>().substr(1), nullptr, 16));
            }
            if (it.contains("align")) {
                // Anything that is not a text turns into an empty one, which matches no choice and
                // ends in the same fault.
                std::string a = it["align"].is_string() ? it["align"].get<std::string>() : "";
                if (a == "left")
                    st.align = TextAlign::Left;
                else if (a == "center")
                    st.align = TextAlign::Center;
                else if (a == "right")
                    st.align = TextAlign::Right;
                else
                    fail(file, place + ".align", "must be \"left\", \"center\" or \"right\"");
            }
            if (it.contains("fit")) {
                std::string f = it["fit"].is_string() ? it["fit"].get<std::string>() : "";
                if (f != "wrap" && f != "shrink")
                    fail(file, place + ".fit", "must be \"wrap\" or \"shrink\"");
                st.shrink = f == "shrink";
            }
        }
        return p;
    }

    // Reads the named values a clip item may carry, keeping each one's kind. Null, nested objects
    // and lists holding anything but texts are refused.
    std::map<std::string, Setting> settings(const json& s, const std::string& file,
                                            const std::string& place) {
        std::string sp = place + ".settings";
        if (!s.is_object()) fail(file, sp, "must be an object of name: value");
        std::map<std::string, Setting> out;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const json& v = it.value();
            std::string at = sp + "." + it.key();
            if (v.is_boolean()) {
                out[it.key()] = v.get<bool>();
            } else if (v.is_number()) {
                double d = v.get<double>();
                if (!std::isfinite(d)) fail(file, at, "must be a finite number");
                out[it.key()] = d;
            } else if (v.is_string()) {
                out[it.key()] = v.get<std::string>();
            } else if (v.is_array() && std::all_of(v.begin(), v.end(),
                                                   [](const json& e) { return e.is_string(); })) {
                // An empty list passes the test above and is kept as an empty list of texts.
                out[it.key()] = v.get<std::vector<std::string>>();
            } else {
                fail(file, at, "must be a number, true or false, a text or a list of texts");
            }
        }
        return out;
    }

    // An item continues the span of the previous keyframe's item with the same name and
    // source (unnamed items: also at the same place in the list).
    void assignSpans(ClipClass& cls) {
        // Runs on across all layers, so a span number is unique within the class.
        int next = 0;
        for (auto& layer : cls.layers) {
            // Starts afresh for each layer: an item that moves to another layer gets a new span.
            // Only the key just before is compared, so an item in keys 1 and 2, absent from 3 and
            // back in 4 has one span for the first two and a new one in the last.
            const Keyframe* prev = nullptr;
            for (auto& key : layer.keys) {
                // Spans already taken in this key. Two items alike in kind, source and name then
                // pair with two different items of the previous key instead of sharing one span.
                std::set<int> used;
                for (std::size_t i = 0; i < key.items.size(); ++i) {
                    auto& p = key.items[i];
                    int span = -1;
                    if (prev) {
                        for (std::size_t j = 0; j < prev->items.size(); ++j) {
                            const auto& q = prev->items[j];
                            if (q.kind != p.kind || q.source != p.source || q.name != p.name)
                                continue;
                            // Without a name only the place in the list tells items apart, so
                            // putting an unnamed item in front of others can start new spans for
                            // them.
                            if (p.name.empty() && j != i) continue;
                            if (used.count(q.span)) continue;
                            span = q.span;
                            break;
                        }
                    }
                    // No match: the item begins a span here, as every item of a layer's first key
                    // does.
                    if (span < 0) span = next++;
                    used.insert(span);
                    p.span = span;
                }
                prev = &key;
            }
        }
    }

    Library& lib_;
    std::filesystem::path base_;
    // Made from base_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::filesystem::path picturesDir_ = base_ / "pictures";
};

// Builds a library from index text already in memory. `baseDir` is where clip files, pictures and
// sounds are looked for; `fileName` serves only in messages.
std::shared_ptr<Library> Library::fromJson(const std::string& text,
                                           const std::filesystem::path& baseDir,
                                           const std::string& fileName) {
    auto lib = std::shared_ptr<Library>(new Library());
    lib->directory_ = baseDir;
    LibraryLoader loader(*lib, baseDir);
    json j = loader.parse(text, fileName);
    // parse() stands outside because it translates its own exceptions. An ArtError from the loader
    // passes through here unchanged, with its place intact.
    try {
        loader.loadIndex(j, fileName);
    } catch (const json::exception& e) {
        // Every value is checked for its kind before it is read; this is the net under that.
        throw ArtError(fileName + ": " + e.what());
    }
    return lib;
}

std::shared_ptr<Library> Library::loadDirectory(const std::filesystem::path& dir) {
    auto file = dir / "library.json";
    std::optional<std::string> text = fileText(file);
    // Told apart from a faulty index, since the likeliest cause is a wrong folder.
    if (!text)
        throw ArtError(file.string() + ": cannot be read (is " + dir.string() +
                       " a clip library?)");
    return fromJson(*text, dir, file.string());
}

// Gives null for an unknown name. The library owns the class, so the pointer must not be deleted
// or used after the library is gone.
const ClipClass* Library::find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

}  // namespace engine
