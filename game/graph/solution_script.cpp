/*
 * Turns a list of solver steps into a text script of clicks, waits and checks. The Writer keeps
 * its own picture of where the player is: the room, the open close-up, the panel view, the bar's
 * page and the order of its items. Its movement methods compare that picture with what a step
 * needs and write only the lines that make up the difference. Each line that changes the game must
 * therefore be matched by a change to these fields, or later clicks land in the wrong place.
 */
#include "game/graph/solution_script.hpp"

#include "game/objects/locks.hpp"
#include "game/rooms/room_table.hpp"
#include "game/uses/use_rules.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <sstream>

namespace game::graph {

// ---------------------------------------------------------------- the script

namespace {

class Writer {
public:
    explicit Writer(const Model& m) : m_(m) {}

    void line(const std::string& s) {
        out_ << s << "\n";
        // An animation lets go on its unlock frame; what it offers shows on the next one.
        if (s.rfind("waitfor field Ads.inputLocked false", 0) == 0) out_ << "wait 100\n";
    }
    std::string text() const { return out_.str(); }

    // Gives an empty string when no row is found, since step() asks for it even when a panel step
    // has no room label.
    static std::string wrapper(const std::string& room) {
        const RoomRow* r = roomByLabel(room);
        return r ? r->wrapper : "";
    }

    void closePanel() {
        if (panel_ == 1) return;
        line("press panel.btn");
        panel_ = 1;
    }
    void closeCloseUp() {
        if (!spot_) return;
        line("click " + wrapper(room_) + ".Down_btn");
        line("wait 300");
        spot_ = 0;
    }
    // The panel is closed even when the room stays the same, but an open close-up is left alone in
    // that case. Steps that act on the room view therefore call closeCloseUp themselves
    // afterwards.
    void go(const std::string& room) {
        closePanel();
        if (room == room_) return;
        closeCloseUp();
        // Breadth first over the arrows of the room graph.
        std::map<std::string, std::pair<std::string, std::string>> prev{{room_, {"", ""}}};
        std::deque<std::string> q{room_};
        while (!q.empty()) {
            std::string r = q.front();
            q.pop_front();
            const RoomRow* row = roomByLabel(r);
            if (!row) continue;
            // `prev` doubles as the set of rooms already met, so the first way found to a room is
            // kept, and it has the fewest arrows. A null neighbour means there is no arrow that
            // way.
            for (auto [btn, to] :
                 {std::pair{"Right_btn", row->toRight}, std::pair{"Left_btn", row->toLeft},
                  std::pair{"Up_btn", row->toUp}})
                if (to && !prev.count(to)) prev[to] = {r, btn}, q.push_back(to);
        }
        std::vector<std::string> buttons;
        // The walk back from the goal collects the buttons last first, which is why they are
        // written in reverse.
        for (std::string r = room; r != room_; r = prev[r].first) buttons.push_back(prev[r].second);
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
            line("click " + *it);
            line("wait 300");
        }
        room_ = room;
        line("expect root.label \"" + room + "\"");
    }
    // Comparing spot numbers alone is enough: a change of room has already closed the close-up and
    // set `spot_` to 0, so a match can only come from the same room.
    void open(const std::string& room, int spot) {
        go(room);
        if (spot_ == spot) return;
        closeCloseUp();
        line("click " + wrapper(room) + ".dor.m" + std::to_string(spot));
        line("wait 300");
        spot_ = spot;
    }
    std::string spot() const { return wrapper(room_) + ".dor.m" + std::to_string(spot_); }
    std::string box() const { return spot() + ".box"; }
    // Scrolls the bar until item `id` is in its window.
    void show(int id) {
        auto it = std::find(bar_.begin(), bar_.end(), id);
        if (it == bar_.end()) return;
        // Whole division gives the page counted from 0: if a page held 5 items, the item at index
        // 7 would be on page 1. The loops then press one arrow per page of difference.
        const int page = static_cast<int>(it - bar_.begin()) / kBarPageSize;
        for (; page_ < page; ++page_) line("press pannals.Up_Arr"), line("wait 600");
        for (; page_ > page; --page_) line("click pannals.Down_Arr"), line("wait 600");
    }
    // Going from one view to another passes through the closed panel. The item that opens the view
    // is scrolled into the window before it is pressed.
    void openPanel(int frame, const State& s) {
        if (panel_ == frame) return;
        closePanel();
        const int item = m_.itemOpening(s, frame);
        show(item);
        line("press pannals.content.md" + std::to_string(item));
        line("expect panel.frame " + std::to_string(frame));
        panel_ = frame;
    }
    // The bar after a step: what left it goes, what came in goes first.
    void bar(const State& before, const State& after) {
        // New items are put in front one by one in rising order, so the highest number ends up
        // first: a bar of 4 that gains 2 and 7 becomes 7, 2, 4.
        for (int id = 1; id <= kItemCount; ++id)
            if (before.has(id) && !after.has(id)) std::erase(bar_, id);
        for (int id = 1; id <= kItemCount; ++id)
            if (!before.has(id) && after.has(id)) bar_.insert(bar_.begin(), id);
    }

