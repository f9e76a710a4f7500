#include "frontend/damage.hpp"

#include <algorithm>
#include <utility>

namespace frontend {

namespace {
constexpr std::size_t kMostPlaces = 8;  // repainted places; the nearest are joined past this
}  // namespace

Damage::Damage(bool keepsPixels) : keepsPixels_(keepsPixels) {
    // Made to their working size now, so that frames do not allocate them.
    places_.reserve(kMostPlaces + 1);
    common_.resize(64 * 64);
}

// Copies the last frame and this one share, in the same order, leave the pixels they covered
// as they were: a pixel that only such copies reach has the same copies over it in the same
// order, so it keeps its colour. What either frame has beyond the longest such run is
// repainted, where it lay before and where it lies now.
const std::vector<IRect>& Damage::find(const IRect& output) {
    places_.clear();
    auto done = [&]() -> const std::vector<IRect>& {
        std::swap(drawn_, lastDrawn_);
        return places_;
    };
    if (!keepsPixels_ || redrawAll_) {
        redrawAll_ = false;
        if (!output.empty()) places_.push_back(output);
        return done();
    }
    const std::vector<Drawn>& was0 = lastDrawn_;
    const std::vector<Drawn>& is0 = drawn_;
    const std::size_t n = was0.size(), m = is0.size();
    std::size_t head = 0;
    while (head < n && head < m && was0[head] == is0[head]) ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && was0[n - 1 - tail] == is0[m - 1 - tail]) ++tail;
    const std::size_t a = n - head - tail, b = m - head - tail;
    constexpr std::size_t kMostCells = 1u << 18;
    if ((a + 1) * (b + 1) > kMostCells) {
        places_.push_back(output);
        return done();
    }
    const Drawn* was = was0.data() + head;
    const Drawn* is = is0.data() + head;
    // common_[i * (b + 1) + j]: the longest run shared by was[i..] and is[j..].
    const std::size_t row = b + 1;
    if (common_.size() < (a + 1) * row) common_.resize((a + 1) * row);
    for (std::size_t j = 0; j <= b; ++j) common_[a * row + j] = 0;
    for (std::size_t i = a; i-- > 0;) {
        common_[i * row + b] = 0;
        for (std::size_t j = b; j-- > 0;)
            common_[i * row + j] =
                was[i] == is[j] ? static_cast<std::uint16_t>(common_[(i + 1) * row + j + 1] + 1)
                                : std::max(common_[(i + 1) * row + j], common_[i * row + j + 1]);
    }
    std::size_t i = 0, j = 0;
    while (i < a && j < b) {
        if (was[i] == is[j]) {
            ++i, ++j;
        } else if (common_[(i + 1) * row + j] >= common_[i * row + j + 1]) {
            add(was[i++].seen, output);
        } else {
            add(is[j++].seen, output);
        }
    }
    while (i < a) add(was[i++].seen, output);
    while (j < b) add(is[j++].seen, output);
    std::int64_t total = 0;
    for (const IRect& r : places_) total += area(r);
    if (total * 4 > area(output) * 3) places_.assign(1, output);
    return done();
}

// Adds a place to repaint, joined with those it touches; a few places at most, the nearest
// joined when there would be more.
void Damage::add(IRect r, const IRect& output) {
    constexpr int kNear = 8;  // px: places this close are repainted as one
    r = r.intersected(output);
    if (r.empty()) return;
    auto joined = [](const IRect& x, const IRect& y) {
        return IRect{std::min(x.x0, y.x0), std::min(x.y0, y.y0), std::max(x.x1, y.x1),
                     std::max(x.y1, y.y1)};
    };
    for (std::size_t k = 0; k < places_.size();) {
        const IRect& d = places_[k];
        IRect grown{d.x0 - kNear, d.y0 - kNear, d.x1 + kNear, d.y1 + kNear};
        if (grown.intersects(r)) {
            r = joined(d, r);
            places_[k] = places_.back();
            places_.pop_back();
            k = 0;
        } else {
            ++k;
        }
    }
    if (places_.size() < kMostPlaces) {
        places_.push_back(r);
        return;
    }
    auto growth = [&](const IRect& d) { return area(joined(d, r)) - area(d); };
    auto best =
        std::min_element(places_.begin(), places_.end(),
                         [&](const IRect& x, const IRect& y) { return growth(x) < growth(y); });
    *best = joined(*best, r);
}

}  // namespace frontend
