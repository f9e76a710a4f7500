// Laying text out in a field: where lines break, and how far a shrinking field shrinks.
#include "engine/text_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character 10 px wide, spaces too.
double tenEach(const std::string& s) {
    return 10.0 * static_cast<double>(s.size());
}

TEST(TextLayout, WrapsAtSpacesWithinTheWidth) {
    struct Case {
        const char* text;
        double width;
        std::vector<std::string> lines;
    };
    std::vector<Case> cases = {
        {"Tap to go on playing", 100, {"Tap to go", "on playing"}},
        {"Tap to go on playing", 200, {"Tap to go on playing"}},
        {"Connect to the internet to go on playing.",
         150,
         {"Connect to the", "internet to go", "on playing."}},
        // A word wider than the field keeps its own line whole.
        {"unbreakableword and", 80, {"unbreakableword", "and"}},
        // The art's own line ends still break, and each line wraps on its own.
        {"one two\nthree four five", 100, {"one two", "three four", "five"}},
        // Spaces where a line breaks do not start or end a line.
        {"one   two", 40, {"one", "two"}},
        {"", 50, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto lines = engine::wrapLines(c.text, c.width, tenEach);
        EXPECT_EQ(lines, c.lines);
        for (const auto& l : lines) {
            if (l.find(' ') != std::string::npos) {
                EXPECT_LE(tenEach(l), c.width) << l;
            }
        }
    }
}

TEST(TextLayout, ShrinkFindsTheLargestSizeThatFits) {
    // Widths grow a little faster than the size, so the first guess overshoots.
    auto widest = [](int size) { return 10.0 * size + 5; };
    EXPECT_EQ(engine::shrinkToFit(30, 255, widest), 25);
    EXPECT_EQ(engine::shrinkToFit(30, 254, widest), 24);
    EXPECT_EQ(engine::shrinkToFit(20, 500, widest), 20) << "a text that fits keeps its size";
    EXPECT_EQ(engine::shrinkToFit(20, 3, widest), 1) << "never below 1";
    int calls = 0;
    engine::shrinkToFit(200, 1000, [&](int s) {
        ++calls;
        return 10.0 * s + 5;
    });
    EXPECT_LE(calls, 4) << "jumps towards the answer rather than stepping by one";
}

}  // namespace
