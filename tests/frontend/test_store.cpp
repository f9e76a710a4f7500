/*
 * Checks that a key-value store kept as one JSON file returns its values to a later instance and
 * withstands bad contents, failed writes and being killed during a flush. The usual path is to set
 * values in one FileStore, flush, and read them through a second one on the same folder, because
 * only a new instance shows what reached the disk. Setting changes memory alone, flushing writes
 * quorblind.json, and constructing reads it, moving an unusable record to quorblind.json.corrupt.
 * The crash test forks children that run the storekill flushing loop, kills them at random moments
 * and checks the file each one leaves.
 */
#include "frontend/store_file.hpp"
#include "store_kill.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using engine::Value;
using frontend::FileStore;

namespace {

// Owns a uniquely named folder for one test and deletes it with all its contents at the end of the
// scope, also when a failed ASSERT returns early.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const fs::path& base = {}) {
        std::string pattern =
            ((base.empty() ? fs::path(testing::TempDir()) : base) / "store-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code overload keeps a failed cleanup from throwing out of the destructor,
        // which would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Reads in binary so that records can be compared byte for byte. A missing file gives an empty
// string, the same as an empty file, so check existence first where that matters.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole file. The stream closes on return, so a store opened next sees all of the
// text.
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
        // 0.1 has no exact binary form, so the file must hold enough digits to give back the very
        // same double.
        store.set("fraction", 0.1);
        // Covers the characters JSON has to escape (quote, backslash, newline) and a two-byte
        // UTF-8 character.
        store.set("text", std::string("quote \" slash \\ line\nbreak \xc3\xa9"));
        store.set("array", list);
        // An empty list is a value of its own and must come back as a list, unlike an empty Value,
        // which removes the key.
        store.set("none", Value::List{});
        store.set("lastFrame", 8);  // overwrites
        EXPECT_EQ(store.size(), 0u) << "set must not write";
        ASSERT_TRUE(store.flush());
        // size() is the byte count of the record on disk, which is why it was still 0 after the
        // sets above.
        EXPECT_EQ(store.size(), fs::file_size(dir.path / "quorblind.json"));
        EXPECT_GT(store.size(), 0u);
    }
    FileStore again(dir.path);
    EXPECT_EQ(again.read("flag"), Value(true));
    EXPECT_EQ(again.read("off"), Value(false));
    EXPECT_EQ(again.read("lastFrame"), Value(8));
    ASSERT_TRUE(again.read("fraction"));
    EXPECT_EQ(again.read("fraction")->asNumber(), 0.1);  // exactly, not within a tolerance
    EXPECT_EQ(again.read("text"), Value(std::string("quote \" slash \\ line\nbreak \xc3\xa9")));
    ASSERT_TRUE(again.read("array") && again.read("array")->isList());
    EXPECT_EQ(again.read("array")->asList(), list);
    ASSERT_TRUE(again.read("none") && again.read("none")->isList());
    EXPECT_TRUE(again.read("none")->asList().empty());
    EXPECT_FALSE(again.read("missing"));

    // Unlike set, clear reaches the disk at once: the file is gone below without a flush.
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
        // The removal shows in this instance at once, but it comes after the last flush, so the
        // file still holds 2.
        store.set("dropped", Value());
        EXPECT_FALSE(store.read("dropped"));
    }
    FileStore again(dir.path);
    EXPECT_EQ(again.read("kept"), Value(1));
    // Getting 2 back, and no "late", also shows that destroying a store does not flush it.
    EXPECT_EQ(again.read("dropped"), Value(2));
    EXPECT_FALSE(again.read("late"));
}

TEST(FileStore, AFailedFlushKeepsTheOldRecord) {
    TempFolder dir;
    FileStore store(dir.path);
    store.set("lastFrame", 5);
    ASSERT_TRUE(store.flush());
    const std::string before = slurp(dir.path / "quorblind.json");

    // A folder where the temporary file goes makes the write fail, even for root.
    fs::create_directory(dir.path / "quorblind.json.tmp");
    store.set("lastFrame", 6);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.flush());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not written"), std::string::npos) << err;
    // One newline means exactly one line of complaint for one failed flush.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(slurp(dir.path / "quorblind.json"), before);
    // The first store still holds 6 in memory; a new one reads the 5 of the last flush that
    // succeeded.
    EXPECT_EQ(FileStore(dir.path).read("lastFrame"), Value(5));
}

TEST(FileStore, AMissingFolderIsCreatedOnFlush) {
    TempFolder dir;
    // Neither "a" nor "b" exists yet, so constructing must cope with a missing folder and flushing
    // must create both levels.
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
    // JSON has no form for NaN or infinity. A refused set leaves the earlier value in place, so
    // "n" stays 1.
    store.set("n", std::nan(""));
    // One infinite element refuses the whole list, so "l" is not stored even in part.
    store.set("l", Value::List{1, INFINITY});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(store.read("n"), Value(1));
    EXPECT_FALSE(store.read("l"));
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(FileStore(dir.path).read("n"), Value(1));
}

