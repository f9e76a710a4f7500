/*
 * Keeps the device services in memory and lets a caller drive them by hand. Values set in the
 * store are readable at once, but reach the second map, the one that is measured, only through
 * flush. Network and application notices run their handlers synchronously, in the order they were
 * registered. Picture loads take two steps: load settles the result and queues it, and deliver
 * later runs the callbacks.
 */
#include "engine/fakes.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

std::optional<Value> MemoryStore::read(const std::string& key) const {
    auto it = memory_.find(key);
    if (it == memory_.end()) return std::nullopt;
    return it->second;
}

void MemoryStore::set(const std::string& key, const Value& value) {
    memory_[key] = value;
}

bool MemoryStore::flush() {
    disk_ = memory_;
    ++flushes_;
    return true;
}

void MemoryStore::clear() {
    memory_.clear();
    disk_.clear();
}

std::size_t MemoryStore::size() const {
    // Measures flushed data, so values set since the last flush do not count. Nothing flushed
    // gives 0, not the 2 characters of an empty JSON object.
    if (disk_.empty()) return 0;
    // The size the record would have as a file: its JSON text.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : disk_) j[k] = v.toString();
    return j.dump().size();
}

void FakeNetwork::setOnline(bool online, bool notify) {
    setInterfaces({{"wlan0", online}}, notify);
}

void FakeNetwork::setInterfaces(std::vector<NetInterface> list, bool notify) {
    interfaces_ = std::move(list);
    if (!notify) return;
    // Looping over a copy lets a handler register another one without invalidating the loop; the
    // newcomer first runs at the next notice.
    auto handlers = handlers_;
    for (auto& h : handlers) h();
}

bool FakeNetwork::online() const {
    for (const auto& i : interfaces_)
        if (i.active) return true;
    return false;
}

namespace {
void runAll(const std::vector<std::function<void()>>& hs) {
    auto copy = hs;
    for (auto& h : copy) h();
}
}  // namespace

void FakeApplication::activate() {
    // Set before the handlers run, so one that asks for the state already sees the new one.
    foreground_ = true;
    runAll(activate_);
}

void FakeApplication::deactivate() {
    foreground_ = false;
    runAll(deactivate_);
}

void FakeApplication::invoke() {
    runAll(invoke_);
}

void FakeApplication::exiting() {
    runAll(exiting_);
}

void FakePictureLoader::load(const std::string& address,
                             std::function<void(const LoadedPicture&)> done) {
    requested.push_back(address);
    auto it = table.find(address);
    LoadedPicture r;
    if (it != table.end())
        r = it->second;
    else
        r.error = "no such picture: " + address;
    // The answer is fixed here: changing the table between load and deliver does not alter a
    // queued result.
    waiting_.emplace_back(std::move(r), std::move(done));
}

void FakePictureLoader::deliver() {
    // The queue is emptied before any callback runs, so a load started inside a callback waits for
    // the next deliver instead of growing the list being walked.
    auto w = std::move(waiting_);
    waiting_.clear();
    for (auto& [r, done] : w) done(r);
}

std::shared_ptr<Bitmap> FakePictureDecoder::decode(const std::string&, int,
                                                   std::string& error) const {
    error = "the stand-in decoder reads no picture files";
    return nullptr;
}

bool FakePictureDecoder::drawSvg(const std::string&, double width, double height,
                                 const Transform& t, Bitmap& into, std::string&) const {
    ++drawn;
    Rect r = t.apply(Rect{0, 0, width, height});
    // Rounds outwards and clips to the bitmap: a span from 1.2 to 3.5 fills columns 1 to 3.
    int x0 = std::max(0, static_cast<int>(std::floor(r.x)));
    int y0 = std::max(0, static_cast<int>(std::floor(r.y)));
    int x1 = std::min(into.width(), static_cast<int>(std::ceil(r.right())));
    int y1 = std::min(into.height(), static_cast<int>(std::ceil(r.bottom())));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) into.at(x, y) = 0xffffffffu;
    return true;
}

}  // namespace engine
