/*
 * Exercises FileStore against real folders: values set in memory reach the disk through flush, and
 * a second store on the same folder reads them back, so the checks see the file and not the first
 * store's memory. Each test works in its own TempFolder, often seeded beforehand with a broken,
 * linked, read-only or unreadable record. What the store says on stderr is checked as well as what
 * it does, and since the record is read in the constructor, capturing has to begin before the
 * store is built. Tests where the store might hang, or is killed halfway, run it in a forked child
 * and judge the outcome from the child's wait status and the files left behind.
 */
#include "frontend/store_file.hpp"
#include "store_kill.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using engine::Value;
using frontend::FileStore;

namespace {

// A folder of its own for one test, removed with everything in it when the test's scope ends.
// Declare it before any store that uses it, so that the store is destroyed first.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const fs::path& base = {}) {
        // mkdtemp replaces the six X's in place with a unique ending, so the pattern has to be a
        // writable string and not a literal.
        std::string pattern =
            ((base.empty() ? fs::path(testing::TempDir()) : base) / "store-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The overload that takes an error code reports a failed removal there instead of
        // throwing, which in a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Reads the whole file as bytes. A file that cannot be opened gives the same empty text as an
// empty file, so callers that care about the difference check for existence too.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the content of `p`, making the file if there is none. The stream closes on return, so a
// store opened on the next line sees the full text. The parent folder must exist already.
void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

TEST(FileStore, ValuesSurviveFlushIntoANewInstanceAndClearRemovesThem) {
    TempFolder dir;
    const Value::List list{1, -2.5, 1e9};
    {
        FileStore store(dir.path);
        EXPECT_EQ(store.size(), 0u);
        store.set("flag", true);
        store.set("off", false);
        store.set("lastFrame", 7);
        store.set("fraction", 0.1);
        // The text mixes what JSON has to escape (a quote, a backslash, a line break) with a
        // two-byte UTF-8 character, so a mistake in escaping or encoding shows up in the
        // comparison after reloading.
        store.set("text", std::string("quote \" slash \\ line\nbreak \xc3\xa9"));
        store.set("array", list);
        store.set("none", Value::List{});
        store.set("lastFrame", 8);  // overwrites
        EXPECT_EQ(store.size(), 0u) << "set must not write";
        ASSERT_TRUE(store.flush());
        // After a flush, size() is the length in bytes of the file on disk, not the number of
        // keys.
        EXPECT_EQ(store.size(), fs::file_size(dir.path / "quorblind.json"));
        EXPECT_GT(store.size(), 0u);
    }
    // The first store is gone by now, so every value read here has come from the file.
    FileStore again(dir.path);
    EXPECT_EQ(again.read("flag"), Value(true));
    EXPECT_EQ(again.read("off"), Value(false));
    EXPECT_EQ(again.read("lastFrame"), Value(8));
    ASSERT_TRUE(again.read("fraction"));
    EXPECT_EQ(again.read("fraction")->asNumber(), 0.1);  // exactly, not within a tolerance
    EXPECT_EQ(again.read("text"), Value(std::string("quote \" slash \\ line\nbreak \xc3\xa9")));
    // read() gives an optional, so its presence is asserted before the following lines look inside
    // it; an absent value then ends the test instead of being dereferenced.
    ASSERT_TRUE(again.read("array") && again.read("array")->isList());
    EXPECT_EQ(again.read("array")->asList(), list);
    ASSERT_TRUE(again.read("none") && again.read("none")->isList());
    EXPECT_TRUE(again.read("none")->asList().empty());
    EXPECT_FALSE(again.read("missing"));

    // Clearing acts on the disk at once: the file is gone below without any flush in between.
    again.clear();
    EXPECT_EQ(again.size(), 0u);
    EXPECT_FALSE(again.read("flag"));
    EXPECT_FALSE(fs::exists(dir.path / "quorblind.json"));
    FileStore afterClear(dir.path);
    EXPECT_FALSE(afterClear.read("flag"));
    EXPECT_EQ(afterClear.size(), 0u);
}

TEST(FileStore, WhatWasNotFlushedIsNotStoredAndAnEmptyValueRemovesAKey) {
    TempFolder dir;
    {
        FileStore store(dir.path);
        store.set("kept", 1);
        store.set("dropped", 2);
        ASSERT_TRUE(store.flush());
        store.set("late", 3);  // never flushed
        // An empty Value takes the key out of memory only. No flush follows, so the file still
        // holds 2, and that is what the next store reads. It also shows that destroying a store
        // does not flush it.
        store.set("dropped", Value());
        EXPECT_FALSE(store.read("dropped"));
    }
    FileStore again(dir.path);
    EXPECT_EQ(again.read("kept"), Value(1));
    EXPECT_EQ(again.read("dropped"), Value(2));
    EXPECT_FALSE(again.read("late"));
}

TEST(FileStore, AFailedFlushKeepsTheOldRecord) {
    TempFolder dir;
    FileStore store(dir.path);
    store.set("lastFrame", 5);
    ASSERT_TRUE(store.flush());
    // Kept as raw text, so that the comparison after the failed flush would show even a change
    // that still parses.
    const std::string before = slurp(dir.path / "quorblind.json");

    // A folder where the temporary file goes makes the write fail, even for root.
    fs::create_directory(dir.path / "quorblind.json.tmp");
    store.set("lastFrame", 6);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.flush());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not written"), std::string::npos) << err;
    // One line break means one line: a failed flush reports itself once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(slurp(dir.path / "quorblind.json"), before);
    // The failing store still has 6 in memory, so a new one is opened to see what the disk holds.
    EXPECT_EQ(FileStore(dir.path).read("lastFrame"), Value(5));
}

TEST(FileStore, AMissingFolderIsCreatedOnFlush) {
    TempFolder dir;
    // Neither `a` nor `b` exists, so the flush has to make both levels and not just the last one.
    FileStore store(dir.path / "a" / "b");
    store.set("k", 1);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(FileStore(dir.path / "a" / "b").read("k"), Value(1));
}

TEST(FileStore, NumbersAFileCannotHoldAreRefusedSoTheRecordStaysReadable) {
    TempFolder dir;
    FileStore store(dir.path);
    store.set("n", 1);
    testing::internal::CaptureStderr();
    // JSON has no way to write NaN or infinity. The refusal happens in set and not in flush, and
    // it leaves the earlier value of "n" in place.
    store.set("n", std::nan(""));
    // One infinite element is enough to refuse the whole list: "l" stays absent instead of being
    // stored as a shortened list.
    store.set("l", Value::List{1, INFINITY});
    std::string err = testing::internal::GetCapturedStderr();
    // Two lines for the two refused calls, one each.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(store.read("n"), Value(1));
    EXPECT_FALSE(store.read("l"));
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(FileStore(dir.path).read("n"), Value(1));
}

TEST(FileStore, TextThatIsNotUtf8IsStillWritten) {
    TempFolder dir;
    FileStore store(dir.path);
    // The bytes 0xff and 0xfe cannot occur in UTF-8. One such text must not keep the other keys
    // from being saved, hence "k" beside it.
    store.set("name", std::string("bad \xff\xfe byte"));
    store.set("k", 2);
    ASSERT_TRUE(store.flush());
    FileStore again(dir.path);
    EXPECT_EQ(again.read("k"), Value(2));
    ASSERT_TRUE(again.read("name"));
    // rfind with position 0 matches only at the start, so this asks whether the text begins with
    // "bad ". What becomes of the invalid bytes is left open.
    EXPECT_EQ(again.read("name")->asText().rfind("bad ", 0), 0u);
}

TEST(FileStore, DefaultFolderFollowsXdgDataHome) {
    TempFolder dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied out before setenv runs, because changing the variable may invalidate the pointer that
    // getenv returned.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    {
        FileStore store;
        store.set("k", 3);
        ASSERT_TRUE(store.flush());
        // Three steps up from the file lead to the variable's folder, so the record lies two
        // folders below it.
        EXPECT_EQ(store.path().parent_path().parent_path().parent_path(), dir.path) << store.path();
        EXPECT_EQ(store.path().filename(), "quorblind.json");
        EXPECT_TRUE(fs::exists(store.path()));
    }
    // `old` is used only to tell whether the variable was set at all; the text to restore comes
    // from the copy. A variable that was unset is unset again, not left empty.
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

// A file content the store must reject. The name becomes the ending of the test's name, so it may
// hold only letters, digits and underscores.
struct BadRecord {
    const char* name;
    std::string content;
};

class FileStoreCorrupt : public testing::TestWithParam<BadRecord> {};

TEST_P(FileStoreCorrupt, IsSetAsideAndReadsAsEmpty) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    spit(file, GetParam().content);

