/*
 * Writes one comma-separated line for each drawn frame. The caller hands in running totals, and
 * the line holds their growth since the line before, while update time gathers between lines and
 * is spent by the next one.
 */
#include "frontend/frame_trace.hpp"

#include <cerrno>
#include <cstring>

namespace frontend {
namespace {

double ms(FrameTrace::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

FrameTrace::FrameTrace(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error_ = "cannot write the frame times to " + path + ": " + std::strerror(errno);
        return;
    }
    std::fputs(
        "t_ms,update_ms,draw_ms,present_ms,root_frames,jumps,clips_created,tweens,rasterised,"
        "texts,label\n",
        file_);
}

FrameTrace::~FrameTrace() {
    if (file_) std::fclose(file_);
}

void FrameTrace::frame(Clock::duration draw, Clock::duration present, const Counts& now,
                       const std::string& label) {
    // Without a file the trace does nothing, so callers need not check error() before each frame.
    if (!file_) return;
    // Labels come from the art: keep the line a line and the commas columns.
    char safe[64];
    std::size_t n = 0;
    for (char c : label) {
        // Keeps a byte for the terminator, so a label is cut at 63 bytes.
        if (n + 1 >= sizeof safe) break;
        // The cast matters where char is signed: bytes above 0x7f would be negative and pass for
        // control characters.
        safe[n++] = (c == ',' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    }
    safe[n] = '\0';
    std::fprintf(
        file_, "%.3f,%.3f,%.3f,%.3f,%llu,%llu,%llu,%llu,%llu,%llu,%s\n", ms(Clock::now() - start_),
        ms(update_), ms(draw), ms(present),
        static_cast<unsigned long long>(now.activity.rootFrames - last_.activity.rootFrames),
        static_cast<unsigned long long>(now.activity.jumps - last_.activity.jumps),
        static_cast<unsigned long long>(now.activity.clipsCreated - last_.activity.clipsCreated),
        static_cast<unsigned long long>(now.tweens - last_.tweens),
        static_cast<unsigned long long>(now.rasterised - last_.rasterised),
        static_cast<unsigned long long>(now.texts - last_.texts), safe);
    // Both resets belong after the line is written, or its differences and update time would be
    // zero.
    last_ = now;
    update_ = {};
}

}  // namespace frontend