TEST(FileStore, TextThatIsNotUtf8IsStillWritten) {
    TempFolder dir;
    FileStore store(dir.path);
    // The bytes 0xff and 0xfe occur in no valid UTF-8 text. The flush must still succeed, and only
    // the readable start is checked below, which leaves open what stands in for the bad bytes.
    store.set("name", std::string("bad \xff\xfe byte"));
    store.set("k", 2);
    ASSERT_TRUE(store.flush());
    FileStore again(dir.path);
    EXPECT_EQ(again.read("k"), Value(2));
    ASSERT_TRUE(again.read("name"));
    EXPECT_EQ(again.read("name")->asText().rfind("bad ", 0), 0u);
}

TEST(FileStore, DefaultFolderFollowsXdgDataHome) {
    TempFolder dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old serves only to
    // tell whether the variable was set.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    {
        FileStore store;
        store.set("k", 3);
        ASSERT_TRUE(store.flush());
        // The default record lies two folders below the data home, so three steps up from the file
        // lead back to it.
        EXPECT_EQ(store.path().parent_path().parent_path().parent_path(), dir.path) << store.path();
        EXPECT_EQ(store.path().filename(), "quorblind.json");
        EXPECT_TRUE(fs::exists(store.path()));
    }
    // An unset variable and an empty one are different states, so the first is restored with
    // unsetenv.
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The content is written to the record as it stands.
struct BadRecord {
    const char* name;
    std::string content;
};

class FileStoreCorrupt : public testing::TestWithParam<BadRecord> {};

TEST_P(FileStoreCorrupt, IsSetAsideAndReadsAsEmpty) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    spit(file, GetParam().content);

    testing::internal::CaptureStderr();
    FileStore store(dir.path);
    std::string err = testing::internal::GetCapturedStderr();

    // A record is rejected as a whole: in the nestedObject case "a" is a valid 1, yet it must not
    // be read, because "b" beside it is not allowed.
    EXPECT_FALSE(store.read("a"));
    EXPECT_EQ(store.size(), 0u);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(fs::exists(dir.path / "quorblind.json.corrupt"));
    // The bad record is kept byte for byte, so nothing the player had is destroyed.
    EXPECT_EQ(slurp(dir.path / "quorblind.json.corrupt"), GetParam().content);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(".corrupt"), std::string::npos) << err;

    // The game carries on with a fresh record.
    store.set("a", 1);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(FileStore(dir.path).read("a"), Value(1));
}

// The first three are not complete JSON. The others are well formed but not a record: a list at
// the top, an object as a value, a list of texts, a null, and 1e999, which is beyond the range of
// a double.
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

TEST(FileStore, AFifoWhereTheRecordShouldBeIsSetAsideWithoutBlocking) {
    TempFolder dir;
    const fs::path file = dir.path / "quorblind.json";
    // Opening a FIFO for reading normally waits for a writer, and here none ever comes.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // In a child, so that a store that blocks on the FIFO fails the test instead of hanging it.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports only through its exit status, and _exit keeps it from running the exit
    // handlers it shares with the test program. If the store blocks, the alarm ends it by signal
    // after 10 seconds.
    if (child == 0) {
        ::alarm(10);
        ::freopen("/dev/null", "w", stderr);
        FileStore store(dir.path);
        bool ok = !store.read("a") && fs::is_fifo(dir.path / "quorblind.json.corrupt") &&
                  !fs::exists(file);
        store.set("a", 1);
        ok = ok && store.flush() && FileStore(dir.path).read("a") == Value(1);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Ending by signal instead of exiting is how the parent recognises that the alarm went off.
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
    // A new seed each run varies the delays; it is printed so that a failure can be tied to its
    // delays, though process timing still differs.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 8000);

    const int kills = 200;
    // The highest counter read so far, carried across all kills; 0 means that no flush is known to
    // have completed.
    long last = 0;
    int found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kills; ++i) {
        // The child writes a byte here when it is running, so the random delay starts from that
        // point and not from the fork.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // This call must not return, or the child would carry on in the parent's loop and fork
        // children of its own.
        if (child == 0) storekill::flushForever(dir.path, ready[1]);
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its write end, so if the child dies early the read returns 0
        // instead of waiting forever.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the flushing child did not start";
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Only death by this SIGKILL counts; a child that exited or crashed by itself would make
        // the round meaningless.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the flushing child ended by itself, status " << status;

        // Having no file is fine only while no flush has completed; once a record has been seen, a
        // flush may replace it but never leave a gap.
        if (!fs::exists(file)) {
            ASSERT_EQ(last, 0) << "the record vanished after kill " << i;
            continue;
        }
        std::string problem;
        long counter = storekill::checkRecord(file, problem);
        ASSERT_GE(counter, 0) << "after kill " << i << " (seed " << seed << "): " << problem;
        // An equal counter is allowed, since a child may die before finishing a new flush. A lower
        // one would mean that a completed flush was lost: after 57, both 57 and 60 pass, but 56
        // fails.
        ASSERT_GE(counter, last) << "an older record came back after kill " << i;
        // A set-aside file would mean that a store had found the record left by an earlier kill
        // unreadable.
        ASSERT_FALSE(fs::exists(dir.path / "quorblind.json.corrupt"));
        last = counter;
        ++found;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "[ info     ] %d kills in %.1f s in %s (seed %u); %ld flushes completed, %d kills found a "
        "record\n",
        kills, seconds, dir.path.c_str(), seed, last, found);
    EXPECT_GT(last, 0) << "no flush ever completed: the kills proved nothing";
}
