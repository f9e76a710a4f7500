// A catalogue of translations (PO) as the game reads it: whatever the bytes, the reader tells
// what it cannot read and keeps the rest, never anything else. What it keeps, written out again
// as our tools write PO, reads back the same; and the catalogue made of it looks texts up.
#include "engine/catalogue.hpp"
#include "fuzz/common.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::PoFile po = engine::parsePo(text, "fuzz.po");
    std::string again;
    for (const engine::PoEntry& e : po.entries)
        again += engine::poQuoted("msgctxt", e.context) + engine::poQuoted("msgid", e.id) +
                 engine::poQuoted("msgstr", e.str) + "\n";
    const engine::PoFile back = engine::parsePo(again, "again.po");
    if (!back.problems.empty()) fuzz::broken("PO written from read entries does not read back");
    if (back.entries.size() != po.entries.size())
        fuzz::broken("PO written from read entries reads back as another number of entries");
    for (std::size_t i = 0; i < po.entries.size(); ++i)
        if (back.entries[i].context != po.entries[i].context ||
            back.entries[i].id != po.entries[i].id || back.entries[i].str != po.entries[i].str)
            fuzz::broken("an entry reads back otherwise than it was written");
    std::vector<std::string> problems;
    auto c = engine::Catalogue::from(po, "xx", "fuzz.po", problems);
    for (const engine::PoEntry& e : po.entries) {
        const std::string* t = c->find(e.context, e.id);
        if (t && t->empty()) fuzz::broken("an empty translation was taken");
        (void)engine::capitalisedFirst(t ? *t : e.id);
    }
    (void)engine::catalogueStatus({{"a", "b", ""}}, po, "fuzz.po");
    return 0;
}
