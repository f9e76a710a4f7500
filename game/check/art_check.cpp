#include "game/check/art_check.hpp"

#include "engine/automation.hpp"
#include "engine/fakes.hpp"
#include "engine/stage.hpp"
#include "game/context/context.hpp"
#include "game/context/platform.hpp"
#include "game/game.hpp"
#include "game/input/reach.hpp"
#include "game/rooms/room_table.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

namespace game {

namespace {

// Faults filed and being mended elsewhere, by the object's path: reported, marked known, not
// counted as failures. Take a line out as soon as the fix lands, so that the fault cannot come
// back unseen. None is open now.
const std::set<std::string> kKnownOpen = {};

// A control by the game's naming: buttons end in "btn"/"Btn" (and "next_btns"), the bar's
// scroll arrows in "_Arr".
bool isControl(const std::string& name) {
    auto ends = [&](const char* s) {
        std::string e = s;
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    return ends("btn") || ends("Btn") || ends("btns") || ends("_Arr");
}

// Where an object is drawn on the stage, masks of its parents ignored.
engine::Rect placed(const engine::DisplayObject& o) {
    return o.stageTransform().apply(o.contentBounds());
}

bool isInside(const engine::DisplayObject* o, const engine::DisplayObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// One fresh game on fake services, as the headless runner would start it.
struct Run {
    engine::Scheduler scheduler;
    engine::BehaviourRegistry registry;
    engine::FieldRegistry fields;
    engine::FakeDevices devices;
    std::unique_ptr<engine::Stage> stage;
    std::string where;
    std::vector<ArtFinding>& out;
    std::set<std::string> missed;  // reported once per set-up

    Run(const std::shared_ptr<const engine::Library>& lib, std::string w,
        std::vector<ArtFinding>& findings)
        : scheduler(lib->frameRate()), where(std::move(w)), out(findings) {
        MyVar::reset();
        MyVar::lastFrame = 0;
        install(registry, fields, devices.platform());
        stage = std::make_unique<engine::Stage>(lib, registry, scheduler);
        watched([&] { stage->start(); });
    }
    ~Run() {
        stage.reset();
        MyVar::reset();
        MyVar::lastFrame = 0;
        setPlatform({});
    }

    void report(const std::string& path, const std::string& what) {
        out.push_back({where, path, what, kKnownOpen.count(path) != 0});
    }

    // Runs game code with every failed lookup of a child by name reported.
    template <class F>
    void watched(F&& step) {
        stage->setLookupWatch([this](const engine::Clip& parent, const std::string& name) {
            std::string path = parent.parent() ? parent.path() + "." + name : name;
            if (missed.insert(path).second)
                report(path, "is looked up by the code here and is not on frame " +
                                 std::to_string(parent.currentFrame()) + " of " +
                                 parent.className());
        });
        step();
        stage->setLookupWatch({});
    }

    engine::Clip& root() const { return stage->root(); }
    Ads* ads() const { return Ads::current(); }
    // Shows a screen of the main clip and lets its delays, fades and the animations that start
    // by themselves (a close-up that plays as it opens) run until input is unlocked. The
    // clock's ticks are not set-ups: its interval is stopped.
    void go(const std::string& label) {
        watched([&] {
            root().gotoAndStop(label);
            if (ads()) ads()->clock().stop();
            scheduler.advanceBy(600);
            for (int waited = 0; ads() && context().inputLocked() && waited < kSettle;
                 waited += 100)
                scheduler.advanceBy(100);
        });
    }
    static constexpr int kSettle = 10000;

    // Every shown control has something armed on it; those in `reach` (all, when empty) take
    // a press at their centre.
    void controls(const std::vector<std::string>& reach = {}) {
        std::vector<engine::DisplayObject*> found;
        std::function<void(engine::Clip&)> walk = [&](engine::Clip& c) {
            for (const auto& ch : c.children()) {
                if (!ch->visible()) continue;
                if (isControl(ch->name())) found.push_back(ch.get());
                if (auto* cc = ch->asClip()) walk(*cc);
            }
        };
        walk(root());
        for (engine::DisplayObject* o : found) {
            std::string path = o->path();
            if (!o->hasHandlers(engine::PointerEvent::Press) &&
                !o->hasHandlers(engine::PointerEvent::Click))
                report(path, "shows and nothing is armed on it");
            bool mustReach =
                reach.empty() || std::find(reach.begin(), reach.end(), path) != reach.end();
            engine::Rect b = o->stageBounds();
            if (!mustReach || b.empty()) continue;
            engine::Point c = b.centre();
            engine::DisplayObject* hit = stage->hitTarget(c.x, c.y);
            if (!isInside(hit, o))
                report(path, "shows but a press on it goes to " +
                                 (hit ? hit->path() : std::string("nothing")));
        }
        for (const auto& path : reach)
            if (auto* o = root().find(path); !o || !o->shown())
                report(path, "must show and take presses here, and does not show");
    }

    // Nothing a tap reaches lies much under the banner, which covers the foot of the stage
    // while the game is in play.
    void clearOfBanner() {
        const std::vector<engine::Rect> strips = bannerStrips();
        for (const Area& a : tappableAreas(*stage)) {
            double under = 0;
            for (const engine::Rect& s : strips) {
                engine::Rect both = a.rect.intersected(s);
                if (!both.empty() && a.rect.w > 0 && a.rect.h > 0)
                    under = std::max(under, both.w * both.h / (a.rect.w * a.rect.h));
            }
            if (under <= kMostUnderBanner) continue;
            char text[120];
            std::snprintf(text, sizeof text,
                          "lies %.0f%% under the banner strip; at most %.0f%% may", under * 100,
                          kMostUnderBanner * 100);
            report(a.path, text);
        }
    }
    // What an object offers once it has been used lies where it rests ("a3") or after its
    // second animation ("a5"): each object of the view is shown there in turn, as a game
    // that continues after the use shows it, and looked at for the banner.
    void atRest() {
        // By path: a jump may drop the clips inside the one that moved.
        std::vector<std::string> objects;
        std::function<void(engine::Clip&)> walk = [&](engine::Clip& c) {
            if (c.frameOfLabel("a3") > 0) objects.push_back(c.path());
            for (const auto& ch : c.children())
                if (auto* cc = ch->asClip()) walk(*cc);
        };
        walk(root());
        const std::string was = where;
        for (const std::string& path : objects)
            for (const char* rest : {"a3", "a5"}) {
                auto* found = root().find(path);
                engine::Clip* o = found ? found->asClip() : nullptr;
                if (!o || o->frameOfLabel(rest) == 0) continue;
                where = was + ", " + path + " at \"" + rest + "\"";
                watched([&] { o->gotoAndStop(rest); });
                clearOfBanner();
            }
        where = was;
    }

    // A fifth under the strip still leaves most of a thing to see and tap.
    static constexpr double kMostUnderBanner = 0.2;

    // Where the art's banner strips stand: each as large as its clip draws, at the foot of
    // the stage and centred, where the game asks the ad network for its banners.
    std::vector<engine::Rect> bannerStrips() const {
        std::vector<engine::Rect> out;
        const engine::Library& lib = stage->library();
        for (const char* name : {"HouseBannerSmart", "HouseBannerStandard"}) {
            const engine::ClipClass* cls = lib.find(name);
            if (!cls) continue;
            engine::Rect b = engine::Clip::create(*stage, *cls, "banner")->contentBounds();
            if (b.empty()) continue;
            out.push_back({(lib.stageWidth() - b.w) / 2, lib.stageHeight() - b.h, b.w, b.h});
        }
        return out;
    }
};

// The pictures inside `o`, each with its transform into o's coordinates as o is drawn.
std::vector<std::pair<const engine::Picture*, engine::Transform>> picturesIn(
    const engine::DisplayObject& o) {
    std::vector<std::pair<const engine::Picture*, engine::Transform>> out;
    std::function<void(const engine::DisplayObject&, engine::Transform)> walk =
        [&](const engine::DisplayObject& d, engine::Transform t) {
            if (!d.visible()) return;
            if (auto* c = d.asClip()) {
                for (const auto& ch : c->children()) walk(*ch, t.then(ch->transform()));
            } else if (d.kind() == engine::DisplayObject::Kind::Picture) {
                out.push_back({static_cast<const engine::Picture*>(&d), t});
            }
        };
    walk(o, engine::Transform{o.scaleX(), o.scaleY(), 0, 0});
    return out;
}

// The inside of a frame: on each row of its picture, from its first painted pixel to its last.
struct FrameInside {
    struct Part {
        engine::Transform toFrame;  // frame coordinates -> the picture's pixels
        std::vector<std::pair<int, int>> rows;
    };
    std::vector<Part> parts;

    FrameInside(const engine::DisplayObject& frame, const InkOf& ink) {
        for (auto [pic, t] : picturesIn(frame)) {
            engine::InkMask m = ink(pic->asset());
            Part part{{1 / t.sx, 1 / t.sy, -t.tx / t.sx, -t.ty / t.sy}, {}};
            for (int y = 0; y < m.height; ++y) {
                int first = -1, last = -1;
                for (int x = 0; x < m.width; ++x)
                    if (m.at(x, y)) last = x, first = first < 0 ? x : first;
                part.rows.push_back({first, last});
            }
            parts.push_back(std::move(part));
        }
    }
    bool contains(engine::Point p) const {
        for (const auto& part : parts) {
            engine::Point q = part.toFrame.apply(p);
            int x = static_cast<int>(std::floor(q.x)), y = static_cast<int>(std::floor(q.y));
            if (y < 0 || y >= static_cast<int>(part.rows.size())) continue;
            auto [first, last] = part.rows[static_cast<std::size_t>(y)];
            if (first >= 0 && x >= first && x <= last) return true;
        }
        return false;
    }
};

// The first painted pixel of `o` that falls outside the frame, in o's coordinates.
std::optional<engine::Point> spill(const engine::DisplayObject& o, const FrameInside& frame,
                                   const InkOf& ink) {
    for (auto [pic, t] : picturesIn(o)) {
        engine::InkMask m = ink(pic->asset());
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                if (!m.at(x, y)) continue;
                engine::Point p = t.apply(engine::Point{x + 0.5, y + 0.5});
                if (!frame.contains(p)) return p;
            }
    }
    return std::nullopt;
}

void barLayout(Run& run, const InkOf& ink) {
    auto& root = run.root();
    auto* bar = root.clip("pannals");
    auto* content = bar ? bar->clip("content") : nullptr;
    auto* up = bar ? bar->child("Up_Arr") : nullptr;
    auto* down = bar ? bar->child("Down_Arr") : nullptr;
    if (!content || !up || !down) return;  // the lookups have already said what is missing
    // The slots the window shows at rest: those that begin above the lower arrow.
    std::vector<engine::DisplayObject*> shown;
    for (int k = 0;; ++k) {
        auto* nn = content->child("nn" + std::to_string(k));
        if (!nn) break;
        if (placed(*nn).y < placed(*down).y) shown.push_back(nn);
    }
    if (shown.empty()) return;
    double above = placed(*shown.front()).y - placed(*up).bottom();
    double below = placed(*down).y - placed(*shown.back()).bottom();
    if (above < 0 || below < 0 || std::abs(above - below) > 1) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "slots sit %.1f px below the upper arrow and %.1f px above the lower one; "
                      "the two must match and not be negative",
                      above, below);
        run.report("pannals", text);
    }
    if (!ink) return;
    // An icon fits when everything it paints lies inside its slot's frame.
    FrameInside frame(*shown.front(), ink);
    for (int id = 1; id <= kItemCount; ++id) {
        auto* md = content->child("md" + std::to_string(id));
        if (!md) continue;
        if (auto p = spill(*md, frame, ink)) {
            char text[120];
            std::snprintf(text, sizeof text,
                          "paints outside its slot's frame, at (%.1f, %.1f) from the slot's centre",
                          p->x, p->y);
            run.report(md->path(), text);
        }
    }
}

}  // namespace

