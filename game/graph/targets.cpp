/*
 * Plays a script through the runner and gathers the areas on show between its steps, then reports
 * the ones too small for a finger and the pairs that partly overlap. checkTargets() drives the
 * stage and hands each set of areas to TargetReport::add(), which compares only areas passed in
 * the same call. Findings are keyed by path, so an area seen many times yields one line.
 */
#include "game/graph/targets.hpp"

#include "engine/display.hpp"

#include <algorithm>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>

namespace game::graph {

namespace {

std::string size(const engine::Rect& r) {
    return std::to_string(static_cast<int>(std::lround(r.w))) + " x " +
           std::to_string(static_cast<int>(std::lround(r.h)));
}

// Shared edges count as inside, so two equal rectangles lie inside each other.
bool inside(const engine::Rect& a, const engine::Rect& b) {
    return a.x >= b.x && a.y >= b.y && a.right() <= b.right() && a.bottom() <= b.bottom();
}

// The dot check keeps mere name prefixes apart: "a.b" holds "a.b.c" but not "a.bc".
bool nested(const std::string& a, const std::string& b) {
    return b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '.';
}

}  // namespace

void TargetReport::add(const std::vector<Area>& shown) {
    for (const Area& a : shown) {
        const double side = std::min(a.rect.w, a.rect.h);
        // A short side of exactly 64 passes.
        if (side >= kLeastTarget) continue;
        auto [it, fresh] = small_.try_emplace(a.path, side, "");
        // Sizes of 50, 40 and 45 met in turn leave the text for 40.
        if (!fresh && it->second.first <= side && !it->second.second.empty()) continue;
        it->second = {side, std::string(a.drop ? "small drop target: " : "small: ") + a.path + " " +
                                size(a.rect)};
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Area &a = shown[i], &b = shown[j];
            if (a.drop || b.drop || a.path == b.path) continue;
            // A tap on a child bubbles to its parent: one control, not two.
            if (nested(a.path, b.path) || nested(b.path, a.path)) continue;
            const engine::Rect both = a.rect.intersected(b.rect);
            // Areas that only touch along an edge share no surface and are no finding.
            if (both.empty() || both.w <= 0 || both.h <= 0) continue;
            if (inside(a.rect, b.rect) || inside(b.rect, a.rect)) continue;
            // Ordering the two paths gives one text for the pair whichever came first, and the set
            // drops repeats.
            overlaps_.insert("overlap: " + std::min(a.path, b.path) + " | " +
                             std::max(a.path, b.path));
        }
}

std::set<std::string> TargetReport::findings() const {
    std::set<std::string> out = overlaps_;
    for (const auto& [path, s] : small_) out.insert(s.second);
    return out;
}

bool checkTargets(engine::Stage& stage, engine::ScriptRunner& runner, std::istream& script,
                  TargetReport& report, std::ostream& err) {
    std::set<std::pair<std::string, std::string>> met;  // path, bounds
    auto note = [&](const std::vector<Area>& shown) {
        for (const Area& a : shown) {
            const engine::Rect& r = a.rect;
            std::ostringstream key;
            key << std::lround(r.x) << "," << std::lround(r.y) << "," << size(r);
            met.emplace(a.path, key.str());
        }
        report.add(shown);
    };
    auto look = [&] {
        // Under the input lock the stage takes every tap itself: nothing there to look at.
        if (stage.root().mouseChildren()) note(tappableAreas(stage));
    };
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        const std::size_t start = line.find_first_not_of(" \t");
        // A comment opens a step, so this look shows what the step before it left behind; the look
        // after the loop covers the last step.
        if (start != std::string::npos && line[start] == '#') look();
        std::istringstream words(line);
        std::string cmd, from, to;
        // The drop target is measured before the line runs, as the drag itself may change what is
        // shown.
        if (words >> cmd >> from >> to && cmd == "drag")
            if (auto* target = stage.root().find(to))
                note({{target->path(), target->stageBounds(), true}});
        if (std::string e = runner.runLine(line); !e.empty()) {
            err << "line " << number << ": " << line << ": " << e << "\n";
            return false;
        }
    }
    look();
    // Set only when the whole script has played; after a failure the report keeps its findings so
    // far but not this count.
    report.areas = met.size();
    return true;
}

}  // namespace game::graph