    // `before` tells what can be opened and which item opens a panel view; `after` tells whether
    // the game has ended and what the bar holds next.
    void step(const Step& st, const State& before, const State& after) {
        line("# " + st.describe());
        const std::string w = wrapper(st.room);
        switch (st.kind) {
            case StepKind::Take:
                if (st.room.empty()) {
                    openPanel(st.panelFrame, before);
                    line("click panel.box." + st.child);
                } else if (st.spot == 0) {
                    go(st.room);
                    // go() keeps a close-up of the same room open, and it must be shut to reach
                    // the room view.
                    closeCloseUp();
                    line("click " + w + ".dor." + st.thing());
                } else {
                    open(st.room, st.spot);
                    line("click " + w + ".dor.m" + std::to_string(st.spot) + "." + st.thing());
                }
                line("wait 1500");  // the flight, then the bar closing up
                break;
            case StepKind::Gather:
                go(st.room);
                closeCloseUp();
                line("press " + w + ".dor." + st.thing());
                line("wait 1500");  // the flight, then the bar closing up
                break;
            case StepKind::Open:
                // Opening the close-up is the whole action; the wait lets its object play to the
                // end.
                open(st.room, st.spot);
                line("waitfor field Ads.inputLocked false 6000");
                break;
            case StepKind::Solve: {
                open(st.room, st.spot);
                const std::string b = box();
                line("click " + b + ".cc");
                for (const LockRow& l : lockRows()) {
                    // The lock is recognised by the class of the object on the close-up's frame 2.
                    const auto* c = m_.closeUp(st.room, st.spot);
                    if (!c || c->box2 != l.cls) continue;
                    // Wheels start on frame 1 and go round; the check runs after a click, so
                    // the last click must be on a wheel that moves.
                    std::vector<std::pair<int, int>> clicks;
                    // Clicks needed from frame 1 on a wheel of ten: target 4 takes 3, target 1
                    // takes none. Adding 10 keeps the remainder from going negative, so a target
                    // of 0 gives 9.
                    for (std::size_t k = 0; k < l.targets.size(); ++k)
                        clicks.emplace_back(static_cast<int>(k) + 1, (l.targets[k] - 1 + 10) % 10);
                    std::stable_partition(clicks.begin(), clicks.end(),
                                          [](auto& c2) { return c2.second == 0; });
                    for (auto [wheel, n] : clicks)
                        for (int i = 0; i < n; ++i)
                            line("click " + b + ".d" + std::to_string(wheel));
                }
                line("waitfor " + b + ".label \"a3\" 2000");
                line("waitfor field Ads.inputLocked false 2000");
                break;
            }
            case StepKind::Click:
                if (st.spot) {
                    open(st.room, st.spot);
                    line("click " + spot() + "." + st.thing());
                } else {
                    go(st.room);
                    closeCloseUp();
                    // The click waits until the thing is shown in the room view; the close-up
                    // branch needs no such line.
                    line("waitfor " + w + ".dor." + st.thing() + ".shown true 1000");
                    line("click " + w + ".dor." + st.thing());
                }
                line("waitfor field Ads.inputLocked false 6000");
                break;
            case StepKind::Rope:
                go(st.room);
                // The rope swings when a close-up closes, so one has to be open. If none is, the
                // first one that can be opened in the state before the step is opened just to be
                // closed again.
                if (!spot_) {
                    for (const auto& c : m_.closeUps())
                        if (c.room == st.room && m_.mayOpen(c.room, c.spot, before.g)) {
                            open(c.room, c.spot);
                            break;
                        }
                }
                closeCloseUp();
                line("waitfor field Ads.inputLocked false 3000");
                break;
            case StepKind::HolderToBar:
                // Closing the panel is itself the action here.
                closePanel();
                line("wait 1500");  // the flight, then the bar closing up
                break;
            case StepKind::Use: {
                // Rules are numbered from 1 and stored from 0, so rule 1 is at index 0.
                const UseRule& r = m_.rules()[static_cast<std::size_t>(st.rule - 1)];
                std::string target;
                if (r.isPanelRule()) {
                    openPanel(r.panelFrame, before);
                    target = "panel.box." + st.child;
                } else {
                    open(r.room, r.spot);
                    if (r.targetClass == std::string(screwdriverBox().cls))
                        line("click " + box() + ".cc");  // its flap first
                    target = spot() + "." + st.thing();
                }
                // Comes after the target is opened, because openPanel may scroll the bar to a
                // different item.
                show(st.item);
                line("drag pannals.content.md" + std::to_string(st.item) + " " + target);
                line("waitfor field Ads.inputLocked false 12000");
                // The use that ends the game is followed by a check that the final screen really
                // comes up.
                if (Model::finished(after)) {
                    line("waitfor root.label \"finalpages\" 5000");
                    line("expect total_txt.shown true");
                }
                break;
            }
        }
        // Updated last: the lines above look items up in the bar as it was before the step.
        bar(before, after);
    }

private:
    const Model& m_;
    std::ostringstream out_;
    // These starting values must agree with where the opening lines of solutionScript leave the
    // game: in "main", with nothing open.
    std::string room_ = "main";
    // 0 while no close-up is open.
    int spot_ = 0;
    // The panel's frame; 1 means closed.
    int panel_ = 1;
    int page_ = 0;
    // Item numbers in the order the bar shows them, newest first; show() works out pages from it.
    std::vector<int> bar_;
};

}  // namespace

std::string solutionScript(const Model& m, const std::vector<Step>& steps) {
    Writer w(m);
    w.line("# The shortest road to the end screen that the solver found, played from the title.");
    w.line("wait 5000");
    w.line("waitfor root.label \"playpage\" 20000");
    w.line("click play_btn");
    w.line("click next_btns");
    w.line("expect root.label \"main\"");
    // The states along the steps, for what each step needs to know of the game.
    const std::vector<State> states = statesAlong(m, steps, m.start());
    for (std::size_t k = 0; k < steps.size(); ++k) w.step(steps[k], states[k], states[k + 1]);
    return w.text();
}

}  // namespace game::graph
