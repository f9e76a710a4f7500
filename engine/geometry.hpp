/*
 * Does the rectangle and scale-and-offset arithmetic for placing things and testing overlaps. A
 * negative side marks a rectangle as empty, and uniting, intersecting and mapping all respect that
 * mark, so bounds can be gathered starting from a default Rect.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace engine {

struct Point {
    double x = 0;
    double y = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double w = -1;  // negative: empty
    double h = -1;

    bool empty() const { return w < 0 || h < 0; }
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    Point centre() const { return {x + w / 2, y + h / 2}; }
    // The right and bottom edges are outside: with x 0 and w 10, 0 is in and 10 is not, so
    // neighbours never both claim a point on their shared edge.
    bool contains(double px, double py) const {
        return !empty() && px >= x && px < x + w && py >= y && py < y + h;
    }
    // Here edges do count: spans 0 to 10 and 10 to 20 intersect, and intersected gives them a
    // zero-width rectangle that is not empty.
    bool intersects(const Rect& o) const {
        return !empty() && !o.empty() && x <= o.right() && o.x <= right() && y <= o.bottom() &&
               o.y <= bottom();
    }
    Rect united(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    Rect intersected(const Rect& o) const {
        if (empty() || o.empty()) return {};
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        if (r < l || b < t) return {};
        return {l, t, r - l, b - t};
    }
};

// Position and scale, no rotation: all the art needs. Maps local to parent coordinates.
struct Transform {
    double sx = 1, sy = 1, tx = 0, ty = 0;

    Point apply(Point p) const { return {p.x * sx + tx, p.y * sy + ty}; }
    Point invert(Point p) const {
        // A zero scale has no inverse, so that axis yields 0 instead of a division by zero.
        return {sx != 0 ? (p.x - tx) / sx : 0, sy != 0 ? (p.y - ty) / sy : 0};
    }
    Rect apply(const Rect& r) const {
        if (r.empty()) return r;
        Point a = apply(Point{r.x, r.y}), b = apply(Point{r.right(), r.bottom()});
        // A negative scale swaps the corners: sx -1 maps 2..5 to -5..-2. Without min and abs the
        // width would be -3 and read as empty.
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // this ∘ inner: first inner, then this.
    Transform then(const Transform& inner) const {
        return {sx * inner.sx, sy * inner.sy, sx * inner.tx + tx, sy * inner.ty + ty};
    }
};

}  // namespace engine