    // The bad record is met in the constructor, so the capture wraps that one line.
    testing::internal::CaptureStderr();
    FileStore store(dir.path);
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(store.read("a"));
    EXPECT_EQ(store.size(), 0u);
    // The bad file is moved and not copied: it is gone from its own name, and the set-aside copy
    // holds the same bytes.
    EXPECT_FALSE(fs::exists(file));
    const auto copies = FileStore::setAsideCopies(file);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(slurp(copies[0]), GetParam().content);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(".corrupt"), std::string::npos) << err;

    // The game carries on with a fresh record.
    store.set("a", 1);
    ASSERT_TRUE(store.flush());
    // The copy left in the folder does not get in the way of the new record when the folder is
    // opened again.
    EXPECT_EQ(FileStore(dir.path).read("a"), Value(1));
}

// The contents fail at different depths: some are not JSON, one is JSON but not an object, and the
// rest are objects holding a value the store does not take. One bad value spoils the whole record:
// "nestedObject" has a good "a" of 1, yet "a" reads as absent. 1e999 is well-formed JSON but far
// beyond a double's range of about 1.8e308.
INSTANTIATE_TEST_SUITE_P(BadContents, FileStoreCorrupt,
                         testing::Values(BadRecord{"garbage", "\x01\x02not json at all"},
                                         BadRecord{"empty", ""},
                                         BadRecord{"truncated", "{\"a\": 1, \"array\": [1, 2"},
                                         BadRecord{"array", "[1, 2, 3]"},
                                         BadRecord{"nestedObject", "{\"a\": 1, \"b\": {\"c\": 1}}"},
                                         BadRecord{"listOfTexts", "{\"a\": [\"x\"]}"},
                                         BadRecord{"null", "{\"a\": null}"},
                                         BadRecord{"hugeNumber", "{\"a\": 1e999}"}),
                         [](const testing::TestParamInfo<BadRecord>& p) { return p.param.name; });

