/*
 * Tests the script runner, which takes commands line by line and works a stage, a clock and named
 * fields with them. Fixture loads the board's clips, binds Board to the root and starts the stage;
 * runner() hands pointers to its parts to a ScriptHost, so the fixture must outlive the runner.
 * run() takes a whole script and gives a status, with failures on an error stream, while runLine()
 * gives one line's problem as text, empty when it went well.
 */
#include "support.hpp"

#include "engine/automation.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace testlib;
using engine::PointerEvent;

namespace {

// Behaviours for the board fixture: a toggle, a press counter and a token to drag into a slot.
struct Board : engine::Behaviour {
    int pressesUnder = 0;
    explicit Board(engine::Clip& c) : Behaviour(c) {
        frame(1, [this] {
            auto& r = clip();
            r.find("btn")->addHandler(PointerEvent::Click, "toggle",
                                      [&r](const engine::PointerInfo&) {
                                          auto* b = r.clip("btn");
                                          b->gotoAndStop(b->currentFrame() == 1 ? 2 : 1);
                                      });
            r.find("pressme")->addHandler(PointerEvent::Press, "count",
                                          [&r](const engine::PointerInfo&) {
                                              auto* t = r.text("counter");
                                              // The count is kept in the text alone, which must
                                              // start with a number: std::stoi throws on any
                                              // other.
                                              t->setText(std::to_string(std::stoi(t->text()) + 1));
                                          });
            r.find("under")->addHandler(PointerEvent::Press, "under",
                                        [this](const engine::PointerInfo&) { ++pressesUnder; });
            r.find("token")->addHandler(
                PointerEvent::Press, "drag", [this, &r](const engine::PointerInfo&) {
                    stage().startDrag(*r.find("token"));
                    // The handler lasts for one drag: the press adds it and the release takes it
                    // off by its key, so a release without a drag moves nothing.
                    stage().addReleaseHandler("drop", [this, &r](const engine::PointerInfo&) {
                        stage().stopDrag();
                        stage().removeReleaseHandler("drop");
                        if (engine::hitTestObject(*r.find("token"), *r.find("slot")))
                            r.clip("slot")->gotoAndStop(2);
                    });
                });
            // Both rest on frame 1 until a handler moves them; left playing, they would change
            // frame as time advances and btn.frame would depend on the waits.
            r.clip("btn")->stop();
            r.clip("slot")->stop();
        });
    }
};

struct Fixture {
    World w{engine::Library::loadDirectory(std::string(SIXROOMS_TEST_DIR) + "/fixtures/testlib")};
    engine::FieldRegistry fields;
    int count = 0;
    std::ostringstream out, err;
    Fixture() {
        // Bound before start(), so that the root has its Board when the getter below asks for it,
        // which it does without a null check.
        w.registry.bind<Board>("Board");
        w.stage->start();
        // A field with a getter alone is read-only: "set field presses.under 3" is refused.
        fields.add("presses.under",
                   [this] { return engine::Value(w.root().behaviourAs<Board>()->pressesUnder); });
        // The present count is asInt's fallback, so a value that is no int, such as 2.5, changes
        // nothing.
        fields.add(
            "count", [this] { return engine::Value(count); },
            [this](const engine::Value& v) { count = v.asInt(count); });
    }
    engine::ScriptRunner runner() {
        engine::ScriptHost host;
        host.stage = w.stage.get();
        // A wait moves the scheduler's time, not the machine's, so it costs only the work of its
        // frames.
        host.advance = [this](engine::TimeMs ms) { w.scheduler.advanceBy(ms); };
        host.fields = &fields;
        host.out = &out;
        return engine::ScriptRunner(host);
    }
    int run(const std::string& file) {
        auto runner = this->runner();
        std::ifstream in(file);
        EXPECT_TRUE(in.good()) << file;
        // Messages carry this fixed name whichever file was read, so those of board_fail.run start
        // with "board.run:3".
        return runner.run(in, err, "board.run");
    }
};

TEST(Runner, BoardScriptPasses) {
    Fixture f;
    EXPECT_EQ(f.run(std::string(SIXROOMS_TEST_DIR) + "/scripts/engine/board.run"), 0)
        << f.err.str();
    // Compared whole, so anything more the script prints fails the test.
    EXPECT_EQ(f.out.str(), "btn 40 40\n");
}

TEST(Runner, FailingExpectationNamesItsLine) {
    Fixture f;
    EXPECT_EQ(f.run(std::string(SIXROOMS_TEST_DIR) + "/scripts/engine/board_fail.run"), 1);
    EXPECT_EQ(f.err.str(), "board.run:3: expect btn.frame 1\n  expected btn.frame 1, found 2\n");
}

TEST(Runner, BadLinesAreReportedNotRun) {
    struct Case {
        const char* line;
        const char* problem;
    };
    std::vector<Case> cases = {
        {"jump btn", "unknown command \"jump\""},
        {"click nothing.here", "no object at nothing.here"},
        {"click cover", "cover is not shown (it is hidden)"},
        {"wait soon", "not a number of milliseconds: soon"},
        {"wait -5", "not a number of milliseconds: -5"},
        {"expect btn.colour 1", "unknown property \"colour\""},
        {"expect counter.frame 1", "counter is not a clip"},
        {"expect btn.text \"x\"", "btn is not a text field"},
        {"expect btn.frame maybe", "not a value: maybe"},
        {"expect field Nope.x 1", "no field named Nope.x"},
        {"expect field presses.under true", "expected field presses.under true, found 0"},
        {"expect counter.text \"0", "a text is not closed"},
        {"network off", "the network is not scripted in this run"},
        {"screenshot a.png", "screenshots are not available in this run"},
        {"waitfor btn.frame 2 100", "waited 100 ms for btn.frame 2, found 1"},
        {"drag token", "usage: drag PATH TARGET"},
        {"wait\x01 5", "not a line of text (byte 1)"},
        // A wait runs every frame in it: one that would take hours of the machine's time is
        // refused, not run.
        {"wait 1000000000000", "waits are at most 86400000 ms (a day), not 1000000000000"},
        {"waitfor btn.frame 2 1000000000000", "waits are at most 86400000 ms (a day)"},
        {"wait 1e400", "not a number of milliseconds: 1e400"},
        {"set field presses.under 3", "field presses.under cannot be set"},
        {"set field count 1e308", "field count cannot hold 1e+308 (it holds 0)"},
        {"set field count 2.5", "field count cannot hold 2.5 (it holds 0)"},
        {"set field count true", "field count cannot hold true (it holds 0)"},
    };
    for (const auto& c : cases) {
        // A new board for each case, so that the values quoted in the messages, such as "found 1",
        // do not hang on earlier lines.
        Fixture f;
        auto runner = f.runner();
        std::string problem = runner.runLine(c.line);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.line << " gave: " << problem;
    }
}

TEST(Runner, TheRunEndsWhereTheGameQuitsOrTheWindowIsClosed) {
    struct Case {
        const char* script;
        int status;
        const char* said;  // on the output
        const char* error;
    };
    const Case cases[] = {
        {"wait 10\nclick pressme\n# a comment may follow\n\n", 0, "the game quit at line 2", ""},
        {"click pressme\nwait 10\n", 1, "the game quit at line 1",
         "board.run:2: wait 10\n  the game quit at line 1; nothing after it runs\n"},
        {"close\n", 0, "the window was closed at line 1", ""},
        {"close\nexpect btn.frame 1\n", 1, "", "the window was closed at line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Fixture f;
        engine::FakeApplication app;
        int exitNotices = 0;
        app.onExiting([&] { ++exitNotices; });
        // Here the game quits when "pressme" is pressed.
        f.w.root().find("pressme")->addHandler(PointerEvent::Press, "quit",
                                               [&app](const engine::PointerInfo&) { app.quit(); });
        // Not f.runner(), as this host needs the application too; it has no fields, which these
        // scripts do not use.
        engine::ScriptHost host;
        host.stage = f.w.stage.get();
        host.advance = [&f](engine::TimeMs ms) { f.w.scheduler.advanceBy(ms); };
        host.app = &app;
        host.out = &f.out;
        engine::ScriptRunner runner(host);
        std::istringstream in(c.script);
        EXPECT_EQ(runner.run(in, f.err, "board.run"), c.status);
        EXPECT_NE(f.out.str().find(c.said), std::string::npos) << f.out.str();
        EXPECT_NE(f.err.str().find(c.error), std::string::npos) << f.err.str();
        // rfind from position 0 tests for a leading "close": closing the window gives one exit
        // notice, the game's own quit() none.
        EXPECT_EQ(exitNotices, std::string(c.script).rfind("close", 0) == 0 ? 1 : 0);
    }
}

// Both ends of a 32-bit int go in exactly; 2147483648, one past the top, is refused instead of
// wrapping round.
TEST(Runner, AFieldTakesEveryWholeNumberItHolds) {
    Fixture f;
    auto runner = f.runner();
    EXPECT_EQ(runner.runLine("set field count 2147483647"), "");
    EXPECT_EQ(f.count, 2147483647);
    EXPECT_EQ(runner.runLine("set field count -2147483648"), "");
    EXPECT_EQ(f.count, -2147483648);
    EXPECT_NE(runner.runLine("set field count 2147483648"), "");
    EXPECT_EQ(f.count, -2147483648) << "a refused value leaves the field as it was";
}

// Each byte that is no part of valid UTF-8 shows as one "?": in \xc3( the lead byte lacks its
// second byte, but the "(" is kept. A control byte also refuses the line before the command is
// looked up, so "jump" is not called unknown.
TEST(Runner, BytesThatAreNotTextAreShownEscapedInMessages) {
    struct Case {
        std::string line;
        std::string report;
    };
    std::vector<Case> cases = {
        {"click \xff\xfe", "fuzz.run:1: click ??\n  no object at ??\n"},
        {"click caf\xc3\xa9", "fuzz.run:1: click caf\xc3\xa9\n  no object at caf\xc3\xa9\n"},
        {"click \xc3(", "fuzz.run:1: click ?(\n  no object at ?(\n"},           // cut short
        {"click \xe0\x80\xaf", "fuzz.run:1: click ???\n  no object at ???\n"},  // overlong
        {"click \xed\xa0\x80", "fuzz.run:1: click ???\n  no object at ???\n"},  // surrogate
        {"jump\x1b[2J", "fuzz.run:1: jump?[2J\n  not a line of text (byte 27)\n"},
    };
    for (const auto& c : cases) {
        Fixture f;
        auto runner = f.runner();
        // No line break at the end, so a last line without one is covered too.
        std::istringstream in(c.line);
        EXPECT_EQ(runner.run(in, f.err, "fuzz.run"), 1);
        EXPECT_EQ(f.err.str(), c.report);
    }
}

// The whole text must make a value: "12abc" gives nothing rather than 12, and one bad element
// fails its list.
TEST(Runner, ValuesParse) {
    EXPECT_EQ(engine::parseValue("[12, 5,3]")->toString(), "[12,5,3]");
    EXPECT_EQ(engine::parseValue("[]")->toString(), "[]");
    EXPECT_EQ(engine::parseValue("\"a \\\"b\\\"\"")->asText(), "a \"b\"");
    EXPECT_EQ(engine::parseValue("74.2")->asNumber(), 74.2);
    EXPECT_EQ(*engine::parseValue("true"), engine::Value(true));
    EXPECT_FALSE(engine::parseValue("[1,x]"));
    EXPECT_FALSE(engine::parseValue("12abc"));
    EXPECT_EQ(engine::Value(74.2000001), engine::Value(74.2))
        << "numbers compare within a millionth";
}

TEST(Runner, CommentsAndQuotedHashes) {
    Fixture f;
    auto runner = f.runner();
    EXPECT_EQ(runner.runLine("   # only a comment"), "");
    EXPECT_EQ(runner.runLine("expect counter.text \"0\"  # trailing"), "");
    EXPECT_EQ(runner.runLine("print #1 is not a comment here?"), "");
    EXPECT_EQ(f.out.str(), "\n") << "a bare # starts a comment even in print";
}

}  // namespace

// The README's table of commands is the language's documentation: every command of the
// runner's table is in it, by its name as a script writes it.
TEST(Runner, TheReadmeListsEveryCommand) {
    std::ifstream in(std::string(SIXROOMS_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string readme = ss.str();
    const auto table = readme.find("| command | what it does |");
    ASSERT_NE(table, std::string::npos);
    // If no empty line follows the table, find gives npos and the count is still past the end, so
    // substr takes the rest.
    const std::string section = readme.substr(table, readme.find("\n\n", table) - table);
    for (const auto& c : engine::ScriptRunner::commands()) {
        const std::string name = c.name;
        // A space or the closing backtick must follow the name, or the entry for waitfor would
        // pass for wait.
        const bool listed = section.find("`" + name + " ") != std::string::npos ||
                            section.find("`" + name + "`") != std::string::npos;
        EXPECT_TRUE(listed) << name << " (" << c.usage << ") is missing from the README's table";
    }
}
