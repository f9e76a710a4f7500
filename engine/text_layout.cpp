/*
 * Turns a field's text into lines and a drawing size, with all font knowledge left to the caller's
 * measuring function. layOutText takes one of two paths: wrapping keeps the size and breaks lines
 * through wrapLines, while shrinking keeps the lines from splitLines and lowers the size through
 * shrinkToFit. Nothing is kept between calls.
 */
#include "engine/text_layout.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<std::string> splitLines(const std::string& text) {
    // Starting with one line means empty text gives one empty line, and a closing line end adds an
    // empty last one.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

std::vector<std::string> wrapLines(const std::string& text, double width,
                                   const std::function<double(const std::string&)>& measure) {
    std::vector<std::string> out;
    for (const std::string& paragraph : splitLines(text)) {
        // A paragraph that fits keeps its runs of spaces, and an empty one stays as a blank line.
        if (measure(paragraph) <= width) {
            out.push_back(paragraph);
            continue;
        }
        std::string line;
        std::size_t start = 0;
        while (start <= paragraph.size()) {
            std::size_t space = paragraph.find(' ', start);
            std::string word = paragraph.substr(
                start, space == std::string::npos ? std::string::npos : space - start);
            // One past the end stops the loop after the last word.
            start = space == std::string::npos ? paragraph.size() + 1 : space + 1;
            if (word.empty()) continue;  // runs of spaces collapse where a line breaks
            if (line.empty()) {
                line = word;
            } else if (measure(line + " " + word) <= width) {
                line += " " + word;
            } else {
                out.push_back(line);
                line = word;
            }
        }
        out.push_back(line);
    }
    return out;
}

int shrinkToFit(int size, double width, const std::function<double(int)>& widest) {
    size = std::max(size, 1);
    // Glyph widths grow nearly in proportion to the size: jump close to the answer, then step.
    while (size > 1) {
        double w = widest(size);
        if (w <= width) break;
        // At size 20, width 100 and a measured 130, the guess is 15, which is then measured in
        // turn. The clamp makes every pass smaller, so the loop ends.
        int guess = static_cast<int>(std::floor(size * width / w));
        size = std::clamp(guess, 1, size - 1);
    }
    return size;
}

TextLines layOutText(const std::string& text, int size, double width, bool shrink,
                     const std::function<double(const std::string& line, int size)>& measure) {
    if (!shrink)
        return {size,
                wrapLines(text, width, [&](const std::string& l) { return measure(l, size); })};
    std::vector<std::string> lines = splitLines(text);
    const int drawn = shrinkToFit(size, width, [&](int s) {
        double widest = 0;
        for (const std::string& l : lines) widest = std::max(widest, measure(l, s));
        return widest;
    });
    return {drawn, std::move(lines)};
}

double blockHeight(std::size_t lines, double lineSkip, double lineHeight) {
    // Three lines with skip 12 and height 14 stand 2 * 12 + 14 = 38.
    return (static_cast<double>(lines) - 1) * lineSkip + lineHeight;
}

}  // namespace engine
