#pragma once
// What every picture decoder of the game checks alike, whoever does the decoding (the system's
// libraries on the desktop, the browser in a page): which bytes are an SVG document, how large
// a picture may be, and the size a picture is decoded at.
#include <string>

namespace frontend {

// SVG is text that starts with markup (after a byte-order mark and spaces, perhaps); the
// raster formats all start with binary signatures.
bool looksLikeMarkup(const std::string& bytes);

// What is wrong with decoding a picture of w x h pixels; empty when nothing. A picture is held
// whole in memory, four bytes a pixel, before it is made smaller to fit: a file of a few
// kilobytes can declare a size whose pixels fill no memory there is, so a picture larger than
// this is refused before anything is allocated for it.
std::string sizeProblem(double w, double h);

// The size a picture of w x h is decoded at: its own, or smaller to fit maxSide, keeping its
// shape. Worked out in floating point: an SVG may give any size at all.
void fitInside(double& w, double& h, int maxSide);

}  // namespace frontend
