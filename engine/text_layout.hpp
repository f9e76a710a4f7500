#pragma once
// How a text field lays its text out in its box: the lines it shows and the size it shows them
// at. Kept apart from drawing so that any renderer lays text out the same way.
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Splits on any of the line ends the art may carry ("\n", "\r", "\r\n").
std::vector<std::string> splitLines(const std::string& text);

// The lines of a wrapping field: the text's own lines, each broken at spaces so that every line
// measures at most `width`. A word wider than the field stands alone on its line rather than
// being cut.
std::vector<std::string> wrapLines(const std::string& text, double width,
                                   const std::function<double(const std::string&)>& measure);

// The largest whole size, at most `size` and at least 1, at which `widest(size)` (the width of
// the widest line drawn at that size) is at most `width`.
int shrinkToFit(int size, double width, const std::function<double(int)>& widest);

// What a field shows: its lines and the size it draws them at.
struct TextLines {
    int size = 0;
    std::vector<std::string> lines;
};
// The text laid out in a box `width` wide from `size`: wrapped at spaces, or (`shrink`) its own
// lines at the largest size at which the widest fits. `measure(line, size)`: a line's width.
TextLines layOutText(const std::string& text, int size, double width, bool shrink,
                     const std::function<double(const std::string& line, int size)>& measure);

// How tall `lines` lines stand, from the first one's top to the last one's bottom.
double blockHeight(std::size_t lines, double lineSkip, double lineHeight);

}  // namespace engine
