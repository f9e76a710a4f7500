#pragma once
// What the game needs of the device, as abstract services. The desktop implementations live in
// frontend/; scriptable fakes for tests and headless runs live in engine/fakes.hpp. Every
// notice is delivered on the game's one thread: implementations that watch the system from a
// worker hand their results to the main loop first.
#include "engine/adverts.hpp"
#include "engine/bitmap.hpp"
#include "engine/geometry.hpp"
#include "engine/value.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One named record of key/value pairs that survives the app.
class Store {
public:
    virtual ~Store() = default;
    virtual std::optional<Value> read(const std::string& key) const = 0;
    // Sets the value in memory; flush() writes the record to disk.
    virtual void set(const std::string& key, const Value& value) = 0;
    // Returns false when the record could not be written (the old record then stays intact).
    virtual bool flush() = 0;
    // Empties the record and removes it from disk.
    virtual void clear() = 0;
    // Size in bytes of the record as stored; 0 when nothing is stored.
    virtual std::size_t size() const = 0;
};

struct NetInterface {
    std::string name;
    bool active = false;
};

class Network {
public:
    virtual ~Network() = default;
    virtual std::vector<NetInterface> interfaces() const = 0;
    // Called when the set of interfaces or their state may have changed.
    virtual void onChange(std::function<void()> handler) = 0;
};

class Application {
public:
    virtual ~Application() = default;
    virtual void onActivate(std::function<void()> handler) = 0;
    virtual void onDeactivate(std::function<void()> handler) = 0;
    // The invoke notice: the app was started (or brought up again) by the system.
    virtual void onInvoke(std::function<void()> handler) = 0;
    // The platform is about to end the app (a desktop window being closed): last chance to save.
    virtual void onExiting(std::function<void()> handler) = 0;
    virtual void quit() = 0;
    virtual void keepAwake(bool awake) = 0;
    // "ARM" on 32- and 64-bit ARM devices; otherwise what the platform reports ("x86", "x64").
    virtual std::string architecture() const = 0;
};

class Browser {
public:
    virtual ~Browser() = default;
    // Opens the page in the system browser; the address is never run through a shell.
    virtual void open(const std::string& url) = 0;
};

// Short sounds named by the art ("Button", "PickUp"; the game's list is game/context/sound.hpp).
class Sound {
public:
    virtual ~Sound() = default;
    // Starts the sound once, over whatever is playing. An unknown name, a muted player or a
    // device without sound plays nothing.
    virtual void play(const std::string& name) = 0;
    virtual void stopAll() = 0;
    // Muting also silences what is playing.
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;
};

struct LoadedPicture {
    bool ok = false;
    std::string error;  // when !ok, or when there is no bitmap: what went wrong, for a message
    std::string bytes;  // the picture file's bytes (PNG, JPEG or SVG)
    // The bytes decoded, when they are a picture the loader can read (see PictureDecoder).
    std::shared_ptr<const Bitmap> bitmap;
};

// Turns picture files into pixels, and draws the art's SVG documents into bitmaps.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // Decodes a picture file (PNG, JPEG, SVG ...) at its own size, made smaller, keeping its
    // shape, when a side is longer than maxSide. Null when the bytes are not a picture it can
    // read; `error` then says why.
    virtual std::shared_ptr<Bitmap> decode(const std::string& bytes, int maxSide,
                                           std::string& error) const = 0;
    // Draws an SVG document of the given size over the bitmap, document units mapped to pixels
    // by `t`. False, with `error`, when the document cannot be drawn. Called from several
    // threads at once (each with its own bitmap).
    virtual bool drawSvg(const std::string& svg, double width, double height, const Transform& t,
                         Bitmap& into, std::string& error) const = 0;
    // Whether drawSvg can draw the document now. A decoder that reads documents on its own time
    // (a web page's browser) starts reading it when first asked and says false until it has;
    // a document it cannot read at all is ready too, for drawSvg to say why.
    virtual bool ready(const std::string& svg) const {
        (void)svg;
        return true;
    }
};

class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    // Loads a file path, a file:// address or an http(s):// address. The result arrives later,
    // on the main loop, never inside this call.
    virtual void load(const std::string& address,
                      std::function<void(const LoadedPicture&)> done) = 0;
};

// The services handed to the game. Pointers are never null while the game runs, except the
// advert and rating clients: a device without one is a device where it is not supported.
// Build it with every member named (`{.store = &store, ..., .rating = nullptr}`): the members
// have no start values, so a service left out is a warning (an error in CI) instead of a mode
// that quietly runs without it.
struct Platform {
    Store* store;
    Network* network;
    Application* app;
    Browser* browser;
    Sound* sound;
    PictureLoader* pictures;
    PictureDecoder* decoder;
    AdNetwork* ads;
    VideoAdNetwork* videoAds;
    RatingService* rating;
    // The player's settings (sound muted, ...): a record of their own beside the save record,
    // never inside it. May be null: the settings then last as long as the run.
    Store* playerSettings;
    // The languages the player's system prefers, best first ("de-DE", "en"); may be empty.
    std::vector<std::string> languages;
};

}  // namespace engine