// The player's settings beside the record are told apart from it: a bad settings file must not
// send the player looking for a broken save.
TEST(FileStore, ABadSettingsFileIsNamedAsTheSettingsNotTheSaveRecord) {
    TempFolder dir;
    spit(dir.path / "settings.json", "{\"sound\": tru");
    testing::internal::CaptureStderr();
    // The second and third arguments give the file its name and the words that messages use for
    // it.
    FileStore settings(dir.path, FileStore::kSettingsName, FileStore::kSettingsWhat);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the player's settings " + (dir.path / "settings.json").string() +
                       " could not be read (not JSON)"),
              std::string::npos)
        << err;
    // Finding the right words is not enough; the wording that belongs to the save record must be
    // absent as well.
    EXPECT_EQ(err.find("save record"), std::string::npos) << err;
    EXPECT_EQ(err.find("empty record"), std::string::npos) << err;
}

TEST(FileStore, AFifoWhereTheRecordShouldBeIsSetAsideWithoutBlocking) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    // Opening a FIFO for reading normally waits until somebody opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // In a child, so that a store that blocks on the FIFO fails the test instead of hanging it.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        ::freopen("/dev/null", "w", stderr);
        // This runs in the child, where a failed gtest check would not reach the parent's results.
        // Everything is therefore gathered in `ok` and handed over as the exit status.
        FileStore store(dir.path);
        const auto copies = FileStore::setAsideCopies(file);
        bool ok =
            !store.read("a") && copies.size() == 1 && fs::is_fifo(copies[0]) && !fs::exists(file);
        // The name must be usable again once the FIFO has been moved away, so a fresh record is
        // written and read back.
        store.set("a", 1);
        ok = ok && store.flush() && FileStore(dir.path).read("a") == Value(1);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the store blocks, the alarm's signal ends the child after ten seconds. It then counts as
    // signalled and not as exited, which tells a hang from a wrong result.
    ASSERT_TRUE(WIFEXITED(status)) << "the store blocked on the FIFO (signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the FIFO was not set aside, or the new record not kept";
}

// --- Crash safety -------------------------------------------------------------------------------

TEST(FileStore, AKilledFlushLeavesACompleteRecord) {
    // A killed process leaves the page cache behind, so syncing plays no part here; in memory
    // (where syncs cost nothing) many more flushes run and the kills land all over them.
    TempFolder dir(fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                                   : "");
    const fs::path file = dir.path / "quorblind.json";
    // Printed with every failure and in the summary. It fixes the sequence of delays, though not
    // where in a flush each kill lands, which depends on scheduling as well.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 8000);

    const int kills = 200;
    // The counter read from the record after the latest kill that found one. It carries over from
    // child to child, so the record may only stay as it is or move forward.
    long last = 0;
    int found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kills; ++i) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not come back from this call, since the code below is the parent's and
        // would go on to fork and kill again.
        if (child == 0) storekill::flushForever(dir.path, ready[1]);
        ::close(ready[1]);
        char byte = 0;
        // Waits for the child's first byte, so that the random delay is spent on its flushing and
        // not on its start. The parent has closed its own writing end, so if the child dies early
        // the read returns 0 instead of waiting forever.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the flushing child did not start";
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is gone means that nothing is still writing while the record is
        // examined. It also keeps 200 dead children from piling up.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Only a death by this very signal counts; a child that exited or crashed by itself was
        // not interrupted in a flush.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the flushing child ended by itself, status " << status;

        // An absent record is fine as long as no kill has found one yet. After that, a flush must
        // replace it without a moment in which the name is missing.
        if (!fs::exists(file)) {
            ASSERT_EQ(last, 0) << "the record vanished after kill " << i;
            continue;
        }
        std::string problem;
        // A negative result means the record is not complete, and `problem` then says why.
        long counter = storekill::checkRecord(file, problem);
        ASSERT_GE(counter, 0) << "after kill " << i << " (seed " << seed << "): " << problem;
        ASSERT_GE(counter, last) << "an older record came back after kill " << i;
        // A copy here would mean that one of the children had found the record unreadable and
        // moved it away, which the check of the present record alone would not show.
        ASSERT_TRUE(FileStore::setAsideCopies(file).empty());
        last = counter;
        ++found;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "[ info     ] %d kills in %.1f s in %s (seed %u); %ld flushes completed, %d kills found a "
        "record\n",
        kills, seconds, dir.path.c_str(), seed, last, found);
    // Without this the test could pass with every kill landing before the first finished flush,
    // each round leaving through the `continue` above.
    EXPECT_GT(last, 0) << "no flush ever completed: the kills proved nothing";
}

