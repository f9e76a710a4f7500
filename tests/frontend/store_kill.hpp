#pragma once
// A child that flushes the save record for ever, each flush holding a counter and parts that
// belong to it, and the check of what a kill left behind. Shared by the store's kill test and
// the kill benchmark.
#include "frontend/store_file.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace storekill {

inline std::size_t payloadLength(long counter) {
    return 200 + static_cast<std::size_t>(counter * 7919 % 60000);
}
inline char payloadChar(long counter) {
    return static_cast<char>('a' + counter % 26);
}

// Writes one byte on `ready` once loaded, then flushes counter after counter; with `report`,
// writes each counter there once its flush has returned.
[[noreturn]] inline void flushForever(const std::filesystem::path& folder, int ready,
                                      int report = -1) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    frontend::FileStore store(folder);
    long counter = store.read("counter") ? static_cast<long>(store.read("counter")->asNumber()) : 0;
    // Start the clock only now, so the kills fall on flushes rather than on loading.
    (void)!::write(ready, "r", 1);
    for (;;) {
        ++counter;
        store.set("counter", static_cast<double>(counter));
        store.set("payload", std::string(payloadLength(counter), payloadChar(counter)));
        store.set("tail", engine::Value::List(static_cast<std::size_t>(counter % 40),
                                              static_cast<double>(counter)));
        if (!store.flush()) ::_exit(3);
        if (report >= 0) (void)!::write(report, &counter, sizeof counter);
    }
}

// The counter of the one flush the file holds, or -1 and a message saying what is wrong with it.
inline long checkRecord(const std::filesystem::path& file, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        problem = "not a JSON object";
        return -1;
    }
    if (!doc.contains("counter") || !doc["counter"].is_number()) {
        problem = "no counter";
        return -1;
    }
    long counter = doc["counter"].get<long>();
    const auto& payload = doc["payload"];
    if (!payload.is_string() ||
        payload.get<std::string>() != std::string(payloadLength(counter), payloadChar(counter))) {
        problem = "payload does not belong to counter " + std::to_string(counter);
        return -1;
    }
    const auto& tail = doc["tail"];
    bool tailBelongs = tail.is_array() && tail.size() == static_cast<std::size_t>(counter % 40);
    for (const auto& e : tail) tailBelongs = tailBelongs && e == counter;
    if (!tailBelongs) {
        problem = "tail does not belong to counter " + std::to_string(counter);
        return -1;
    }
    return counter;
}

}  // namespace storekill
