#pragma once
// Whether a picture's bytes can be drawn, without a window.
#include <string>

namespace frontend {

// Parses the whole SVG document and draws it into a small surface; returns what is wrong with
// it (librsvg's words), empty when it draws.
std::string svgProblem(const std::string& svg);

}  // namespace frontend
