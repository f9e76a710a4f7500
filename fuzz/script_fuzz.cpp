// The script language, run against a small clip library: every script runs or stops with a
// message, and every message is printable text.
#include "engine/automation.hpp"
#include "engine/fakes.hpp"
#include "fuzz/common.hpp"

#include <cstdint>
#include <sstream>
#include <vector>

namespace {

// True when every line of the text is valid UTF-8 holding no control byte.
bool printableLines(const std::string& text) {
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line))
        if (engine::printable(line) != line) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto library = engine::Library::loadDirectory(
        std::filesystem::path(SIXROOMS_SOURCE_DIR) / "tests" / "fixtures" / "testlib");
    engine::Scheduler scheduler(library->frameRate());
    engine::BehaviourRegistry registry;
    engine::Stage stage(library, registry, scheduler);
    stage.start();

    int number = 0;
    bool flag = false;
    std::string text;
    std::vector<int> ids;
    engine::FieldRegistry fields;
    fields.add(
        "n", [&] { return engine::Value(number); },
        [&](const engine::Value& v) { number = v.asInt(number); });
    fields.add(
        "flag", [&] { return engine::Value(flag); },
        [&](const engine::Value& v) { flag = v.asBool(flag); });
    fields.add(
        "text", [&] { return engine::Value(text); },
        [&](const engine::Value& v) { text = v.asText(text); });
    fields.add(
        "ids", [&] { return engine::Value::List(ids.begin(), ids.end()); },
        [&](const engine::Value& v) {
            std::vector<int> got;
            for (double d : v.asList()) {
                auto id = engine::wholeNumber<int>(d);
                if (!id) return;
                got.push_back(*id);
            }
            ids = got;
        });
    engine::FakeNetwork network;
    engine::FakeApplication app;
    std::ostringstream out, err;
    engine::ScriptHost host;
    host.stage = &stage;
    // Each input may simulate ten minutes in all, so that the fuzzer keeps its pace.
    engine::TimeMs budget = 10 * 60 * 1000;
    host.advance = [&](engine::TimeMs ms) {
        ms = std::min(ms, budget);
        budget -= ms;
        scheduler.advanceBy(ms);
    };
    host.fields = &fields;
    host.network = &network;
    host.app = &app;
    host.out = &out;
    engine::ScriptRunner runner(host);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    int rc = runner.run(in, err, "fuzz.run");
    if ((rc == 0) != err.str().empty()) fuzz::broken("the exit status and the report disagree");
    if (!printableLines(err.str())) fuzz::broken("a message is not printable text");
    return 0;
}
