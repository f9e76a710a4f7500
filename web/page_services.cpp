/*
 * Connects the engine's store, network, application, browser and picture interfaces to the page
 * through small JavaScript functions. A picture request gets an id in load(). Its bytes come back
 * through fetched(), called by the page for a web address or directly for a file. The decoder then
 * turns them into a bitmap, and the stored callback runs from the main queue. Network changes take
 * the same queue, so the game's handlers run on the loop's turn.
 */
#include "web/page_services.hpp"

#include "frontend/architecture.hpp"
#include "frontend/browser.hpp"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// clang-format off
EM_JS(void, sixrooms_persist, (), { Module.sixroomsPersist(); });
EM_JS(int, sixrooms_online, (), { return navigator.onLine ? 1 : 0; });
// stringToNewUTF8 allocates the text on the program's heap, so the C++ caller has to free it. The
// same holds for the language list below.
EM_JS(char*, sixrooms_machine, (), { return stringToNewUTF8(Module.sixroomsMachine || ""); });
EM_JS(char*, sixrooms_languages, (), {
    var list = navigator.languages || (navigator.language ? [navigator.language] : []);
    return stringToNewUTF8(Array.prototype.join.call(list, " "));
});
EM_JS(void, sixrooms_open_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
EM_JS(void, sixrooms_fetch, (int id, const char* address), {
    Module.sixroomsFetch(id, UTF8ToString(address));
});
// clang-format on

namespace web {
namespace {
PagePictureLoader* gLoader = nullptr;
}

std::vector<std::string> browserLanguages() {
    char* list = sixrooms_languages();
    std::vector<std::string> out;
    // The list arrives joined by spaces, so reading word by word splits it again: "de-CH en" gives
    // two entries in the browser's order.
    std::istringstream in(list ? list : "");
    for (std::string tag; in >> tag;) out.push_back(tag);
    std::free(list);
    return out;
}

bool PageStore::flush() {
    bool ok = file_.flush();
    // The page is asked to copy the folder only after the file was written; a failed flush asks
    // for nothing.
    if (ok) sixrooms_persist();
    return ok;
}

void PageStore::clear() {
    file_.clear();
    sixrooms_persist();
}

PageNetwork::PageNetwork(frontend::MainQueue& queue) : queue_(queue) {}

std::vector<engine::NetInterface> PageNetwork::interfaces() const {
    return {{"browser", sixrooms_online() != 0}};
}

void PageNetwork::onChange(std::function<void()> handler) {
    handlers_.push_back(std::move(handler));
}

void PageNetwork::changed() {
    // On the loop's next turn, with the game's other work, never inside the browser's event.
    queue_.post([this] {
        // A handler may register another one through onChange() while it runs; looping over a copy
        // keeps that from invalidating the iteration.
        auto copy = handlers_;
        for (auto& h : copy)
            if (h) h();
    });
}

std::string PageApplication::architecture() const {
    char* machine = sixrooms_machine();
    std::string m = machine ? machine : "";
    std::free(machine);
    return m.empty() ? "ARM" : frontend::architectureOfMachine(m);
}

void PageBrowser::open(const std::string& url) {
    // Checked before the tab is opened, because window.open would also accept other schemes, such
    // as javascript: ones.
    if (!frontend::SystemBrowser::opens(url)) {
        std::fprintf(
            stderr,
            "sixrooms: not opening \"%s\": only http, https and mailto addresses are opened\n",
            url.c_str());
        return;
    }
    sixrooms_open_tab(url.c_str());
}

void PagePictureLoader::load(const std::string& address,
                             std::function<void(const engine::LoadedPicture&)> done) {
    int id = next_++;
    // Both entries must exist before the request starts, since the answer is matched to its
    // callback and address by id alone.
    waiting_[id] = std::move(done);
    addresses_[id] = address;
    // The page answers through a plain C function, which finds the loader by this pointer.
    gLoader = this;
    bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    if (web) {
        sixrooms_fetch(id, address.c_str());
        return;
    }
    engine::LoadedPicture p;
    std::string path = address.rfind("file://", 0) == 0 ? address.substr(7) : address;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // Inserting an empty buffer sets the stream's fail bit, so an empty file is reported as one
    // that cannot be read.
    if (in && (bytes << in.rdbuf())) {
        p.ok = true;
        p.bytes = bytes.str();
    } else {
        p.error = "cannot read " + path;
    }
    fetched(id, std::move(p));
}

void PagePictureLoader::fetched(int id, engine::LoadedPicture picture) {
    // Results reach the game on the loop's turn, never inside load(): the decoder's answer
    // always comes on a later one.
    auto deliver = [this, id](engine::LoadedPicture p) {
        // The entry is taken out before the callback runs, so an id is answered once and the
        // callback may itself call load().
        auto it = waiting_.find(id);
        if (it == waiting_.end()) return;
        auto done = std::move(it->second);
        waiting_.erase(it);
        addresses_.erase(id);
        if (done) done(p);
    };
    if (!picture.ok) {
        queue_.post([deliver, picture = std::move(picture)] { deliver(picture); });
        return;
    }
    // Shared because the bytes must outlive this call: the later callback finds the browser's
    // image by the same bytes, to decode it and then to forget it.
    auto shared = std::make_shared<engine::LoadedPicture>(std::move(picture));
    decoder_.read(shared->bytes, [this, id, shared, deliver] {
        std::string why;
        shared->bitmap = decoder_.decode(shared->bytes, kMaxPictureSide, why);
        // Done before deliver(), which erases the address. The text reads like "/art/a.txt is not
        // a picture (neither PNG, JPEG nor SVG)".
        if (!shared->bitmap) shared->error = addresses_[id] + " is " + why;
        decoder_.forget(shared->bytes);
        deliver(std::move(*shared));
    });
}

}  // namespace web

extern "C" {

// Called by the page when the browser has the picture (ok) or gave up (error text).
EMSCRIPTEN_KEEPALIVE void sixrooms_fetched(int id, int ok, const char* data, int length,
                                           const char* error) {
    if (!web::gLoader) return;
    engine::LoadedPicture p;
    p.ok = ok != 0;
    // Copied by length, since picture bytes may contain zeros.
    if (p.ok)
        p.bytes.assign(data, static_cast<std::size_t>(length));
    else
        p.error = error ? error : "the download failed";
    web::gLoader->fetched(id, std::move(p));
}
}
