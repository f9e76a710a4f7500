// One clip file of the art, in a library whose root is the file's first class: it loads (and
// then plays) or is refused with an ArtError, never anything else.
#include "fuzz/common.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        auto f = fuzz::scratch() / "clip";
        std::filesystem::create_directories(f / "clips");
        fuzz::linkArt(f, "pictures");
        return f;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string root = "Root";
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_object() && doc.contains("clips") && doc["clips"].is_object() &&
        !doc["clips"].empty())
        root = doc["clips"].begin().key();
    nlohmann::json index = {{"root", root}, {"clips", {"clips/fuzz.json"}}};
    std::string indexText = index.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    fuzz::write(folder / "library.json", indexText.data(), indexText.size());
    fuzz::write(folder / "clips" / "fuzz.json", text.data(), text.size());
    fuzz::loadAndPlay(folder);
    return 0;
}
