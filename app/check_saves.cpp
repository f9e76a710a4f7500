/*
 * Plays a script once in the parent process and, whenever the player's view or the saved record
 * changes, forks a copy of the program for each way of leaving. The copy leaves the game, takes
 * what its in-memory disk holds, starts a second headless game on it and sends a verdict back
 * through a pipe. The parent plays on meanwhile and reads the verdicts as the copies end. Records
 * that passed are remembered by hash, so a copy that ends on a known one stops early. What a copy
 * does to the game or to the tallies stays in the copy; only the pipe's text comes back.
 */
#include "app/check_saves.hpp"

#include "app/headless.hpp"
#include "engine/automation.hpp"
#include "game/graph/consistency.hpp"
#include "game/graph/road_maps.hpp"
#include "game/graph/solution_script.hpp"
#include "game/graph/solver.hpp"
#include "game/shell/screens.hpp"
#include "game/state/my_var.hpp"
#include "game/state/save_record.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <unordered_set>
#include <vector>

namespace app {

namespace {

// The ways of leaving: the window closed (the exit dialog's Yes runs the same save and quit),
// the app sent to the background and ended there, the no-connection popup's quit, and a kill in
// the foreground. Each is followed by the program opened again.
enum class Way { Close, Background, Popup, Kill };
constexpr Way kWays[] = {Way::Close, Way::Background, Way::Popup, Way::Kill};

const char* wayName(Way w) {
    switch (w) {
        case Way::Close:
            return "closed";
        case Way::Background:
            return "sent to the background, then ended there";
        case Way::Popup:
            return "quit through the no-connection popup";
        case Way::Kill:
            return "killed in the foreground";
    }
    return "";
}

// The script lines that do in a printed script what inChild does by direct call. The caller prints
// relaunch after them, and relaunch alone is the kill, so Kill adds nothing. The 2100 here repeats
// kPopupWait and has to change with it.
std::vector<std::string> wayLines(Way w) {
    switch (w) {
        case Way::Close:
            return {"close"};
        case Way::Background:
            return {"background"};
        case Way::Popup:
            return {"network off", "wait 2100", "click popUp.okBtn"};
        case Way::Kill:
            return {};
    }
    return {};
}

// The popup can only be waited for in a game; in the 2.1 s it takes, the game moves on.
constexpr engine::TimeMs kPopupWait = 2100;
// Long enough after the continue for every flight and fade to end, short of an ad break.
constexpr engine::TimeMs kAfterContinue = 3000;

// XOR before multiply, byte by byte, the product wrapping at 64 bits. A result passed back as h
// carries on from there: fnv("b", fnv("a")) equals fnv("ab"), so joined pieces need separators of
// their own.
std::uint64_t fnv(const std::string& text, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The map gives its keys in sorted order, so equal records hash alike however they were filled. A
// record of a=1 and b=2 feeds in "record", "a=1;" and "b=2;".
std::uint64_t recordHash(const std::map<std::string, engine::Value>& record) {
    std::uint64_t h = fnv("record");
    for (const auto& [k, v] : record) h = fnv(k + "=" + v.toString() + ";", h);
    return h;
}

// What the continued game must show; empty when it does.
std::string continueAndCheck(const std::shared_ptr<engine::Library>& library,
                             const std::map<std::string, engine::Value>& record,
                             std::vector<std::string>& lines) {
    // Judged before a game reads it, because a continue mends contradictions and would hide them
    // from the checks below.
    if (!record.empty()) {
        engine::MemoryStore disk;
        for (const auto& [k, v] : record) disk.set(k, v);
        game::RecordRead read = game::readRecord(disk);
        if (!read.problems.empty()) return "the record holds bad values: " + read.problems.front();
        if (read.continuable())
            if (auto mended = game::graph::mendRecord(read.game); !mended.empty())
                return "the record contradicts itself: " + mended.front();
    }
    // This second game shares the process with the one just left; HeadlessGame::start resets the
    // common MyVar state. With no onEvent set, its clock steps start no moments of their own.
    HeadlessOptions o;
    o.inMemory = true;
    o.checkInvariants = true;
    o.record = record;
    HeadlessGame fresh(library, o);
    if (!fresh.start()) return "the program did not start again";
    std::ostringstream quiet;
    engine::ScriptRunner runner(fresh.host(&quiet));
    // Notes each line before running it, so a line that fails is the last one in the printed
    // script. A broken invariant arrives as an exception and becomes the reason returned.
    auto run = [&](const std::string& line) {
        lines.push_back(line);
        try {
            return runner.runLine(line);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    };
    if (auto e = run("waitfor root.label \"playpage\" 20000"); !e.empty()) return e;
    auto* load = fresh.stage().root().find("loadbtn");
    if (!load || !load->visible()) {
        // Nothing to continue: the game was won, or left before anything was written. A new
        // game is always one that can be finished.
        lines.push_back("expect loadbtn.visible false");
        return {};
    }
    for (const std::string& line :
         {std::string("click loadbtn"), std::string("wait ") + std::to_string(kAfterContinue)})
        if (auto e = run(line); !e.empty()) return e;
    if (!game::endReachable(*library, game::playerState())) {
        // Not run here; it lets the printed script state the demand that failed.
        lines.push_back("expect field Game.endReachable true");
        return "the solver finds no way to the end from the continued game";
    }
    return {};
}

// Holds the game being played and the books on the forked copies. run drives the script, moment
// decides when to fork, leave forks, inChild does the copy's work, and reapOne turns its text into
// counts and reports.
class Checker {
public:
    Checker(std::shared_ptr<engine::Library> library, unsigned jobs, std::ostream& out)
        : library_(std::move(library)), jobs_(jobs), out_(out) {}

    int run(std::istream& script, const std::string& name) {
        HeadlessOptions o;
        o.inMemory = true;
        // Having this set makes HeadlessGame::advance stop at each due event, so a change in the
        // middle of a long wait is seen as a moment of its own.
        o.onEvent = [this] { moment(timedPrefix()); };
        game_ = std::make_unique<HeadlessGame>(library_, o);
        if (!game_->start()) return 1;
        engine::ScriptHost host = game_->host(&quiet_);
        // The raw steps gathered so far stand in for the line under way, so the reproducing script
        // stops at the same step of the gesture.
        host.midGesture = [this](const std::string& raw) {
            gesture_.push_back(raw);
            std::vector<std::string> prefix = done_;
            prefix.insert(prefix.end(), gesture_.begin(), gesture_.end());
            moment(prefix);
        };
        // Needed before the first line runs, since fingerprint reads it. The registry belongs to
        // HeadlessGame, not to its session, so the pointer outlives a restart in the script.
        fields_ = host.fields;
        engine::ScriptRunner runner(host);
        std::string line;
        int number = 0;
        while (std::getline(script, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Serves only to pass over blank and comment lines; the runner gets the line whole. "#
            // hall" leaves nothing before the # and is skipped, yet it still counts in number.
            const std::string command = line.substr(0, line.find('#'));
            if (command.find_first_not_of(" \t") == std::string::npos) continue;
            lineStart_ = game_->scheduler().now();
            gesture_.clear();
            std::string problem;
            try {
                problem = runner.runLine(line);
            } catch (const std::exception& e) {
                problem = e.what();
            }
            if (problem.empty() && game_->app().quitRequested())
                problem = "the game quit; a script for --check-saves plays on to the end";
            if (!problem.empty()) {
                // The copies still running are heard first, so their failures are printed before
                // the script's own.
                finishAll();
                out_ << name << ":" << number << ": " << line << "\n  " << problem << "\n";
                return 1;
            }
            // From here on the whole line replaces the partial wait or gesture steps that stood
            // for it.
            done_.push_back(line);
            moment(done_);
        }
        finishAll();
        return report();
    }

private:
    // What the parent keeps of a running copy, under its pid. fd is the read end of its pipe,
    // closed when the copy is reaped; moment is an index into moments_.
    struct Child {
        int fd;
        std::size_t moment;
        Way way;
    };

    // The lines that bring a new run to this moment of a wait: those done, then as much of the
    // line under way as the clock has passed.
    std::vector<std::string> timedPrefix() const {
        std::vector<std::string> prefix = done_;
        // For a "wait 5000" begun at 12000 with the clock now at 12033, the prefix ends in "wait
        // 33".
        const engine::TimeMs passed = game_->scheduler().now() - lineStart_;
        if (passed > 0) prefix.push_back("wait " + std::to_string(passed));
        return prefix;
    }

    // What the game looks like to a player, less the clock: a change there is a moment.
    std::uint64_t fingerprint() const {
        std::uint64_t h = fnv("moment");
        for (const std::string& l : engine::namedState(*fields_)) {
            // The space closing each prefix holds it to that exact name. Left in, these values
            // would make a moment, with its forks, of every tick.
            if (l.rfind("Ads.timerunss ", 0) == 0 || l.rfind("Ads.sec ", 0) == 0 ||
                l.rfind("Ads.min ", 0) == 0 || l.rfind("Ads.score ", 0) == 0 ||
                l.rfind("Ads.timeCnt ", 0) == 0)
                continue;
            h = fnv(l, h);
        }
        // The flushed record counts too, so a save that changes nothing else is still a moment.
        return fnv(std::to_string(recordHash(game_->disk())), h);
    }

    // Compares only with the moment before, so a state that comes back later is left again. In a
    // forked copy it does nothing: leaving by the popup runs the clock, whose events call here and
    // would otherwise fork again.
    void moment(const std::vector<std::string>& prefix) {
        if (inChild_) return;
        const std::uint64_t now = fingerprint();
        if (now == last_) return;
        last_ = now;
        moments_.push_back(prefix);
        for (Way w : kWays) leave(moments_.size() - 1, w);
    }

    // Waits until fewer than jobs_ copies run, then forks. The copy starts from the parent's game
    // as it stands, which is why the data must be in memory: a folder on disk would be written by
    // both.
    void leave(std::size_t at, Way way) {
        while (running_.size() >= jobs_) reapOne();
        int fds[2];
        if (::pipe(fds) != 0) {
            std::perror("sixrooms: pipe");
            std::exit(1);
        }
        // Text still in the buffers would be duplicated into the child with the rest of the
        // memory.
        out_.flush();
        std::cerr.flush();
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("sixrooms: fork");
            std::exit(1);
        }
        if (pid == 0) {
            ::close(fds[0]);
            const std::string result = inChild(way);
            [[maybe_unused]] auto n = ::write(fds[1], result.data(), result.size());
            ::_exit(0);
        }
        ::close(fds[1]);
        ++tries_;
        // The parent's write end is closed by now, so reading this pipe can reach its end once the
        // child is gone.
        running_[pid] = {fds[0], at, way};
    }

    // In the forked copy: leave, then continue in a fresh program on what the disk holds.
    std::string inChild(Way way) {
        inChild_ = true;
        // What a continued game says of its record is checked here, not printed.
        if (int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, 2);
        HeadlessGame& g = *game_;
        std::ostringstream quiet;
        engine::ScriptRunner runner(g.host(&quiet));
        try {
            switch (way) {
                case Way::Close:
                    g.app().exiting();
                    break;
                case Way::Background:
                    g.app().deactivate();
                    break;
                case Way::Popup: {
                    // A skip means the popup could not be reached from this moment; reapOne then
                    // takes the try out of the count.
                    if (!runner.runLine("network off").empty()) return "skip";
                    if (!runner.runLine("wait " + std::to_string(kPopupWait)).empty())
                        return "skip";
                    auto* popup = g.stage().root().find("popUp");
                    if (!popup || !popup->shown()) return "skip";  // no game to freeze yet
                    if (!runner.runLine("click popUp.okBtn").empty()) return "skip";
                    break;
                }
                case Way::Kill:
                    // Nothing is called, so whatever was not flushed is lost: the record below
                    // comes from the flushed values.
                    break;
            }
        } catch (const std::exception& e) {
            return std::string("fail leaving it: ") + e.what();
        }
        const auto record = g.disk();
        const std::uint64_t hash = recordHash(record);
        // continued_ is as it stood at the fork, so copies running side by side may both check one
        // record, which costs only time.
        if (continued_.count(hash)) return "same " + std::to_string(hash);
        std::vector<std::string> lines;
        std::string why = continueAndCheck(library_, record, lines);
        // The reply is the verdict and hash, then the reason (empty when ok), then one script line
        // per line; reapOne reads it back in that order.
        std::string out = why.empty() ? "ok " : "fail ";
        out += std::to_string(hash) + "\n" + why + "\n";
        for (const auto& l : lines) out += l + "\n";
        return out;
    }

    // Takes whichever copy ends first, so failures can be printed out of the order of their
    // moments.
    void reapOne() {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        auto it = running_.find(pid);
        if (it == running_.end()) return;
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(it->second.fd, buf, sizeof buf)) > 0;) text.append(buf, n);
        ::close(it->second.fd);
        const Child child = it->second;
        running_.erase(it);
        if (text.rfind("skip", 0) == 0) {
            --tries_;
            return;
        }
        // Still counted as a try: the leaving took place, and its record has already passed.
        if (text.rfind("same ", 0) == 0) return;
        std::istringstream in(text);
        std::string head, why, line;
        std::getline(in, head);
        std::getline(in, why);
        std::vector<std::string> after;
        while (std::getline(in, line)) after.push_back(line);
        std::istringstream h(head);
        std::string verdict;
        std::uint64_t hash = 0;
        h >> verdict >> hash;
        if (verdict == "ok") {
            // Only passing records are remembered; a failing one is checked and reported again for
            // each leaving that yields it.
            continued_.insert(hash);
            return;
        }
        // Nothing arrived from the copy, so its wait status is the only clue to give.
        if (verdict.empty())
            why = "the check ended without a word (status " + std::to_string(status) + ")";
        ++failures_;
        if (failures_ > kShownFailures) return;
        out_ << "FAIL at moment " << child.moment + 1 << ", " << wayName(child.way) << ": " << why
             << "\n  a script that reproduces it from the title:\n";
        for (const auto& l : moments_[child.moment]) out_ << "    " << l << "\n";
        for (const auto& l : wayLines(child.way)) out_ << "    " << l << "\n";
        out_ << "    relaunch\n";
        for (const auto& l : after) out_ << "    " << l << "\n";
    }

    void finishAll() {
        while (!running_.empty()) reapOne();
    }

    // Tries include leavings that ended on a record already passed: 10 moments left in 4 ways with
    // no skip are 40 tries, however few different records they gave.
    int report() {
        out_ << moments_.size() << " moments, " << tries_ << " leavings tried ("
             << continued_.size() << " different records continued), " << failures_ << " failing\n";
        if (failures_ > kShownFailures)
            out_ << "(the first " << kShownFailures << " failing are shown)\n";
        return failures_ ? 1 : 0;
    }

    static constexpr std::size_t kShownFailures = 10;
    std::shared_ptr<engine::Library> library_;
    unsigned jobs_;
    std::ostream& out_;
    std::ostringstream quiet_;
    std::unique_ptr<HeadlessGame> game_;
    const engine::FieldRegistry* fields_ = nullptr;
    std::vector<std::string> done_;
    std::vector<std::string> gesture_;
    engine::TimeMs lineStart_ = 0;
    std::uint64_t last_ = 0;
    bool inChild_ = false;
    // Only appended to, since a Child finds its entry by index.
    std::vector<std::vector<std::string>> moments_;
    std::map<pid_t, Child> running_;
    std::unordered_set<std::uint64_t> continued_;
    std::size_t tries_ = 0, failures_ = 0;
};

}  // namespace

int checkSaves(const std::shared_ptr<engine::Library>& library, const CheckSavesOptions& options,
               std::ostream& out) {
    // Taken before the solving, so the time printed covers the solver and the road map as well as
    // the play.
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    std::string name = options.script;
    if (options.script.empty()) {
        game::graph::Model model(*library);
        auto solved = game::graph::solve(model, 0);
        if (!solved.finishable) {
            out << "sixrooms: the end cannot be reached; no road to play\n";
            return 1;
        }
        text = game::graph::solutionScript(model, solved.solution);
        name = "the solver's road";
    } else {
        std::ifstream in(options.script);
        if (!in) {
            std::cerr << "sixrooms: cannot read script " << options.script << "\n";
            return 1;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The map of every road is made once, here, and shared by every check forked after.
    (void)game::endReachable(*library, game::graph::State{});
    // hardware_concurrency may answer 0. A limit of 0 would keep leave waiting for ever with
    // nothing to reap, so 1 is the least.
    unsigned jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    Checker checker(library, jobs, out);
    std::istringstream script(text);
    const int status = checker.run(script, name);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[80];
    std::snprintf(line, sizeof line, "%.1f s of wall time, %u at once\n", seconds, jobs);
    out << line;
    return status;
}

}  // namespace app
