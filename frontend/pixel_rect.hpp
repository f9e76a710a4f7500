#pragma once
// Places on the output in whole pixels, as the drawing, its damage and its textures share them.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace frontend {

struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    IRect intersected(const IRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool intersects(const IRect& o) const { return !intersected(o).empty(); }
    bool operator==(const IRect&) const = default;
};

// Edges are rounded rather than sizes, so that pictures laid edge to edge in the art stay edge
// to edge on screen at any window size.
inline int edge(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return static_cast<int>(std::lround(v));
}

// A rectangle that covers `inner` completely.
inline bool covers(const IRect& outer, const IRect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 &&
           outer.y1 >= inner.y1;
}

inline std::int64_t area(const IRect& r) {
    return static_cast<std::int64_t>(r.x1 - r.x0) * (r.y1 - r.y0);
}

}  // namespace frontend
