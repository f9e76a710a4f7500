/*
 * Lets the browser read PNG, JPEG and SVG bytes and draws the result into premultiplied bitmaps.
 * Reading is asynchronous but drawing is not, so a JavaScript map keeps each image and its state
 * under a key made from the bytes. read() calls back through the main queue once a read is over,
 * after which decode() can draw from the map. Asked too early, decode() and drawSvg() start the
 * read themselves and fail with a message. An image stays in the map until forget() removes it.
 */
#include "web/picture_decoder.hpp"

#include "frontend/picture_size.hpp"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>

// clang-format off
// The images the browser has read, by a key of their bytes: {state: 0 reading, 1 read,
// 2 unreadable, image, waiters}. Returns the state, starting the read when it is new; a
// waiting ticket is answered through _sixrooms_image_read once the read is over.
EM_JS(int, sixrooms_image_state, (const char* key, const char* bytes, int length,
                                  const char* type, int ticket), {
    const images = Module.sixroomsImages || (Module.sixroomsImages = new Map());
    const k = UTF8ToString(key);
    let entry = images.get(k);
    if (!entry) {
        entry = {state: 0, image: new Image(), waiters: []};
        // Stored before the read begins, so a second request for the same bytes joins this one
        // instead of starting another.
        images.set(k, entry);
        // slice() copies the bytes out of the program's memory, so the caller's string need not
        // live until the browser has finished.
        const url = URL.createObjectURL(
            new Blob([HEAPU8.slice(bytes, bytes + length)], {type: UTF8ToString(type)}));
        // The state is set before the waiters are told, so they find the read finished. The list
        // is emptied first, so a ticket is not answered twice.
        const over = (state) => {
            URL.revokeObjectURL(url);
            entry.state = state;
            const waiters = entry.waiters;
            entry.waiters = [];
            waiters.forEach((t) => Module._sixrooms_image_read(t));
        };
        entry.image.onload = () => over(1);
        entry.image.onerror = () => over(2);
        entry.image.src = url;
    }
    if (entry.state === 0 && ticket) entry.waiters.push(ticket);
    return entry.state;
});

EM_JS(void, sixrooms_image_forget, (const char* key), {
    if (Module.sixroomsImages) Module.sixroomsImages.delete(UTF8ToString(key));
});

// The image's own size in pixels (0 x 0 for a document that gives none).
EM_JS(void, sixrooms_image_size, (const char* key, int* size), {
    const image = Module.sixroomsImages.get(UTF8ToString(key)).image;
    HEAP32[size >> 2] = image.naturalWidth;
    HEAP32[(size >> 2) + 1] = image.naturalHeight;
});

// Draws the image over a bitmap of width x height premultiplied 0xAARRGGBB pixels, its box of
// boxWidth x boxHeight mapped to pixels by (sx, sy, tx, ty).
EM_JS(void, sixrooms_image_draw, (const char* key, int width, int height, double boxWidth,
                                  double boxHeight, double sx, double sy, double tx, double ty,
                                  uint32_t* pixels), {
    const image = Module.sixroomsImages.get(UTF8ToString(key)).image;
    let canvas = Module.sixroomsDecodeCanvas;
    if (!canvas) {
        // One canvas serves all draws. Setting its width and height below clears it even when the
        // size stays the same. willReadFrequently suits the pixel readback that ends each draw.
        canvas = Module.sixroomsDecodeCanvas = document.createElement("canvas");
        Module.sixroomsDecodeContext = canvas.getContext("2d", {willReadFrequently: true});
    }
    canvas.width = width;
    canvas.height = height;
    const context = Module.sixroomsDecodeContext;
    const words = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height);
    if (words.some((p) => p !== 0)) {
        // The bitmap already holds something, so its pixels go onto the canvas first and the image
        // is blended over them. A bitmap of zeros skips this, as the cleared canvas is already
        // transparent.
        const under = context.createImageData(width, height);
        const d = under.data;
        for (let i = 0; i < words.length; ++i) {
            const p = words[i], a = p >>> 24;
            // Canvas image data is not premultiplied, so the colour is divided by its alpha: 64 at
            // alpha 128 becomes 128. Alpha 0 gives 0, which avoids dividing by zero.
            const un = (c) => (a ? Math.min(255, Math.round((c * 255) / a)) : 0);
            d[4 * i] = un((p >>> 16) & 255);
            d[4 * i + 1] = un((p >>> 8) & 255);
            d[4 * i + 2] = un(p & 255);
            d[4 * i + 3] = a;
        }
        context.putImageData(under, 0, 0);
    }
    context.setTransform(sx, 0, 0, sy, tx, ty);
    context.drawImage(image, 0, 0, boxWidth, boxHeight);
    context.setTransform(1, 0, 0, 1, 0, 0);
    const d = context.getImageData(0, 0, width, height).data;
    for (let i = 0; i < words.length; ++i) {
        const a = d[4 * i + 3];
        // Premultiplies again, adding 127 to round to the nearest value: 200 at alpha 128 is
        // (25600 + 127) / 255, cut to 100.
        const pre = (c) => ((c * a + 127) / 255) | 0;
        words[i] = ((a << 24) | (pre(d[4 * i]) << 16) | (pre(d[4 * i + 1]) << 8) |
                    pre(d[4 * i + 2])) >>> 0;
    }
});
// clang-format on