// --- What the store finds in the folder ---------------------------------------------------------

namespace {

// A store opened on `folder`, with what it said on stderr.
struct Opened {
    // Held by pointer, so that the opened store can be handed out of openStore without FileStore
    // itself having to be movable.
    std::unique_ptr<FileStore> store;
    std::string err;
};

// Only the constructor runs under the capture. gtest allows one stderr capture at a time, so this
// must not be called while another is open.
Opened openStore(const fs::path& folder) {
    testing::internal::CaptureStderr();
    auto store = std::make_unique<FileStore>(folder);
    return {std::move(store), testing::internal::GetCapturedStderr()};
}

// Counts line breaks, so text after the last one is not counted as a line.
long lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

// Everything a write, a removal or a change of mode would change about the entry at `p`.
std::string entry(const fs::path& p) {
    // lstat describes a link itself and not what it leads to, so this works for dangling and
    // looping links too. A missing entry gives a fixed word, which lets "absent before and after"
    // compare as equal.
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "nothing";
    std::ostringstream out;
    // The inode changes when another file is renamed over this one, even with the same bytes; the
    // time in nanoseconds shows a write in place that keeps the size.
    out << "inode " << st.st_ino << " mode " << std::oct << st.st_mode << std::dec << " size "
        << st.st_size << " mtime " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    if (S_ISLNK(st.st_mode)) out << " link to " << fs::read_symlink(p).string();
    return out.str();
}

// The store's one line at the start, which says each of `parts`.
void expectOneLineSaying(const std::string& err, const std::vector<std::string>& parts) {
    EXPECT_EQ(lines(err), 1) << err;
    for (const auto& part : parts) EXPECT_NE(err.find(part), std::string::npos) << err;
}

// The game playing on with a store that does not save: what it sets is never written, and
// clearing removes nothing; the store has said why already, and says nothing more.
void expectNothingWritten(FileStore& store) {
    testing::internal::CaptureStderr();
    store.set("a", 2);
    // Flushed twice on purpose: both calls must fail, and the second must be as silent as the
    // first.
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    store.clear();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once, at the start";
}

// The names in `folder`, sorted.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> all;
    // The order of a directory listing is unspecified, hence the sort that follows.
    for (const auto& e : fs::directory_iterator(folder)) all.push_back(e.path().filename());
    std::sort(all.begin(), all.end());
    return all;
}

mode_t modeOf(const fs::path& p) {
    // Unlike entry(), this follows links. The mask drops the file type and keeps the permission
    // bits with setuid, setgid and sticky.
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// The smallest record the tests count as good: "a" reads as 1. Tests that write set "a" to another
// value, so old and new can be told apart.
const char* kValid = R"({"a":1})";

bool isStampedCopyName(const std::string& name) {
    // regex_match has to cover the whole name, so "quorblind.json.corrupt-29991231-235959-02"
    // passes and one with a single digit at the end does not.
    static const std::regex form(R"(quorblind\.json\.corrupt-\d{8}-\d{6}(-\d{2})?)");
    return std::regex_match(name, form);
}

// The time in UTC, in the form the copies carry. All fields have a fixed width and run from year
// to second, so comparing two stamps as text compares them as times.
std::string utcStamp(std::time_t t) {
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

}  // namespace

TEST(FileStore, EachBadRecordIsKeptUntilFiveNewerOnesAreAndNotAnyLonger) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    // A copy an older build made under the single name, and a file of the player's that only
    // looks like a copy.
    spit(dir.path / "quorblind.json.corrupt", "the old single copy");
    spit(dir.path / "quorblind.json.corrupt-notes.txt", "the player's");

    // The copies' contents in the order setAsideCopies lists them, which makes the expectations
    // below check order as well as number.
    auto contents = [&] {
        std::vector<std::string> all;
        for (const auto& c : FileStore::setAsideCopies(file)) all.push_back(slurp(c));
        return all;
    };
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        spit(file, "bad " + std::to_string(i));
        Opened o = openStore(dir.path);
        EXPECT_EQ(lines(o.err), 1) << o.err;
        EXPECT_FALSE(fs::exists(file));
        // By the fourth round there are five copies: the old single one and bad 1 to 4. The fifth
        // round makes a sixth, so the old one goes; the sixth drops bad 1 and the seventh bad 2,
        // leaving bad 3 to 7.
        const bool drops = i >= 5;
        EXPECT_EQ(o.err.find("removed, to keep the last 5") != std::string::npos, drops) << o.err;
        if (i == 4) {
            // Under the limit nothing goes, the old single copy included.
            EXPECT_EQ(contents(), (std::vector<std::string>{"the old single copy", "bad 1", "bad 2",
                                                            "bad 3", "bad 4"}));
        }
    }
    // The names sort as the copies were made, so the five newest are the ones kept.
    EXPECT_EQ(contents(), (std::vector<std::string>{"bad 3", "bad 4", "bad 5", "bad 6", "bad 7"}));
    // The old single name fails this pattern, so this also shows that it was the first to go.
    for (const auto& c : FileStore::setAsideCopies(file))
        EXPECT_TRUE(isStampedCopyName(c.filename().string())) << c;
    EXPECT_EQ(slurp(dir.path / "quorblind.json.corrupt-notes.txt"), "the player's");
}

