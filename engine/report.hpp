#pragma once
// Messages about outside input that the game had to pass over (a slide-show list that is not
// XML, a picture that would not load): one line each, for whoever runs the game.
#include <functional>
#include <string>

namespace engine {

using ReportSink = std::function<void(const std::string&)>;

// Writes "sixrooms: MESSAGE" to standard error, or hands the message to the sink set.
void report(const std::string& message);
// Replaces where messages go (an empty sink: standard error); returns the sink it replaced.
ReportSink setReportSink(ReportSink sink);

}  // namespace engine
