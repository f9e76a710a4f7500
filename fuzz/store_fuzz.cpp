// The save record's file: whatever the bytes, reading gives a record or a reason; a record read
// is written back as text that reads as the same record. The game then reads its saved game
// from the record: what it takes, written back and read again, is the same game without a
// problem.
#include "engine/fakes.hpp"
#include "frontend/store_file.hpp"
#include "fuzz/common.hpp"
#include "game/state/save_record.hpp"

#include <cstdint>

using frontend::FileStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    FileStore::Values values;
    std::string problem = FileStore::parseRecord(text, values);
    if (!problem.empty()) {
        if (!values.empty()) fuzz::broken("a record that could not be read still gave values");
        return 0;
    }
    std::string again = FileStore::recordText(values);
    FileStore::Values back;
    if (std::string p = FileStore::parseRecord(again, back); !p.empty())
        fuzz::broken("a written record does not read back: " + p);
    if (back.size() != values.size()) fuzz::broken("a written record lost keys");
    for (const auto& [key, value] : values) {
        auto it = back.find(key);
        if (it == back.end() || it->second != value)
            fuzz::broken("\"" + key + "\" was " + value.toString() + " and read back as " +
                         (it == back.end() ? std::string("nothing") : it->second.toString()));
    }

    engine::MemoryStore store;
    for (const auto& [key, value] : values) store.set(key, value);
    game::RecordRead read = game::readRecord(store);
    // The game saves only once a room has been entered: a saved game without one is never
    // written, so it need not read back.
    if (!read.continuable()) return 0;
    engine::MemoryStore rewritten;
    game::writeRecord(rewritten, read.game);
    game::RecordRead reread = game::readRecord(rewritten);
    if (!reread.problems.empty())
        fuzz::broken("a record written from a saved game has problems: " +
                     game::problemLine(reread));
    if (!(reread.game == read.game)) fuzz::broken("a saved game changed on writing and reading");
    return 0;
}
