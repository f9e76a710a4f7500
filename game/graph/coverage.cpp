/*
 * Works out which items act on which drop targets and which content is reached, then prints the
 * result as Markdown or HTML. coverage() takes the targets from the model's rules and the items
 * from the catalogue, and fills cells in those same two orders, so cells[i][t] belongs to items[i]
 * and targets[t]. Reach by the solver is read from the steps of its solution; reach by scripts is
 * a plain text search, so it shows that a script mentions a thing, not that the action worked.
 * Both writers depend on the exact cell texts built here: "returned", or a text starting with
 * "rule N:".
 */
#include "game/graph/coverage.hpp"

#include "game/inventory/catalogue.hpp"
#include "game/objects/reveal_clips.hpp"
#include "game/rooms/room_table.hpp"

#include <algorithm>
#include <set>
#include <sstream>

namespace game::graph {

namespace {

// The name doubles as the target's key: rules that give the same name share one column. Frame 3 of
// a spot adds " (second)", so "f1 m3" and "f1 m3 (second)" are two targets.
std::string targetName(const UseRule& r) {
    if (r.isPanelRule())
        return "panel " + std::to_string(r.panelFrame) +
               (r.place ? std::string(" ") + r.place : "");
    return std::string(r.room) + " m" + std::to_string(r.spot) +
           (r.spotFrame == 3 ? " (second)" : "");
}

std::string conditions(const UseRule& r) {
    // A label takes precedence over the frame number, which is read only when the label is null.
    std::string c = r.boxLabel ? std::string("box at \"") + r.boxLabel + "\""
                               : "box at frame " + std::to_string(r.boxFrame);
    if (r.place) c += ", " + std::string(r.place) + " at frame " + std::to_string(r.placeFrame);
    for (Flag f : r.needSet) c += ", " + std::string(flagName(f));
    for (Flag f : r.needClear) c += ", no " + std::string(flagName(f));
    if (!r.isPanelRule()) c += ", panel closed";
    return c;
}

std::string itemName(int id) {
    const ItemRow* row = itemById(id);
    // An unknown id or an empty name leaves just the number.
    return std::to_string(id) + (row && *row->name ? std::string(" ") + row->name : "");
}

// Matches plain substrings, so callers end the text with a newline, dot or space to close off a
// number: "m1" alone would also be found in "m10".
bool anyScriptHas(const std::vector<std::string>& scripts, const std::string& text) {
    return std::any_of(scripts.begin(), scripts.end(),
                       [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

std::string escape(const std::string& s) {
    std::string out;
    // One pass over the input, so the ampersand of an entity just written is not escaped again:
    // "a<b" becomes "a&lt;b".
    for (char ch : s) {
        if (ch == '<')
            out += "&lt;";
        else if (ch == '>')
            out += "&gt;";
        else if (ch == '&')
            out += "&amp;";
        else if (ch == '"')
            out += "&quot;";
        else
            out += ch;
    }
    return out;
}

}  // namespace

Coverage coverage(const Model& model, const SolveResult& solved,
                  const std::vector<std::string>& scripts) {
    Coverage c;
    std::set<std::string> seen;
    // insert() reports true only for a new name, so columns follow the order in which rules first
    // mention a target, and the class shown is that of the first such rule.
    for (const UseRule& r : model.rules())
        if (seen.insert(targetName(r)).second) c.targets.push_back({targetName(r), r.targetClass});
    for (const ItemRow& row : catalogue())
        if (row.id <= 48) c.items.push_back(row.id);
    for (int id : c.items) {
        std::vector<std::string> line;
        for (const auto& t : c.targets) {
            std::string cell;
            // Several rules can join the same item and target under different conditions; they
            // share the cell, as in "rule 3: ...; rule 9: ...".
            for (const UseRule& r : model.rules())
                if (r.item == id && targetName(r) == t.name)
                    cell += (cell.empty() ? "" : "; ") +
                            ("rule " + std::to_string(r.number) + ": " + conditions(r));
            line.push_back(cell.empty() ? "returned" : cell);
        }
        c.cells.push_back(std::move(line));
    }

    // What the solver's road reaches.
    std::set<std::pair<std::string, int>> spots;
    std::set<int> taken;
    std::set<std::string> played;
    for (const Step& st : solved.solution) {
        // A spot of 0 means the step does not happen at a spot.
        if (!st.room.empty() && st.spot) spots.insert({st.room, st.spot});
        if (st.kind == StepKind::Take || st.kind == StepKind::Gather ||
            st.kind == StepKind::HolderToBar)
            taken.insert(st.item);
        // A rope step carries no rule to name its target, so the class comes from the room's part
        // "ss".
        if (st.kind == StepKind::Rope) played.insert(model.roomPartClass(st.room, "ss"));
        if (st.kind == StepKind::Use)
            played.insert(model.rules()[static_cast<std::size_t>(st.rule - 1)].targetClass);
        // Opening a close-up shows its object; taking from it means it gave up what it held.
        if ((st.kind == StepKind::Open || st.kind == StepKind::Take) && st.spot)
            if (const auto* cu = model.closeUp(st.room, st.spot)) played.insert(cu->box2);
    }
    for (const auto& cu : model.closeUps()) {
        const RoomRow* room = roomByLabel(cu.room);
        // Scripts address a room by its wrapper, not by its label, so the label is translated
        // first. An unknown room gives a path starting with "?".
        const std::string path =
            std::string(room ? room->wrapper : "?") + ".dor.m" + std::to_string(cu.spot);
        c.content.push_back(
            {"spot", cu.room + " m" + std::to_string(cu.spot), spots.count({cu.room, cu.spot}) != 0,
             anyScriptHas(scripts, path + "\n") || anyScriptHas(scripts, path + ".")});
    }
    for (const ItemRow& row : catalogue()) {
        // Scripts find a pick-up by its name, so items without one get no row; ids above 48 are
        // left out as in the item list.
        if (!*row.name || row.id > 48) continue;
        c.content.push_back({"pick-up", itemName(row.id), taken.count(row.id) != 0,
                             anyScriptHas(scripts, std::string(".") + row.name + "\n") ||
                                 anyScriptHas(scripts, std::string(".") + row.name + "_") ||
                                 anyScriptHas(scripts, "give " + std::to_string(row.id) + "\n")});
    }
    for (const RevealRow& r : revealRows()) {
        const auto* w = model.whereIs(r.cls);
        std::string where = !w ? ""
                            : w->room.empty()
                                ? " (panel " + std::to_string(w->panelFrame) + ")"
                                : " (" + w->room + " m" + std::to_string(w->spot) + ")";
        bool byScripts = false;
        // Seen by a script that opens its close-up, or that drops an item meant for it.
        if (w && !w->room.empty())
            if (const RoomRow* room = roomByLabel(w->room))
                byScripts = anyScriptHas(scripts, "click " + std::string(room->wrapper) + ".dor.m" +
                                                      std::to_string(w->spot) + "\n");
        // An item counts when a rule joins it to this reveal and a script contains its "md" name.
        // The closing space keeps md1 from matching md12. The mark tells that the item appears,
        // not where it was dropped.
        for (const UseRule& u : model.rules())
            if (r.cls == std::string(u.targetClass))
                byScripts = byScripts || anyScriptHas(scripts, "md" + std::to_string(u.item) + " ");
        c.content.push_back(
            {"reveal", std::string(r.cls) + where, played.count(r.cls) != 0, byScripts});
    }
    std::stable_sort(c.content.begin(), c.content.end(), [](const auto& a, const auto& b) {
        // The key is true only when both marks are set, and false sorts before true, so a row
        // reached by just one side stays in the upper part. The stable sort keeps spots, pick-ups
        // and reveals in that order within each part.
        return (a.bySolution && a.byScripts) < (b.bySolution && b.byScripts);
    });
    return c;
}

std::string coverageMarkdown(const Coverage& c) {
    std::ostringstream out;
    out << "# What the game holds and what reaches it\n\n## Content (unreached first)\n\n"
        << "| kind | what | the solver's road | the test scripts |\n|---|---|---|---|\n";
    for (const auto& x : c.content)
        out << "| " << x.kind << " | " << x.name << " | "
            << (x.bySolution ? "reached" : "**not reached**") << " | "
            << (x.byScripts ? "reached" : "**not reached**") << " |\n";
    out << "\n## Items against drop targets\n\n";
    // Items are written as a list with only the targets that accept them, since a full grid would
    // be mostly "returned".
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        std::vector<std::string> hits;
        for (std::size_t t = 0; t < c.targets.size(); ++t)
            if (c.cells[i][t] != "returned")
                hits.push_back(c.targets[t].name + ": " + c.cells[i][t]);
        out << "- item " << itemName(c.items[i]) << ": "
            << (hits.empty() ? std::string("returned everywhere") : "");
        for (std::size_t k = 0; k < hits.size(); ++k) out << (k ? "; " : "") << hits[k];
        out << (hits.empty() ? "" : "; returned on every other target") << "\n";
    }
    return out.str();
}

std::string coverageHtml(const Coverage& c) {
    std::ostringstream out;
    out << "<!doctype html><html><head><meta charset=\"utf-8\"><title>Coverage</title><style>"
           "body{font:13px sans-serif;margin:16px}table{border-collapse:collapse}"
           "td,th{border:1px solid #bbb;padding:2px 4px;vertical-align:top}"
           "th.t{writing-mode:vertical-rl;white-space:nowrap}td.r{background:#cfe8c6}"
           "td.n{color:#bbb}.miss{background:#f6c9c0}</style></head><body>"
        << "<h1>What the game holds and what reaches it</h1><h2>Content, unreached first</h2>"
        << "<table><tr><th>kind</th><th>what</th><th>solver's road</th><th>test scripts</th></tr>";
    // The cell tag is left open on purpose here: the chosen text either closes it at once or adds
    // the class "miss" first.
    for (const auto& x : c.content)
        out << "<tr><td>" << x.kind << "</td><td>" << escape(x.name) << "</td><td"
            << (x.bySolution ? ">reached" : " class=\"miss\">not reached") << "</td><td"
            << (x.byScripts ? ">reached" : " class=\"miss\">not reached") << "</td></tr>";
    out << "</table><h2>Items against drop targets</h2><table><tr><th>item</th>";
    for (const auto& t : c.targets)
        out << "<th class=\"t\" title=\"" << escape(t.cls) << "\">" << escape(t.name) << "</th>";
    out << "</tr>";
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        out << "<tr><th>" << escape(itemName(c.items[i])) << "</th>";
        for (std::size_t t = 0; t < c.targets.size(); ++t) {
            // The visible text is the number of the first rule only: in "rule 12: box" the colon
            // is at 7, so two characters from position 5 give "12". The tooltip holds the whole
            // cell, further rules included.
            const std::string& cell = c.cells[i][t];
            if (cell == "returned")
                out << "<td class=\"n\" title=\"returned\">&middot;</td>";
            else
                out << "<td class=\"r\" title=\"" << escape(cell) << "\">"
                    << escape(cell.substr(5, cell.find(':') - 5)) << "</td>";
        }
        out << "</tr>";
    }
    out << "</table><p>A green cell names the rule that applies (hover for its conditions); a dot: "
           "the item flies back.</p></body></html>\n";
    return out.str();
}

}  // namespace game::graph