namespace web {
namespace {

PagePictureDecoder* gDecoder = nullptr;

// The kinds of file the game reads, as the browser names them; empty for any other.
std::string typeOf(const std::string& bytes) {
    if (frontend::looksLikeMarkup(bytes)) return "image/svg+xml";
    // The kind is told from the leading bytes, never from a file name. Shorter input simply fails
    // to match.
    if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0) return "image/png";
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0) return "image/jpeg";
    return {};
}

// The browser's images are kept by their bytes: FNV-1a 64 and the length.
std::string keyOf(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    // The product is meant to wrap at 64 bits, which unsigned arithmetic guarantees.
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    // Room for 16 hex digits, a dash, up to 20 digits of length and the closing zero: 38
    // characters.
    char key[40];
    std::snprintf(key, sizeof key, "%016llx-%zu", static_cast<unsigned long long>(h), bytes.size());
    return key;
}

// These values must match the states that sixrooms_image_state returns, as they cross over as
// plain integers.
enum State { Reading = 0, Read = 1, Unreadable = 2 };

// Asking also starts the read of bytes not seen before. With ticket 0 the caller learns the state
// but nobody is called when the read ends.
int stateOf(const std::string& key, const std::string& bytes, const std::string& type,
            int ticket = 0) {
    return sixrooms_image_state(key.c_str(), bytes.data(), static_cast<int>(bytes.size()),
                                type.c_str(), ticket);
}

}  // namespace

PagePictureDecoder::PagePictureDecoder(frontend::MainQueue& queue) : queue_(queue) {
    // The browser's answers arrive in a plain C function, which finds the decoder by this pointer.
    gDecoder = this;
}

std::shared_ptr<engine::Bitmap> PagePictureDecoder::decode(const std::string& bytes, int maxSide,
                                                           std::string& error) const {
    if (bytes.empty()) {
        error = "not a picture (the file is empty)";
        return nullptr;
    }
    std::string type = typeOf(bytes);
    if (type.empty()) {
        error = "not a picture (neither PNG, JPEG nor SVG)";
        return nullptr;
    }
    std::string key = keyOf(bytes);
    switch (stateOf(key, bytes, type)) {
        case Reading:
            error = "a picture the browser is still reading";
            return nullptr;
        case Unreadable:
            error = "not a picture (the browser cannot read it)";
            return nullptr;
        default:
            break;
    }
    int size[2] = {0, 0};
    sixrooms_image_size(key.c_str(), size);
    double w = size[0], h = size[1];
    if (w <= 0 || h <= 0) {
        error = "not a picture (it gives no size)";
        return nullptr;
    }
    // The image's own size is judged before it is fitted to maxSide. The assignment also leaves
    // error empty when there is no problem.
    if (error = frontend::sizeProblem(w, h); !error.empty()) return nullptr;
    frontend::fitInside(w, h, maxSide);
    auto bitmap = std::make_shared<engine::Bitmap>(static_cast<int>(w), static_cast<int>(h));
    // The box already has the fitted size, so it is drawn at scale 1 with no offset.
    sixrooms_image_draw(key.c_str(), bitmap->width(), bitmap->height(), w, h, 1, 1, 0, 0,
                        bitmap->data());
    return bitmap;
}

bool PagePictureDecoder::drawSvg(const std::string& svg, double width, double height,
                                 const engine::Transform& t, engine::Bitmap& into,
                                 std::string& error) const {
    // Nothing to draw counts as success, and no read is started for it.
    if (into.width() == 0 || into.height() == 0) return true;
    std::string key = keyOf(svg);
    switch (stateOf(key, svg, "image/svg+xml")) {
        case Reading:
            error = "the browser is still reading it";
            return false;
        case Unreadable:
            error = "the browser cannot read it as an SVG document";
            return false;
        default:
            sixrooms_image_draw(key.c_str(), into.width(), into.height(), width, height, t.sx, t.sy,
                                t.tx, t.ty, into.data());
            return true;
    }
}

bool PagePictureDecoder::ready(const std::string& svg) const {
    // An unreadable document is ready too, since more waiting would not change it. The first call
    // starts the read, so a caller can simply ask again later.
    return stateOf(keyOf(svg), svg, "image/svg+xml") != Reading;
}

void PagePictureDecoder::read(const std::string& bytes, std::function<void()> then) {
    int ticket = next_++;
    // Stored before the state is asked, so the answer finds it. Only a read still under way leaves
    // the ticket with the browser; empty or unknown bytes and finished reads are answered by the
    // direct readDone() below, so one of the two paths answers.
    waiting_[ticket] = std::move(then);
    std::string type = typeOf(bytes);
    // Bytes of no kind the browser is given are not read: decode() says what they are.
    if (bytes.empty() || type.empty() || stateOf(keyOf(bytes), bytes, type, ticket) != Reading)
        readDone(ticket);
}

void PagePictureDecoder::forget(const std::string& bytes) {
    sixrooms_image_forget(keyOf(bytes).c_str());
}

void PagePictureDecoder::readDone(int ticket) {
    // Posted even when the result is already known, so the callback never runs inside read() or
    // the browser's event.
    queue_.post([this, ticket] {
        auto it = waiting_.find(ticket);
        if (it == waiting_.end()) return;
        auto then = std::move(it->second);
        // Removed before the call, so a repeated answer does nothing and the callback may start
        // another read().
        waiting_.erase(it);
        if (then) then();
    });
}

}  // namespace web

extern "C" {

// The browser has read (or given up on) the bytes of read ticket `ticket`.
EMSCRIPTEN_KEEPALIVE void sixrooms_image_read(int ticket) {
    if (web::gDecoder) web::gDecoder->readDone(ticket);
}
}
