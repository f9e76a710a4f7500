/*
 * Stateless helpers for decoding: one recognises markup behind a byte order mark and white space,
 * the others shrink or refuse picture dimensions.
 */
#include "frontend/picture_size.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frontend {
namespace {
constexpr double kMaxSide = 16384;
constexpr double kMaxPixels = 32.0 * 1024 * 1024;
}  // namespace

bool looksLikeMarkup(const std::string& bytes) {
    std::size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && std::strchr(" \t\r\n", bytes[i])) ++i;
    return i < bytes.size() && bytes[i] == '<';
}

std::string sizeProblem(double w, double h) {
    if (w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels) return {};
    auto n = [](double v) { return v < 1e15 ? std::to_string(std::llround(v)) : "too many"; };
    return n(w) + " x " + n(h) + " pixels, more than a picture may have (" +
           std::to_string(std::llround(kMaxSide)) + " on a side, " +
           std::to_string(std::llround(kMaxPixels)) + " in all)";
}

// Zero or less means no limit. One factor serves both sides: 4096 x 1 with maxSide 1024 gives k =
// 0.25, and the height, rounded to 0, is raised to 1.
void fitInside(double& w, double& h, int maxSide) {
    if (maxSide <= 0 || (w <= maxSide && h <= maxSide)) return;
    double k = maxSide / std::max(w, h);
    w = std::max(1.0, std::round(w * k));
    h = std::max(1.0, std::round(h * k));
}

}  // namespace frontend
