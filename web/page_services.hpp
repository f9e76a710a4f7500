#pragma once
// The device services of a web page: the save record in the browser's storage, the browser's
// own idea of being online, new tabs for links, and pictures fetched by the browser.
#include "engine/platform.hpp"
#include "frontend/main_queue.hpp"
#include "frontend/store_file.hpp"
#include "frontend/window.hpp"
#include "web/picture_decoder.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace web {

// The browser's languages, best first (navigator.languages).
std::vector<std::string> browserLanguages();

// The desktop's record file, kept in a folder the page mirrors into IndexedDB. Every flush
// (and every clear) is copied there at once; the page copies it again when it is hidden.
class PageStore : public engine::Store {
public:
    explicit PageStore(const std::string& folder) : file_(folder) {}
    // Another record of the folder: `name`.json, told as `what` in messages (the player's
    // settings).
    PageStore(const std::string& folder, const std::string& name, std::string what)
        : file_(folder, name, std::move(what)) {}
    std::optional<engine::Value> read(const std::string& key) const override {
        return file_.read(key);
    }
    void set(const std::string& key, const engine::Value& value) override { file_.set(key, value); }
    bool flush() override;
    void clear() override;
    std::size_t size() const override { return file_.size(); }

private:
    frontend::FileStore file_;
};

// One interface, "browser", active while the browser says it is online. The page's online and
// offline events are the change notices.
class PageNetwork : public engine::Network {
public:
    explicit PageNetwork(frontend::MainQueue& queue);
    std::vector<engine::NetInterface> interfaces() const override;
    void onChange(std::function<void()> handler) override;
    // The page's events land here (from the browser, between frames).
    void changed();

private:
    frontend::MainQueue& queue_;
    std::vector<std::function<void()>> handlers_;
};

// The window's application, with the processor the browser reports (asked before the game
// starts); phones that do not tell are taken for the ARM devices they nearly all are.
class PageApplication : public frontend::SdlApplication {
public:
    std::string architecture() const override;
};

// Links open in a new tab, cut off from this page.
class PageBrowser : public engine::Browser {
public:
    void open(const std::string& url) override;
};

// Pictures fetched by the browser (an address) or read from the page's files (a path), and
// decoded by the browser before they are handed over, as large as the desktop's loader makes
// them.
class PagePictureLoader : public engine::PictureLoader {
public:
    static constexpr int kMaxPictureSide = 2048;
    PagePictureLoader(frontend::MainQueue& queue, PagePictureDecoder& decoder)
        : queue_(queue), decoder_(decoder) {}
    void load(const std::string& address,
              std::function<void(const engine::LoadedPicture&)> done) override;
    // The browser's answer to request `id`.
    void fetched(int id, engine::LoadedPicture picture);

private:
    frontend::MainQueue& queue_;
    PagePictureDecoder& decoder_;
    int next_ = 1;
    std::map<int, std::function<void(const engine::LoadedPicture&)>> waiting_;
    std::map<int, std::string> addresses_;
};

}  // namespace web
