/*
 * Passes each message to one process-wide sink, a function-local static made on first use, so
 * reporting works even during static initialisation.
 */
#include "engine/report.hpp"

#include <cstdio>
#include <utility>

namespace engine {

namespace {
ReportSink& sink() {
    static ReportSink s;
    return s;
}
}  // namespace

void report(const std::string& message) {
    if (sink())
        sink()(message);
    else
        std::fprintf(stderr, "sixrooms: %s\n", message.c_str());
}

ReportSink setReportSink(ReportSink s) {
    return std::exchange(sink(), std::move(s));
}

}  // namespace engine