TEST(FileStore, AFolderSetAsideIsNeverRemovedWhileTheFileCopiesMoveOn) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    fs::create_directory(file);
    spit(file / "inside.txt", "someone's");
    // The result is not needed: opening the store is what moves the folder out of the record's
    // place.
    openStore(dir.path);
    ASSERT_EQ(FileStore::setAsideCopies(file).size(), 1u);
    const fs::path folderCopy = FileStore::setAsideCopies(file)[0];
    for (int i = 1; i <= 7; ++i) {
        spit(file, "bad " + std::to_string(i));
        openStore(dir.path);
    }
    const auto copies = FileStore::setAsideCopies(file);
    // One folder and five files: the folder neither counts towards the limit of five nor is
    // removed as the oldest, even though it sorts first.
    ASSERT_EQ(copies.size(), 6u);
    EXPECT_EQ(copies[0], folderCopy);
    EXPECT_EQ(slurp(folderCopy / "inside.txt"), "someone's");
    EXPECT_EQ(slurp(copies[1]), "bad 3");
    EXPECT_EQ(slurp(copies[5]), "bad 7");
}

struct CopyNaming {
    const char* name;
    std::vector<std::string> existing;     // what follows "quorblind.json.corrupt" in each name
    std::string expected;                  // likewise; empty for a copy stamped with the clock
    std::vector<std::string> others = {};  // files named alike that are no copies
};
// gtest finds this by argument-dependent lookup and uses it to print the parameter. Otherwise it
// would dump the bytes of the struct in failure messages and test listings.
void PrintTo(const CopyNaming& c, std::ostream* os) {
    *os << c.name;
}

class FileStoreCopyName : public testing::TestWithParam<CopyNaming> {};

TEST_P(FileStoreCopyName, SortsAfterEveryCopyThereIs) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    for (const auto& suffix : GetParam().existing)
        spit(dir.path / ("quorblind.json.corrupt" + suffix), "earlier " + suffix);
    for (const auto& suffix : GetParam().others)
        spit(dir.path / ("quorblind.json.corrupt" + suffix), "earlier " + suffix);
    spit(file, "not a record");
    // The clock is read on both sides of the opening. The stamp must lie between the two readings,
    // ends included, so a second that ticks over in between does no harm.
    const std::string before = utcStamp(std::time(nullptr));
    Opened o = openStore(dir.path);
    const std::string after = utcStamp(std::time(nullptr));

    // Every earlier copy is still there and unchanged, and the new one sorts last.
    const auto copies = FileStore::setAsideCopies(file);
    // No case comes near the limit of five, so every earlier copy must survive and exactly one is
    // added.
    ASSERT_EQ(copies.size(), GetParam().existing.size() + 1) << o.err;
    for (const auto& suffix : GetParam().existing)
        EXPECT_EQ(slurp(dir.path / ("quorblind.json.corrupt" + suffix)), "earlier " + suffix);
    for (const auto& suffix : GetParam().others)
        EXPECT_EQ(slurp(dir.path / ("quorblind.json.corrupt" + suffix)), "earlier " + suffix);
    const std::string made = copies.back().filename().string();
    EXPECT_EQ(slurp(copies.back()), "not a record");
    EXPECT_NE(o.err.find(copies.back().string()), std::string::npos) << o.err;
    EXPECT_TRUE(isStampedCopyName(made)) << made;
    if (GetParam().expected.empty()) {
        // Fifteen characters are eight digits, a hyphen and six digits; a further "-02" from a
        // clash within the second is left out of the comparison.
        const std::string stamp = made.substr(std::string("quorblind.json.corrupt-").size(), 15);
        EXPECT_LE(before, stamp);
        EXPECT_GE(after, stamp);
    } else {
        EXPECT_EQ(made, "quorblind.json.corrupt" + GetParam().expected);
    }
}

// Existing copies are stamped at the end of 2999, so the clock is always behind them and the new
// name has to be derived from the newest copy: no number gives 02, 02 gives 03, and 09 gives 10.
// After 99 two digits are used up, so the stamp moves on by a second, from 29991231-235959 to
// 30000101-000000. The names under `others` would sort late too, but lack the exact form and must
// have no effect.
INSTANTIATE_TEST_SUITE_P(
    Existing, FileStoreCopyName,
    testing::Values(CopyNaming{"none", {}, ""}, CopyNaming{"onlyTheOldSingleName", {""}, ""},
                    CopyNaming{"filesNamedAlikeAreNoCopies",
                               {},
                               "",
                               {"-notes.txt", "-1", "-29991231-235959-1", "-29991231-2359590"}},
                    CopyNaming{"clockBehindTheNewest", {"-29991231-235959"}, "-29991231-235959-02"},
                    CopyNaming{"thirdInOneSecond",
                               {"-29991231-235959", "-29991231-235959-02"},
                               "-29991231-235959-03"},
                    CopyNaming{"tenthInOneSecond", {"-29991231-235959-09"}, "-29991231-235959-10"},
                    CopyNaming{"aHundredInOneSecond", {"-29991231-235959-99"}, "-30000101-000000"}),
    [](const testing::TestParamInfo<CopyNaming>& p) { return p.param.name; });

