/*
 * Lays out the game's texts in the text fields of an art library, language by language, and
 * returns one line for each text that does not fit and each character the font lacks. Each
 * language's catalogue is made the current one first, because the names, captions and hints are
 * composed through calls that take no language. Texts are paired with a field's style, judged by
 * one shared test, and any reason it gives becomes a finding. The catalogue in use is state shared
 * with the rest of the program, so it is taken out at the start and put back at the end.
 */
#include "game/check/text_fit.hpp"

#include "engine/text_layout.hpp"
#include "game/graph/hints.hpp"
#include "game/graph/model.hpp"
#include "game/services/settings.hpp"
#include "game/state/player_names.hpp"
#include "game/state/texts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

// A field of the art: its style and where it stands.
struct Field {
    std::string where;  // "Caption caption_txt"
    engine::TextStyle style;
};

// Why `text` does not fit `f`, or empty.
std::string misfit(const std::string& text, const Field& f, const TextMetrics& m) {
    const engine::TextStyle& st = f.style;
    const int size = static_cast<int>(std::lround(st.size));
    char why[200];
    // The widths come from the caller's metrics, so the result is only as true as their match with
    // the font that draws the text.
    const engine::TextLines laid =
        engine::layOutText(text, size, st.width, st.shrink,
                           [&](const std::string& l, int s) { return m.width(l, s); });
    // A shrinking field is judged by its final size alone: neither the width nor the height test
    // below is reached for it.
    if (st.shrink) {
        if (laid.size >= smallestReadable(st.size)) return {};
        std::snprintf(why, sizeof why, "drawn at %d px to fit %g px, under the smallest %d px",
                      laid.size, st.width, smallestReadable(st.size));
        return why;
    }
    // The first line over the width ends the test, so a text that is both too wide and too tall is
    // reported for its width only.
    for (const auto& l : laid.lines)
        if (m.width(l, size) > st.width) {
            // A long line is cut off at the buffer's 200 bytes, which shortens the message but not
            // the verdict.
            std::snprintf(why, sizeof why, "\"%s\" is %.0f px wide in a field of %g px", l.c_str(),
                          m.width(l, size), st.width);
            return why;
        }
    // Half a pixel of excess is let through: a field 40 px high takes a block of 40.5 px and
    // refuses one of 40.6 px.
    const double block = engine::blockHeight(laid.lines.size(), m.lineSkip(size), m.height(size));
    if (block <= st.height + 0.5) return {};
    std::snprintf(why, sizeof why, "%zu lines stand %.0f px tall in a field of %g px",
                  laid.lines.size(), block, st.height);
    return why;
}

// The first text field named `name` that class `cls` places.
const engine::Placement* namedField(const engine::Library& art, const std::string& cls,
                                    const std::string& name) {
    const engine::ClipClass* c = art.find(cls);
    if (!c) return nullptr;
    // The search goes layer by layer, then by key and item, and the first match decides the style
    // even if later keys place the same name differently. The pointer leads into the library and
    // is good only while that lives.
    for (const engine::Layer& layer : c->layers)
        for (const engine::Keyframe& key : layer.keys)
            for (const engine::Placement& p : key.items)
                if (p.kind == engine::Placement::Kind::Text && p.name == name) return &p;
    return nullptr;
}

std::string longest(const std::vector<std::string>& texts, const TextMetrics& m) {
    // Widths are compared at size 20 whatever field the text is meant for. On a tie the earlier
    // text stays, and an empty list gives an empty string.
    std::string best;
    for (const auto& t : texts)
        if (best.empty() || m.width(t, 20) > m.width(best, 20)) best = t;
    return best;
}

// The names of one kind ("room", "item") in a case, as they are shown now.
std::vector<std::string> namesOf(const std::vector<engine::TextEntry>& all,
                                 const std::vector<std::string>& kinds,
                                 const std::string& grammar) {
    // The kind is the context's first word, so "room f3" counts as "room"; a context without a
    // space is its own kind. Contexts with a '|' are passed over, since the case is asked for
    // through the grammar argument.
    std::vector<std::string> out;
    for (const auto& e : all) {
        if (e.context.find('|') != std::string::npos) continue;
        const std::string kind = e.context.substr(0, e.context.find(' '));
        if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            out.push_back(nameIn(e.context, grammar));
    }
    return out;
}

}  // namespace

int smallestReadable(double size) {
    // Six tenths of the nominal size, rounded up, but at least 11: 24 gives 14.4 and so 15, while
    // 12 gives 8 and is raised to 11.
    return std::max(11, static_cast<int>(std::ceil(size * 0.6)));
}