std::string describe(const ArtFinding& f) {
    return (f.known ? "known, being mended: " : "") + f.where + ": " + f.path + " " + f.what;
}

std::vector<ArtFinding> checkGameArt(const std::shared_ptr<const engine::Library>& library,
                                     const InkOf& ink) {
    std::vector<ArtFinding> out;
    int panelFrames = 0;
    {
        Run r(library, "start-up", out);
        r.controls();
    }
    {
        Run r(library, "title with a saved game", out);
        r.devices.store.set("lastFrame", 4);
        r.go("playpage");
        r.controls();
    }
    {
        Run r(library, "instructions", out);
        r.go("instrcutionpage");
        r.controls();
    }
    for (const RoomRow& room : roomGraph()) {
        std::string label = room.label;
        int spots = 0;
        {
            Run r(library, "room " + label + " entered first", out);
            if (r.ads()) r.ads()->clock().inPlay = true;
            r.go(label);
            r.controls();
            r.clearOfBanner();
            if (auto* dor = r.root().find(std::string(room.wrapper) + ".dor"))
                if (auto* c = dor->asClip())
                    while (c->child("m" + std::to_string(spots + 1))) ++spots;
            if (label == "main") {
                barLayout(r, ink);
                if (auto* p = r.root().clip("panel")) panelFrames = p->totalFrames();
            }
        }
        // Each close-up as a continued game shows it: the room is entered with it open.
        for (int n = 1; n <= spots; ++n) {
            Run r(library, "room " + label + " close-up m" + std::to_string(n), out);
            if (r.ads()) r.ads()->clock().inPlay = true;
            MyVar::openSpot = n;
            r.go(label);
            r.controls();
            r.clearOfBanner();
            r.atRest();
        }
    }
    {
        // The overlay covers the room on purpose; what must take presses is the way back.
        Run r(library, "paused", out);
        r.go("main");
        r.watched([&] {
            if (r.ads()) r.ads()->togglePause();
        });
        r.controls({"pause_btn", "pauseBg.pause_btn"});
    }
    for (int k = 2; k <= panelFrames; ++k) {
        Run r(library, "panel frame " + std::to_string(k), out);
        r.go("main");
        r.watched([&] {
            if (auto* p = r.root().clip("panel")) p->gotoAndStop(k);
        });
        r.controls();
        r.clearOfBanner();
    }
    {
        Run r(library, "end screen", out);
        r.go("finalpages");
        r.controls();
    }
    return out;
}

}  // namespace game