// A record the game cannot read: `make` puts it in place (in `dir`, as `file`), `repair` (if
// any) makes it readable again, holding kValid.
struct Unreadable {
    const char* name;
    // False when the failure rests on permissions, which root bypasses; such a case is skipped for
    // root, where the record would simply be read.
    bool rootCanShow;
    const char* reason;
    // Plain function pointers, so the lambdas in the cases cannot capture anything and get both
    // paths as arguments.
    void (*make)(const fs::path& dir, const fs::path& file);
    void (*repair)(const fs::path& dir, const fs::path& file);
};
void PrintTo(const Unreadable& c, std::ostream* os) {
    *os << c.name;
}

class FileStoreUnreadable : public testing::TestWithParam<Unreadable> {};

TEST_P(FileStoreUnreadable, IsLeftAsItIsAndTheGamePlaysWithoutSaving) {
    if (!GetParam().rootCanShow && ::geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its permissions";
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    GetParam().make(dir.path, file);
    std::map<fs::path, std::string> before;
    // Keyed by path, so the comparison of the two maps shows an added, removed or renamed entry as
    // well as a changed one.
    for (const auto& e : fs::directory_iterator(dir.path)) before[e.path()] = entry(e.path());

    Opened o = openStore(dir.path);
    expectOneLineSaying(o.err, {file.string(), GetParam().reason, "plays without saving"});
    EXPECT_FALSE(o.store->read("a"));
    expectNothingWritten(*o.store);

    std::map<fs::path, std::string> after;
    for (const auto& e : fs::directory_iterator(dir.path)) after[e.path()] = entry(e.path());
    EXPECT_EQ(after, before) << "nothing in the folder changed, nothing was added";

    // Where a repair exists, it changes only what stood in the way; reading 1 afterwards shows
    // that the content outlasted the session that could not read it.
    if (GetParam().repair) {
        GetParam().repair(dir.path, file);
        Opened again = openStore(dir.path);
        EXPECT_EQ(again.err, "");
        EXPECT_EQ(again.store->read("a"), Value(1)) << "the record was kept for when it reads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileStoreUnreadable,
    testing::Values(
        Unreadable{"noPermission", false, "Permission denied",
                   [](const fs::path&, const fs::path& file) {
                       spit(file, kValid);
                       fs::permissions(file, fs::perms::none);
                   },
                   [](const fs::path&, const fs::path& file) {
                       fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
                   }},
        // As root too: a link that leads to a loop of links, as a link into a folder that is
        // not there yet might; once the link leads somewhere, the record is there.
        Unreadable{"aLoopOfLinks", true, "Too many levels of symbolic links",
                   [](const fs::path& dir, const fs::path& file) {
                       spit(dir / "real.json", kValid);
                       // Both links name "hop" in the same folder, so the record leads to hop and
                       // hop leads to itself, which the kernel gives up on.
                       fs::create_symlink("hop", file);
                       fs::create_symlink("hop", dir / "hop");
                   },
                   [](const fs::path& dir, const fs::path&) {
                       // Only hop is replaced. The record's own link stays as it was and now leads
                       // through hop to real.json.
                       fs::remove(dir / "hop");
                       fs::create_symlink("real.json", dir / "hop");
                   }},
        // As root too: reading the first page of a process's memory, which is never mapped,
        // is an I/O error from the kernel.
        Unreadable{"anInputOutputError", true, "Input/output error",
                   [](const fs::path&, const fs::path& file) {
                       fs::create_symlink("/proc/self/mem", file);
                   },
                   nullptr}),
    [](const testing::TestParamInfo<Unreadable>& p) { return p.param.name; });

struct StaleTemporary {
    const char* name;
    // Whether a good record exists beside the leftover temporary file.
    bool record;
    bool linked;  // the record a link to elsewhere/save.json
};
void PrintTo(const StaleTemporary& c, std::ostream* os) {
    *os << c.name;
}

class FileStoreStaleTemporary : public testing::TestWithParam<StaleTemporary> {};

TEST_P(FileStoreStaleTemporary, IsRemovedWhenTheStoreOpensAndTheRecordIsUntouched) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    fs::path real = file;
    if (GetParam().linked) {
        fs::create_directory(dir.path / "elsewhere");
        real = dir.path / "elsewhere" / "save.json";
        fs::create_symlink(real, file);
    }
    if (GetParam().record) spit(real, kValid);
    // The temporary file belongs beside the file the link names and not beside the link, so in the
    // linked case it lies in `elsewhere`.
    const fs::path tmp = real.string() + ".tmp";
    // Cut off in the middle, as an interrupted write would leave it. Its "a" is 2 where the
    // record's is 1, so a store that took the leftover for the record would be caught.
    spit(tmp, R"({"a":2, "half a rec)");
    // Without a link both describe the same path; with one, they watch the target and the link
    // separately.
    const std::string recordBefore = entry(real), linkBefore = entry(file);

    Opened o = openStore(dir.path);
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_EQ(entry(real), recordBefore);
    EXPECT_EQ(entry(file), linkBefore);
    // Without a record the key must be absent: the leftover is discarded and not promoted to a
    // record.
    EXPECT_EQ(o.store->read("a"), GetParam().record ? std::optional<Value>(1) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileStoreStaleTemporary,
                         testing::Values(StaleTemporary{"besideARecord", true, false},
                                         StaleTemporary{"withoutARecord", false, false},
                                         StaleTemporary{"besideWhatALinkNames", true, true}),
                         [](const testing::TestParamInfo<StaleTemporary>& p) {
                             return p.param.name;
                         });

struct LinkedRecord {
    const char* name;
    // How the record's link is made, leading in the end to elsewhere/save.json.
    void (*link)(const fs::path& dir, const fs::path& file);
};
void PrintTo(const LinkedRecord& c, std::ostream* os) {
    *os << c.name;
}

class FileStoreLinked : public testing::TestWithParam<LinkedRecord> {};

TEST_P(FileStoreLinked, IsWrittenThroughTheLinkBesideWhatItNamesAndStaysALink) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    const fs::path real = dir.path / "elsewhere" / "save.json";
    fs::create_directory(real.parent_path());
    spit(real, kValid);
    // This is mode 0640, which differs from the 0644 or 0600 that a newly made file usually gets,
    // so the check after the flush can tell a kept mode from a default one.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    GetParam().link(dir.path, file);
    const fs::path linkTarget = fs::read_symlink(file);
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // A temporary file exists at the same time as the old record, so it must have another inode.
    // Finding a new inode after the flush shows that the target was replaced by a rename.
    const ino_t inodeBefore = st.st_ino;

    Opened o = openStore(dir.path);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.store->read("a"), Value(1));
    o.store->set("a", 2);
    ASSERT_TRUE(o.store->flush());
    ASSERT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), linkTarget);
    EXPECT_EQ(FileStore(dir.path).read("a"), Value(2));
    FileStore::Values values;
    // parseRecord is given the target's own text, so this check depends neither on the link nor on
    // how a store finds its file.
    EXPECT_EQ(FileStore::parseRecord(slurp(real), values), "");
    EXPECT_EQ(values["a"], Value(2));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, inodeBefore) << "renamed over, not written in place";
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No temporary file may be left in either place, beside the target or beside the link.
    EXPECT_FALSE(fs::exists(real.string() + ".tmp"));
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    // Clearing removes the record and keeps the link, which a new game writes through again.
    o.store->clear();
    EXPECT_FALSE(fs::exists(real));
    ASSERT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), linkTarget);
    // The link now leads to nothing. That counts as having no record yet, not as a broken one, so
    // the store opens without a message and can save.
    Opened fresh = openStore(dir.path);
    EXPECT_EQ(fresh.err, "");
    EXPECT_FALSE(fresh.store->read("a"));
    fresh.store->set("a", 3);
    ASSERT_TRUE(fresh.store->flush());
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_TRUE(fs::is_regular_file(real));
    EXPECT_EQ(FileStore(dir.path).read("a"), Value(3));
}

