#pragma once
// Redrawing only what changed: where the output keeps its pixels from one draw to the next (the
// software renderer draws into memory that stays), a frame repaints the places where its copies
// differ from the last frame's and leaves the rest as it is.
#include "frontend/pixel_rect.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frontend {

class Damage {
public:
    // What a copy put where, as the next frame compares it: equal copies in the same order
    // leave the same pixels.
    struct Drawn {
        std::uint64_t serial;  // of the texture: a freed texture's address can come back
        IRect dest, seen;
        std::uint8_t alpha, flip;
        bool operator==(const Drawn&) const = default;
    };

    // keepsPixels: the output holds what the last draw left; without it every draw repaints
    // everything.
    explicit Damage(bool keepsPixels);

    // The output's pixels were lost or never shown: the next frame repaints everything.
    void invalidate() { redrawAll_ = true; }
    // Whether the next frame repaints everything.
    bool whole() const { return !keepsPixels_ || redrawAll_; }

    // This frame's copies, in the order they are drawn: cleared, to be filled.
    std::vector<Drawn>& frame() {
        drawn_.clear();
        return drawn_;
    }
    // The places the frame must repaint within the output, against the last frame; the frame
    // then becomes the last one.
    const std::vector<IRect>& find(const IRect& output);
    const std::vector<IRect>& places() const { return places_; }
    std::size_t drawnLastFrame() const { return lastDrawn_.size(); }

private:
    void add(IRect r, const IRect& output);

    bool keepsPixels_;
    bool redrawAll_ = true;
    std::vector<Drawn> drawn_, lastDrawn_;
    std::vector<std::uint16_t> common_;  // lengths of the longest common runs, a table
    std::vector<IRect> places_;
};

}  // namespace frontend
