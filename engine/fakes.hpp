#pragma once
// Scriptable stand-ins for the device services, for tests and headless runs. Notices are
// delivered at once, on the caller's thread, when a test or script drives them.
#include "engine/platform.hpp"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class MemoryStore : public Store {
public:
    std::optional<Value> read(const std::string& key) const override;
    void set(const std::string& key, const Value& value) override;
    bool flush() override;
    void clear() override;
    std::size_t size() const override;
    // What the last flush wrote (the "disk"), key by key.
    const std::map<std::string, Value>& flushed() const { return disk_; }
    int flushCount() const { return flushes_; }

private:
    std::map<std::string, Value> memory_;
    std::map<std::string, Value> disk_;
    int flushes_ = 0;
};

class FakeNetwork : public Network {
public:
    explicit FakeNetwork(bool online = true) { setOnline(online, false); }
    std::vector<NetInterface> interfaces() const override { return interfaces_; }
    void onChange(std::function<void()> handler) override {
        handlers_.push_back(std::move(handler));
    }
    // One active interface, or all inactive; then the change notice, if asked.
    void setOnline(bool online, bool notify = true);
    // Any list (an empty one: a device that lists no interfaces), then the change notice.
    void setInterfaces(std::vector<NetInterface> list, bool notify = true);
    bool online() const;

private:
    std::vector<NetInterface> interfaces_;
    std::vector<std::function<void()>> handlers_;
};

class FakeApplication : public Application {
public:
    explicit FakeApplication(std::string arch = "ARM") : arch_(std::move(arch)) {}
    void onActivate(std::function<void()> h) override { activate_.push_back(std::move(h)); }
    void onDeactivate(std::function<void()> h) override { deactivate_.push_back(std::move(h)); }
    void onInvoke(std::function<void()> h) override { invoke_.push_back(std::move(h)); }
    void onExiting(std::function<void()> h) override { exiting_.push_back(std::move(h)); }
    void quit() override { quitRequested_ = true; }
    void keepAwake(bool awake) override { awake_ = awake; }
    std::string architecture() const override { return arch_; }

    void activate();
    void deactivate();
    void invoke();
    void exiting();
    bool foreground() const { return foreground_; }
    bool quitRequested() const { return quitRequested_; }
    bool keptAwake() const { return awake_; }

private:
    std::string arch_;
    bool foreground_ = true;
    bool quitRequested_ = false;
    bool awake_ = false;
    std::vector<std::function<void()>> activate_, deactivate_, invoke_, exiting_;
};

class FakeBrowser : public Browser {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Silent: records what the game asked for.
class FakeSound : public Sound {
public:
    void play(const std::string& name) override { played.push_back(name); }
    void stopAll() override { ++stops; }
    void setMuted(bool muted) override { muted_ = muted; }
    bool muted() const override { return muted_; }
    std::vector<std::string> played;  // every request, muted or not
    int stops = 0;

private:
    bool muted_ = false;
};

// Answers loads from a table of addresses; unknown addresses fail. Results wait in a queue
// until deliver() (the main loop's turn), as a real loader's would.
class FakePictureLoader : public PictureLoader {
public:
    void load(const std::string& address, std::function<void(const LoadedPicture&)> done) override;
    void deliver();
    std::map<std::string, LoadedPicture> table;
    std::vector<std::string> requested;

private:
    std::vector<std::pair<LoadedPicture, std::function<void(const LoadedPicture&)>>> waiting_;
};

// Reads no picture files; draws every SVG document as its rectangle filled with opaque white,
// which is enough to tell a drawn document from the snow's own round flake.
class FakePictureDecoder : public PictureDecoder {
public:
    std::shared_ptr<Bitmap> decode(const std::string& bytes, int maxSide,
                                   std::string& error) const override;
    bool drawSvg(const std::string& svg, double width, double height, const Transform& t,
                 Bitmap& into, std::string& error) const override;
    bool ready(const std::string&) const override { return documentsReady; }
    mutable std::atomic<int> drawn{0};  // documents may be drawn on several threads at once
    // False: documents are still being read, as a page's browser reads them on its own time.
    bool documentsReady = true;
};

// One of every fake service, for a game that runs without a device.
struct FakeDevices {
    explicit FakeDevices(bool online = true, std::string arch = "ARM")
        : network(online), app(std::move(arch)) {}
    MemoryStore store;
    FakeNetwork network;
    FakeApplication app;
    FakeBrowser browser;
    FakeSound sound;
    FakePictureLoader pictures;
    FakePictureDecoder decoder;
    Platform platform() {
        return {.store = &store,
                .network = &network,
                .app = &app,
                .browser = &browser,
                .sound = &sound,
                .pictures = &pictures,
                .decoder = &decoder,
                .ads = nullptr,
                .videoAds = nullptr,
                .rating = nullptr,
                .playerSettings = nullptr,
                .languages = {}};
    }
};

}  // namespace engine