INSTANTIATE_TEST_SUITE_P(
    Links, FileStoreLinked,
    testing::Values(LinkedRecord{"relative",
                                 [](const fs::path&, const fs::path& file) {
                                     fs::create_symlink("elsewhere/save.json", file);
                                 }},
                    LinkedRecord{"absolute",
                                 [](const fs::path& dir, const fs::path& file) {
                                     fs::create_symlink(dir / "elsewhere" / "save.json", file);
                                 }},
                    // A link to a link in another folder, relative to that folder.
                    LinkedRecord{"aChainOfTwo",
                                 [](const fs::path& dir, const fs::path& file) {
                                     fs::create_directory(dir / "links");
                                     // A relative target is resolved from the folder that holds
                                     // the link. Taken from `dir` instead of `links`, this path
                                     // would lead outside the test's folder.
                                     fs::create_symlink("../elsewhere/save.json",
                                                        dir / "links" / "save");
                                     fs::create_symlink("links/save", file);
                                 }}),
    [](const testing::TestParamInfo<LinkedRecord>& p) { return p.param.name; });

class FileStoreMode : public testing::TestWithParam<mode_t> {};

TEST_P(FileStoreMode, IsKeptOnEveryRewriteWhateverTheUmask) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    spit(file, kValid);
    ASSERT_EQ(::chmod(file.c_str(), GetParam()), 0);
    // With this umask a file created with 0644 comes out as 0600, so the record's mode survives
    // only if it is set explicitly. The umask belongs to the whole process and is put back after
    // the loop.
    const mode_t umask = ::umask(077);
    FileStore store(dir.path);
    // The first round replaces the file the test made, the second the one the store made itself.
    for (int i = 0; i < 2; ++i) {
        store.set("a", i);
        // EXPECT and not ASSERT, so that a failure does not leave the test before the umask is
        // restored.
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(modeOf(file), GetParam()) << "after flush " << i;
    }
    ::umask(umask);
    EXPECT_EQ(FileStore(dir.path).read("a"), Value(1));
}

