#pragma once
// A line per drawn frame: where its time went (update, drawing, presenting) and what happened
// in it, so that a slow frame can be laid at the door of what caused it. tools/frame_report.py
// reads the file.
#include "engine/stage.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace frontend {

class FrameTrace {
public:
    using Clock = std::chrono::steady_clock;
    // What the frame's counters stood at; the trace writes the differences.
    struct Counts {
        engine::StageActivity activity;
        std::uint64_t tweens = 0;
        std::uint64_t rasterised = 0;
        std::uint64_t texts = 0;
    };

    // Opens (truncates) the file; error() says why not.
    explicit FrameTrace(const std::string& path);
    ~FrameTrace();
    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;
    const std::string& error() const { return error_; }

    // Work of a turn that drew nothing is carried into the next frame drawn: a player waits
    // for it all the same.
    void updated(Clock::duration d) { update_ += d; }
    // Writes the frame's line. `label` is the root's frame label.
    void frame(Clock::duration draw, Clock::duration present, const Counts& now,
               const std::string& label);

private:
    std::FILE* file_ = nullptr;
    std::string error_;
    Clock::time_point start_ = Clock::now();
    Clock::duration update_{};
    Counts last_;
};

}  // namespace frontend