std::vector<std::string> checkTextFit(const engine::Library& art,
                                      const std::vector<Language>& languages,
                                      const TextMetrics& metrics) {
    std::vector<std::string> out;
    // The check leaves the language as it was.
    const std::shared_ptr<const engine::Catalogue> was = engine::setCatalogue(nullptr);
    for (const Language& lang : languages) {
        // The catalogue is put in use, so that the game composes its texts as it shows them.
        engine::setCatalogue(lang.catalogue);
        auto fault = [&](const std::string& entry, const std::string& field,
                         const std::string& what) {
            // A finding reads like: fr: "room f3" in Caption.caption_txt: followed by the reason.
            out.push_back(lang.code + ": \"" + entry + "\" in " + field + ": " + what);
        };
        auto check = [&](const std::string& entry, const std::string& text, const Field& f) {
            if (std::string why = misfit(text, f, metrics); !why.empty())
                fault(entry, f.where, why);
        };
        // The art's fields, each with its own text.
        for (const auto& [name, cls] : art.classes())
            for (const engine::Layer& layer : cls->layers)
                for (const engine::Keyframe& key : layer.keys)
                    for (const engine::Placement& p : key.items)
                        if (p.kind == engine::Placement::Kind::Text && !p.textContext.empty())
                            check(p.textContext, engine::translated(p.textContext, p.source),
                                  {p.name.empty() ? name : name + "." + p.name, p.textStyle});
        const std::vector<engine::TextEntry> names = [] {
            std::vector<engine::TextEntry> v;
            listNameTexts(v);
            return v;
        }();
        // The caption: each room's and item's name alone, and each caption.
        if (const engine::Placement* cap = namedField(art, "Caption", "caption_txt")) {
            const Field f{"Caption.caption_txt", cap->textStyle};
            for (const auto& e : names)
                if (e.context.find('|') == std::string::npos &&
                    (e.context.rfind("room ", 0) == 0 || e.context.rfind("item ", 0) == 0 ||
                     e.context.rfind("caption", 0) == 0))
                    check(e.context,
                          e.context.rfind("caption", 0) == 0 ? tr(e.context, e.english)
                                                             : capitalised(nameIn(e.context)),
                          f);
        }
        // The hint line: each template filled with the longest names of each kind, in the case
        // it asks, and the room's longest way there.
        if (const engine::Placement* hint = namedField(art, "PauseOverlay", "hint_txt")) {
            // The "hint way" texts are gathered first because they are not lines of their own:
            // they are checked only as the tail of a room's name.
            const Field f{"PauseOverlay.hint_txt", hint->textStyle};
            std::vector<engine::TextEntry> hints;
            graph::listHintTexts(hints);
            std::vector<std::string> ways;
            for (const auto& e : hints)
                if (e.context.rfind("hint way", 0) == 0) ways.push_back(tr(e.context, e.english));
            const graph::Model model(art);
            const Filler longestName = [&](const std::string& name, const std::string& grammar) {
                // A placeholder normally draws on names of its own kind, but "object" and "opener"
                // may be filled from three kinds, so the longest is sought across all of them. A
                // clue is taken from the model's locks instead, and the name found for it is
                // dropped.
                std::vector<std::string> kinds = {name};
                if (name == "object" || name == "opener") kinds = {"object", "spot", "item"};
                std::string n = longest(namesOf(names, kinds, grammar), metrics);
                if (name == "room") n += longest(ways, metrics);
                return name == "clue" ? longest(graph::lockClues(model, grammar), metrics) : n;
            };
            for (const auto& e : hints)
                if (e.context.rfind("hint way", 0) != 0 && e.context.rfind("hint clue", 0) != 0)
                    check(e.context, capitalised(fillIn(tr(e.context, e.english), longestName)), f);
        }
        // The rating prompt's texts, in the fields the prompt shows them in.
        const engine::RatingService::Prompt& r = settings().rating;
        // The three buttons share one label field, so each is measured against the same style. A
        // prompt text left empty in the settings is skipped.
        const std::tuple<const char*, const char*, const char*, const std::string*> prompt[] = {
            {"title", "RatePrompt", "title", &r.title},
            {"message", "RatePrompt", "message", &r.message},
            {"rateButton", "RateChoice", "label", &r.rateButton},
            {"laterButton", "RateChoice", "label", &r.laterButton},
            {"neverButton", "RateChoice", "label", &r.neverButton}};
        for (const auto& [key, cls, field, english] : prompt)
            if (const engine::Placement* p = namedField(art, cls, field); p && !english->empty())
                check(engine::promptContext(key),
                      engine::translated(engine::promptContext(key), *english),
                      {std::string(cls) + "." + field, p->textStyle});
        // Every character of the catalogue, wherever it shows.
        if (lang.catalogue)
            for (const auto& [key, text] : lang.catalogue->texts())
                for (char32_t c : engine::codePoints(text))
                    if (c != '\n' && !metrics.hasGlyph(c)) {
                        // At least four hex digits are written, so é gives U+00E9. Repeats are not
                        // merged: a character lacking a glyph that occurs twice in a text gives
                        // two findings.
                        char code[16];
                        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                        fault(key.first, "the font",
                              std::string("no glyph for ") + code + " in \"" + text + "\"");
                    }
    }
    // An early return added anywhere above would have to restore the catalogue too, or the game
    // would go on in the language checked last.
    engine::setCatalogue(was);
    return out;
}

}  // namespace game