INSTANTIATE_TEST_SUITE_P(Modes, FileStoreMode, testing::Values(0644, 0640, 0660, 0600, 0604),
                         [](const testing::TestParamInfo<mode_t>& p) {
                             // Spells the three octal digits: 0640 gives 6, 4 and 0, hence
                             // "mode640", where to_string on the whole value would give 416.
                             return "mode" + std::to_string(p.param >> 6) +
                                    std::to_string((p.param >> 3) & 7) +
                                    std::to_string(p.param & 7);
                         });

TEST(FileStore, AReadOnlyRecordIsPlayedFromButNeverWrittenOrMadeWritable) {
    // The mode's bits decide, not whether this user may write: root may write anything.
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    spit(file, kValid);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const std::string before = entry(file);

    Opened o = openStore(dir.path);
    expectOneLineSaying(o.err, {file.string(), "read-only", "plays without saving"});
    EXPECT_EQ(o.store->read("a"), Value(1)) << "the game continues from it";
    // This also calls clear(), so the checks below cover removal as well as writing.
    expectNothingWritten(*o.store);
    EXPECT_EQ(entry(file), before);
    EXPECT_EQ(names(dir.path), std::vector<std::string>{"quorblind.json"}) << "nothing beside it";
    EXPECT_EQ(FileStore(dir.path).read("a"), Value(1));
}

TEST(FileStore, ARecordMadeReadOnlyDuringPlayIsNeitherReplacedNorRemoved) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    spit(file, kValid);
    // Opened while the record may still be written, so the store has to look at the mode again in
    // flush and in clear and cannot rely on what it found at the start.
    FileStore store(dir.path);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const std::string before = entry(file);

    store.set("a", 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.flush());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_NE(err.find("read-only"), std::string::npos) << err;
    EXPECT_NE(err.find("the previous one is kept"), std::string::npos) << err;

    testing::internal::CaptureStderr();
    store.clear();
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not removed"), std::string::npos) << err;
    // The inode, mode, size and time are all unchanged, so neither call replaced the file, touched
    // it or made it writable for a moment and left a trace.
    EXPECT_EQ(entry(file), before);
}

struct FolderIsAFile {
    const char* name;
    // With several levels below the file, the message must still name the file that is in the way
    // and not the deeper folder asked for.
    const char* below;  // the data folder, below the file
};
void PrintTo(const FolderIsAFile& c, std::ostream* os) {
    *os << c.name;
}

class FileStoreFolderIsAFile : public testing::TestWithParam<FolderIsAFile> {};

TEST_P(FileStoreFolderIsAFile, SaysSoOnceAndLeavesTheFileAlone) {
    TempFolder dir;
    const fs::path plain = dir.path / "data";
    spit(plain, "a player's file");
    const std::string before = entry(plain);

    Opened o = openStore(plain / GetParam().below);
    expectOneLineSaying(o.err,
                        {plain.string() + " is a file, not a folder", "plays without saving"});
    // These are the system's own words for the failures of mkdir and of walking a path through a
    // file. The store is to explain the cause instead of passing them on.
    EXPECT_EQ(o.err.find("File exists"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("Not a directory"), std::string::npos) << o.err;
    expectNothingWritten(*o.store);
    EXPECT_EQ(entry(plain), before);
    EXPECT_EQ(names(dir.path), std::vector<std::string>{"data"});
}

INSTANTIATE_TEST_SUITE_P(Where, FileStoreFolderIsAFile,
                         testing::Values(FolderIsAFile{"itself", ""},
                                         FolderIsAFile{"aboveIt", "sixrooms/sixrooms"}),
                         [](const testing::TestParamInfo<FolderIsAFile>& p) {
                             return p.param.name;
                         });

class FileStoreFailedFlush : public testing::TestWithParam<bool> {};

TEST_P(FileStoreFailedFlush, SaysThePreviousRecordIsKeptOnlyWhenThereIsOne) {
    TempFolder dir;
    const bool earlier = GetParam();
    if (earlier) spit(dir.path / "quorblind.json", kValid);
    FileStore store(dir.path);
    // The obstacle is put there after the store has opened, so it is the flush that runs into it.
    fs::create_directory(dir.path / "quorblind.json.tmp");
    store.set("a", 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.flush());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_NE(err.find((dir.path / "quorblind.json").string() + " was not written"),
              std::string::npos)
        << err;
    // Comparing the two truth values checks both directions: the sentence must appear when there
    // was a record and must be missing when there was none.
    EXPECT_EQ(err.find("the previous one is kept") != std::string::npos, earlier) << err;
}

INSTANTIATE_TEST_SUITE_P(EarlierRecord, FileStoreFailedFlush, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "one" : "none";
                         });
