#include "game/state/my_var.hpp"

#include <map>

namespace {

struct Tables {
    std::map<std::string, bool*> flags;
    std::map<std::string, int*> numbers;
    std::vector<std::string> saved;
    std::vector<std::string> counters;
    std::vector<std::string> service;
    Tables() {
#define SIXROOMS_ADD_SAVED(n) flags[#n] = &MyVar::n, saved.push_back(#n);
        SIXROOMS_ITEM_FLAGS(SIXROOMS_ADD_SAVED)
        SIXROOMS_USE_FLAGS(SIXROOMS_ADD_SAVED)
        SIXROOMS_PUZZLE_FLAGS(SIXROOMS_ADD_SAVED)
#undef SIXROOMS_ADD_SAVED
#define SIXROOMS_ADD_SERVICE(n) flags[#n] = &MyVar::n, service.push_back(#n);
        SIXROOMS_SERVICE_FLAGS(SIXROOMS_ADD_SERVICE)
#undef SIXROOMS_ADD_SERVICE
#define SIXROOMS_ADD_COUNTER(n) numbers[#n] = &MyVar::n, counters.push_back(#n);
        SIXROOMS_COUNTERS(SIXROOMS_ADD_COUNTER)
#undef SIXROOMS_ADD_COUNTER
        numbers["TopCount"] = &MyVar::TopCount;
        numbers["lastFrame"] = &MyVar::lastFrame;
        flags["HitClip"] = &MyVar::HitClip;
    }
};

Tables& tables() {
    static Tables t;
    return t;
}

}  // namespace

void MyVar::reset_fun() {
    for (auto& [name, p] : tables().flags) *p = false;
    for (auto& [name, p] : tables().numbers)
        if (name != "lastFrame") *p = 0;
}

bool* MyVar::flag(const std::string& name) {
    auto it = tables().flags.find(name);
    return it == tables().flags.end() ? nullptr : it->second;
}

int* MyVar::number(const std::string& name) {
    auto it = tables().numbers.find(name);
    return it == tables().numbers.end() ? nullptr : it->second;
}

const std::vector<std::string>& MyVar::savedFlagNames() {
    return tables().saved;
}

const std::vector<std::string>& MyVar::counterNames() {
    return tables().counters;
}

void MyVar::registerFields(engine::FieldRegistry& fields) {
    for (auto& [name, p] : tables().flags) {
        bool* f = p;
        fields.add(
            "MyVar." + name, [f] { return engine::Value(*f); },
            [f](const engine::Value& v) { *f = v.asBool(*f); });
    }
    for (auto& [name, p] : tables().numbers) {
        int* n = p;
        fields.add(
            "MyVar." + name, [n] { return engine::Value(*n); },
            [n](const engine::Value& v) { *n = v.asInt(*n); });
    }
}
