/*
 * Tests a typed key-value store kept in an SQLite file: values surviving a reopen, pending changes
 * against flushed ones, recovery when the file is damaged, locked or cannot be made, and the
 * choice of current store and default path. The fixture gives every test its own temporary folder;
 * a test typically opens a store there, changes it, destroys it to commit, and opens another to
 * see what reached the file. A second, plain SQLite connection reads or alters the same file
 * independently. Captured log messages that name the file show how often the store reported a
 * problem with it.
 */
#include "engine/settings/settings_store.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace Engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The drawing slots' key prefix: "DrawController.saveSlots" and U+030B (UTF-8 CC 8B).
const std::string kSlotPrefix = "DrawController.saveSlots\xCC\x8B";

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison rather than an exception.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the whole content; the stream closes at return, so a store opened next sees the bytes.
// A write-ahead log lying beside the file is not touched.
void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A plain SQLite connection, to look at and tamper with the file behind the store's back.
class RawDb {
public:
    // SQLite creates a missing file here, which the tests that build foreign databases rely on.
    // Opening hardly looks at the content, so trouble with it shows at the first statement.
    explicit RawDb(const fs::path& file) { sqlite3_open(file.c_str(), &db); }
    // Closing the last connection to a database in write-ahead mode folds the log into the main
    // file and removes it, unless KeepLogOnClose was called before.
    ~RawDb() { sqlite3_close(db); }
    // A copy would close the same connection twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Leaves the write-ahead log unfolded at close, as a killed process would.
    void KeepLogOnClose() { sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }
    // Runs several statements separated by semicolons. A failure is recorded with SQLite's message
    // but does not stop the test.
    void Exec(const std::string& sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    // The first column of the first row as text; nullopt when the query fails or has no row.
    std::optional<std::string> Query(const std::string& sql) {
        // Stays null when preparing fails, which sqlite3_finalize accepts, so one clean-up path
        // serves every outcome.
        sqlite3_stmt* s = nullptr;
        std::optional<std::string> result;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            // SQLite converts numbers to text, so a stored 100 compares equal to "100"; an SQL
            // NULL becomes an empty string. The text belongs to the statement and must be copied
            // before it is finalized.
            const unsigned char* text = sqlite3_column_text(s, 0);
            result = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(s);
        return result;
    }

private:
    sqlite3* db = nullptr;
};

class SettingsStoreTest : public ::testing::Test {
protected:
    // The log capture is shared by the whole process, so it is emptied here to keep one test's
    // messages out of the next test's counts.
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        std::string pattern = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
        // mkdtemp writes the real name over the X characters in place, so it needs a writable
        // buffer, and `pattern` holds the finished path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "settings.sqlite3";
    }
    void TearDown() override {
        // With an error code the removal reports failure without throwing, so a clean-up problem
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Reads `file` at the time of the call, so a test can point it elsewhere first. Destroying the
    // returned store commits its pending changes.
    std::unique_ptr<SettingsStore> Open() { return SettingsStore::Open(file); }
    // Counts error messages containing this test's unique path, which leaves out errors about
    // anything else.
    int Errors() const { return Log::CountContaining(LogLevel::Error, file.string()); }

    fs::path folder;
    fs::path file;
};

// Floats are compared by bit pattern because == calls NaN unequal to itself and -0 equal to +0: a
// correct NaN would fail and a lost sign would pass.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

TEST_F(SettingsStoreTest, ValuesOfEachTypeSurviveClosingAndReopening) {
    struct IntCase {
        const char* key;
        int value;
    };
    const IntCase ints[] = {{"zero", 0},
                            {"negative", -1},
                            {"min", std::numeric_limits<int>::min()},
                            {"max", std::numeric_limits<int>::max()}};
    struct FloatCase {
        const char* key;
        float value;
    };
    // One third has no exact binary or short decimal form, so storing it through rounded text
    // would change its bits. The others are values that conversions tend to lose: a signed zero,
    // infinity, NaN and the smallest and largest magnitudes.
    const FloatCase floats[] = {{"half", 1.5f},
                                {"negative zero", -0.0f},
                                {"infinity", std::numeric_limits<float>::infinity()},
                                {"nan", std::numeric_limits<float>::quiet_NaN()},
                                {"denormal", std::numeric_limits<float>::denorm_min()},
                                {"max float", std::numeric_limits<float>::max()},
                                {"third", 1.0f / 3.0f}};
    struct StringCase {
        const char* key;
        std::string value;
    };
    // The s suffix keeps "a\0b" at three bytes, where a plain literal would end at the NUL. The
    // 100000-character value is far larger than one database page.
    const StringCase strings[] = {
        {"empty", ""},
        {"language", "Arabic"},
        {"utf8", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 \xE2\x9C\x93"},
        {"nul inside", "a\0b"s},
        {"long", std::string(100000, 'x')}};
    {
        auto store = Open();
        ASSERT_TRUE(store->IsPersistent());
        for (const auto& c : ints)
            store->SetInt(c.key, c.value);
        for (const auto& c : floats)
            store->SetFloat(c.key, c.value);
        for (const auto& c : strings)
            store->SetString(c.key, c.value);
        // No Flush: closing commits.
    }
    auto store = Open();
    // The defaults 7, 7.0f and "default" differ from every stored value, so a lost key cannot pass
    // by accident.
    for (const auto& c : ints)
        EXPECT_EQ(store->GetInt(c.key, 7), c.value) << c.key;
    for (const auto& c : floats)
        EXPECT_EQ(Bits(store->GetFloat(c.key, 7.0f)), Bits(c.value)) << c.key;
    for (const auto& c : strings)
        EXPECT_EQ(store->GetString(c.key, "default"), c.value) << c.key;
    // Loading values from the file must not count as changing them.
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(SettingsStoreTest, MissingKeyOrOtherTypeReadsTheCallersDefault) {
    {
        auto store = Open();
        store->SetInt("int", 5);
        store->SetFloat("float", 2.5f);
        store->SetString("string", "text");
    }
    auto store = Open();
    struct Case {
        const char* key;
        bool has;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Each row gives what one key returns through the three getters. There is no conversion
    // between types: "float" holds 2.5, yet GetInt returns the default -9, not 2.
    const Case cases[] = {
        {"int", true, 5, -9.5f, "fallback"},
        {"float", true, -9, 2.5f, "fallback"},
        {"string", true, -9, -9.5f, "text"},
        {"missing", false, -9, -9.5f, "fallback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->HasKey(c.key), c.has);
        EXPECT_EQ(store->GetInt(c.key, -9), c.asInt);
        EXPECT_EQ(store->GetFloat(c.key, -9.5f), c.asFloat);
        EXPECT_EQ(store->GetString(c.key, "fallback"), c.asString);
    }
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetFloat("missing"), 0.0f);
    EXPECT_EQ(store->GetString("missing"), "");

    // Writing another type replaces the value, on disk too.
    store->SetString("int", "now a string");
    EXPECT_EQ(store->GetInt("int", -1), -1);
    // The old store must be gone before the file is read again. Assigning Open() directly would
    // open the new store first, before the old one had committed.
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetString("int"), "now a string");
    EXPECT_EQ(store->GetInt("int", -1), -1);
}

TEST_F(SettingsStoreTest, KeysAreStoredAsExactBytesAndPlainData) {
    // Many of these keys differ by little, so they would merge if the store normalised text,
    // repaired invalid UTF-8 or stopped at a NUL: "nul\0inside" has ten bytes and "nul" three. The
    // quoted ones would break or alter SQL that had keys pasted into it.
    const std::string keys[] = {
        kSlotPrefix + "[3]",
        "DrawController.saveSlots[3]", // the same key without the accent is another key
        kSlotPrefix + "[3][17].x",
        "DrawController.saveSlots\xCC[3]", // half of the accent's bytes
        "it's",
        "\"quoted\"",
        "'; DROP TABLE x; --",
        "'); DROP TABLE settings; --",
        "key' OR '1'='1",
        "\xFF\xFE\x80 odd bytes \x01\x7F",
        "",
        " ",
        "nul\0inside"s,
        "nul"s,
    };
    ASSERT_EQ(kSlotPrefix.size(), 26u);
    {
        auto store = Open();
        for (std::size_t i = 0; i < std::size(keys); ++i)
            store->SetInt(keys[i], int(i) + 100);
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    // Every key has its own number, 100 to 113, so two keys mixed up show as a wrong value and not
    // just as a missing one.
    for (std::size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(store->GetInt(keys[i], -1), int(i) + 100) << "key #" << i;
    EXPECT_FALSE(store->HasKey("DrawController.saveSlots\xCC\x8B[4]"));

    RawDb raw(file);
    // A row count equal to the number of keys shows that none merged. The schema lists tables,
    // indexes and triggers, so its single entry also shows that no key text ran as SQL.
    EXPECT_EQ(raw.Query("SELECT count(*) FROM settings"), std::to_string(std::size(keys)));
    EXPECT_EQ(raw.Query("SELECT count(*) FROM sqlite_schema"), "1");
    // The accent's bytes CC 8B sit right after the 24-character name.
    EXPECT_EQ(raw.Query("SELECT value FROM settings WHERE hex(key) = '" +
                        std::string("44726177436F6E74726F6C6C65722E73617665536C6F7473CC8B5B335D") + "'"),
              "100");
}

TEST_F(SettingsStoreTest, DeletesPersistAfterFlush) {
    {
        auto store = Open();
        for (const char* key : {"a", "b", "c", "d"})
            store->SetInt(key, 1);
        // The keys must be in the file first, so that the deletes below have to remove stored rows
        // and not merely cancel unwritten changes.
        ASSERT_TRUE(store->Flush());
        store->DeleteKey("b");
        store->DeleteKey("never there");
        store->DeleteKey("d");
        store->SetInt("d", 4); // a deleted key set again before the flush is kept
        // Reads honour a delete at once, before it is flushed.
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_EQ(store->GetInt("b", -1), -1);
        ASSERT_TRUE(store->Flush());
    }
    {
        auto store = Open();
        EXPECT_TRUE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_TRUE(store->HasKey("c"));
        EXPECT_EQ(store->GetInt("d"), 4);

        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_TRUE(store->HasPendingChanges());
        store->SetString("after", "kept"); // written after DeleteAll, so it survives it
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    for (const char* key : {"a", "b", "c", "d"})
        EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_EQ(store->GetString("after"), "kept");
    // Counting rows directly shows that deleted keys have left the table, not that the store
    // merely hides them.
    EXPECT_EQ(RawDb(file).Query("SELECT count(*) FROM settings"), "1");
}

TEST_F(SettingsStoreTest, PendingChangesReachTheFileOnlyAtFlush) {
    auto store = Open();
    store->SetInt("level", 1);
    store->SetString("Language", "English");
    ASSERT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());

    store->SetInt("level", 2);
    store->DeleteKey("Language");
    store->SetFloat("volume", 0.5f);
    EXPECT_EQ(store->GetInt("level"), 2); // reads see writes at once
    EXPECT_TRUE(store->HasPendingChanges());
    {
        // A second store on the same file sees the last commit while the first still holds newer
        // values: level is 1 here and 2 there.
        auto other = Open();
        EXPECT_EQ(other->GetInt("level"), 1);
        EXPECT_EQ(other->GetString("Language"), "English");
        EXPECT_FALSE(other->HasKey("volume"));
    }
    ASSERT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());
    auto other = Open();
    EXPECT_EQ(other->GetInt("level"), 2);
    EXPECT_FALSE(other->HasKey("Language"));
    EXPECT_EQ(other->GetFloat("volume"), 0.5f);
}

TEST_F(SettingsStoreTest, WritingTheValueAKeyHoldsLeavesNothingPending) {
    auto store = Open();
    store->SetInt("count", 3);
    store->SetFloat("zero", 0.0f);
    // NaN is included because a comparison with == would find it changed at every write, and the
    // store would never settle.
    store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(store->Flush());

    store->SetInt("count", 3);
    store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    // Deleting a key that does not exist is no change either.
    store->DeleteKey("missing");
    EXPECT_FALSE(store->HasPendingChanges());

    // -0 is another value than +0, and an int is another value than the same number as float.
    store->SetFloat("zero", -0.0f);
    EXPECT_TRUE(store->HasPendingChanges());
    ASSERT_TRUE(store->Flush());
    // The key holds the int 3, so writing 3.0f changes its type and must count as a change.
    store->SetFloat("count", 3.0f);
    EXPECT_TRUE(store->HasPendingChanges());
}

TEST_F(SettingsStoreTest, FlushedChangesSurviveTheProcessBeingKilled) {
    {
        // Stores 1 so that reading 5 later proves an update. The block closes this store before
        // fork, since an SQLite connection must not be carried into a child process.
        auto store = Open();
        store->SetInt("TangramMapController.lastUnlockedIndex", 1);
    }
    // The child sends one byte once Flush has returned. The parent waits for it, so the kill
    // cannot come before the commit.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens its own store and must not leave this branch, or it would carry on with the
    // parent's tests. It therefore waits to be killed, or ends with _exit if the pipe fails.
    if (child == 0) {
        close(ready[0]);
        auto store = SettingsStore::Open(file);
        store->SetInt("TangramMapController.lastUnlockedIndex", 5);
        for (int slot = 0; slot < 16; ++slot)
            store->SetInt(kSlotPrefix + "[" + std::to_string(slot) + "]", slot);
        const char flushed = store->Flush() ? 'y' : 'n';
        store->SetInt("unflushed", 1);
        if (write(ready[1], &flushed, 1) != 1)
            _exit(2);
        for (;;)
            pause(); // killed here, store still open, nothing closed or checkpointed
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 instead of blocking forever.
    close(ready[1]);
    char flushed = 0;
    ASSERT_EQ(read(ready[0], &flushed, 1), 1);
    close(ready[0]);
    // SIGKILL cannot be caught, so no destructor in the child gets to commit or tidy up.
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped it has ended and its file locks are released, so the store opened
    // below does not have to compete with it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Checked after the kill, so a failed flush does not leave the child running.
    ASSERT_EQ(flushed, 'y');
    // The commit lives only in the write-ahead log, which the killed process never folded back.
    fs::path wal = file;
    wal += "-wal";
    EXPECT_GT(fs::file_size(wal), 0u);

    auto store = Open();
    EXPECT_EQ(store->GetInt("TangramMapController.lastUnlockedIndex"), 5);
    for (int slot = 0; slot < 16; ++slot)
        EXPECT_EQ(store->GetInt(kSlotPrefix + "[" + std::to_string(slot) + "]", -1), slot);
    EXPECT_FALSE(store->HasKey("unflushed"));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(SettingsStoreTest, DrawingSlotKeysRoundTrip) {
    // Builds keys such as the prefix followed by "[3][17].x" for slot 3, move 17.
    auto key = [](int slot, int move, char axis) {
        return kSlotPrefix + "[" + std::to_string(slot) + "][" + std::to_string(move) + "]." + axis;
    };
    {
        auto store = Open();
        for (int slot = 0; slot < 16; ++slot)
            for (int move = 0; move < 60; ++move) {
                // The two axes store different formulas, so swapped keys are noticed: slot 2, move
                // 3 gives x = 5 % 5 = 0 and y = 6 % 5 = 1. This writes 16 * 60 * 2 = 1920 keys.
                store->SetInt(key(slot, move, 'x'), (slot + move) % 5);
                store->SetInt(key(slot, move, 'y'), (slot * move) % 5);
            }
    }
    auto store = Open();
    for (int slot = 0; slot < 16; ++slot)
        for (int move = 0; move < 60; ++move) {
            ASSERT_EQ(store->GetInt(key(slot, move, 'x'), -1), (slot + move) % 5);
            ASSERT_EQ(store->GetInt(key(slot, move, 'y'), -1), (slot * move) % 5);
        }
}

// Random sets, deletes, flushes and reopens, checked against a plain map after every step: the
// store's table grows, drops deleted keys at commits and is rebuilt from the file at each reopen.
TEST_F(SettingsStoreTest, RandomChangesMatchAPlainMapAcrossFlushesAndReopens) {
    using Model = std::map<std::string, std::variant<int, float, std::string>>;
    // The fixed seed makes a build repeat the same steps on each run, so a failure can be
    // reproduced.
    std::mt19937 random(20240611);
    std::vector<std::string> keys;
    for (int i = 0; i < 300; ++i)
        keys.push_back(kSlotPrefix + "[" + std::to_string(i % 16) + "][" + std::to_string(i) + "].x");
    keys.push_back(std::string(9000, 'k')); // longer than a shared key block's share
    keys.push_back("");
    // `model` is what the open store must return; `committed` is what the file must hold, and it
    // catches up at a flush or a close.
    Model model, committed;
    auto store = Open();
    // A failed ASSERT in a lambda leaves just the lambda, so the step loop checks HasFatalFailure
    // itself. The message prints the key's length because one key has 9000 characters.
    auto expectKey = [](const SettingsStore& s, const Model& m, const std::string& key) {
        auto it = m.find(key);
        ASSERT_EQ(s.HasKey(key), it != m.end()) << key.size();
        if (it == m.end())
            return;
        if (const int* i = std::get_if<int>(&it->second))
            ASSERT_EQ(s.GetInt(key, -1), *i);
        else if (const float* f = std::get_if<float>(&it->second))
            ASSERT_EQ(s.GetFloat(key, -1.0f), *f);
        else
            ASSERT_EQ(s.GetString(key, "-"), std::get<std::string>(it->second));
    };
    auto expectSame = [&](const SettingsStore& s, const Model& m) {
        for (const std::string& key : keys)
            expectKey(s, m, key);
    };
    for (int step = 0; step < 3000; ++step) {
        const std::string& key = keys[random() % keys.size()];
        // Splits 0 to 99 into shares: 35 set an int, 15 a float, 15 a string, 20 delete a key, 1
        // deletes all, 11 flush, 1 opens a second reader and 2 reopen the store.
        const int op = int(random() % 100);
        if (op < 35) {
            const int v = int(random() % 7);
            store->SetInt(key, v);
            model[key] = v;
        } else if (op < 50) {
            // Quarters from 0 to 1 are exact in binary, so plain equality works, and none equals
            // the -1 default.
            const float v = float(random() % 5) / 4.0f;
            store->SetFloat(key, v);
            model[key] = v;
        } else if (op < 65) {
            const std::string v(random() % 40, char('a' + random() % 26));
            store->SetString(key, v);
            model[key] = v;
        } else if (op < 85) {
            store->DeleteKey(key);
            model.erase(key);
        } else if (op < 86) {
            store->DeleteAll();
            model.clear();
        } else if (op < 97) {
            ASSERT_TRUE(store->Flush());
            committed = model;
        } else if (op < 98) {
            // Unflushed changes are not in the file for a second reader.
            auto other = Open();
            expectSame(*other, committed);
        } else {
            // Closing commits, so the file now matches the model. The reset comes first so that
            // the new store reads those changes.
            store.reset();
            committed = model;
            store = Open();
        }
        // The key just touched is checked at each step, but all 302 keys only every 100 steps, to
        // keep the test quick.
        expectKey(*store, model, key);
        if (step % 100 == 0)
            expectSame(*store, model);
        if (HasFatalFailure())
            FAIL() << "at step " << step;
    }
    store.reset();
    expectSame(*Open(), model);
    EXPECT_EQ(Errors(), 0);
}

// Fills `file` with a store of many keys, closed, so its pages are all in the main file.
void MakeLargeStore(const fs::path& file) {
    // Some 2000 rows with 40-character values take roughly 100 KB, well beyond the four pages that
    // the damage cases below need.
    auto store = SettingsStore::Open(file);
    for (int i = 0; i < 2000; ++i)
        store->SetString("key " + std::to_string(i), std::string(40, char('a' + i % 26)));
}

TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideAndAFreshStoreUsed) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // Each entry builds one unusable file at the given path; the loop below then expects the same
    // recovery from all of them.
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& f) {
             std::mt19937 random(7);
             std::string bytes(8192, '\0');
             for (char& b : bytes)
                 b = char(random());
             WriteBytes(f, bytes);
         }},
        {"a few bytes of text", [](const fs::path& f) { WriteBytes(f, "not a database\n"); }},
        {"an SQLite file with a foreign table",
         [](const fs::path& f) {
             RawDb raw(f);
             raw.Exec("CREATE TABLE x (a INTEGER, b TEXT); INSERT INTO x VALUES (1, 'one');");
         }},
        {"a foreign SQLite file whose last writes are still in its write-ahead log",
         [](const fs::path& f) {
             // Table x is in the log alone, so a check that ignored the log would miss it and take
             // the main file for an empty database.
             RawDb raw(f);
             raw.Exec("PRAGMA journal_mode = WAL; CREATE TABLE x (a); INSERT INTO x VALUES (1);");
             raw.KeepLogOnClose();
         }},
        {"an SQLite file with a settings table of another layout",
         [](const fs::path& f) {
             RawDb raw(f);
             raw.Exec("CREATE TABLE settings (name TEXT PRIMARY KEY, value TEXT);"
                      "INSERT INTO settings VALUES ('Language', 'English');");
         }},
        {"a settings file with an extra table",
         [](const fs::path& f) {
             // Leaving write-ahead mode folds the log in, so the extra table ends up in the main
             // file.
             MakeLargeStore(f);
             RawDb raw(f);
             raw.Exec("PRAGMA journal_mode = DELETE; CREATE TABLE extra (a);");
         }},
        {"a settings file with damaged pages",
         [](const fs::path& f) {
             // Overwrites bytes 8192 to 16383, the third and fourth pages. The first page, with
             // the header and schema, stays intact, so the file still looks like a proper settings
             // database at first sight.
             MakeLargeStore(f);
             std::string bytes = ReadBytes(f);
             ASSERT_GT(bytes.size(), 4u * 4096u);
             for (std::size_t i = 2 * 4096; i < 4 * 4096; ++i)
                 bytes[i] = char(0xA5);
             WriteBytes(f, bytes);
         }},
        {"a settings file with a damaged free-page list, which reading the table does not touch",
         [](const fs::path& f) {
             MakeLargeStore(f);
             {
                 // The connection must be closed before the bytes are read, so that the deletes
                 // and the pages they free are in the file.
                 RawDb raw(f);
                 // Keys are stored as blobs, and SQLite sorts every blob after any text. Without
                 // the cast the condition would match all rows; with it, keys up to "key 2" in
                 // byte order stay, such as "key 1999".
                 raw.Exec(
                     "PRAGMA journal_mode = DELETE; DELETE FROM settings WHERE key > CAST('key 2' AS BLOB);");
             }
             std::string bytes = ReadBytes(f);
             // Goes through an unsigned byte because char may be signed: 0x80 would otherwise
             // widen to 0xFFFFFF80 and spoil the combined number.
             auto byteAt = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[i])); };
             // The header names the first free-list trunk page (bytes 32..35, big-endian); its leaf
             // count (bytes 4..7 of that page) is set far past what a page can hold.
             const std::uint32_t trunk = byteAt(32) << 24 | byteAt(33) << 16 | byteAt(34) << 8 | byteAt(35);
             // Pages count from 1 and page 1 holds the header, while 0 means an empty free list,
             // so a usable trunk page is above 1.
             ASSERT_GT(trunk, 1u);
             // Page n starts at (n - 1) * 4096; trunk page 3, for example, starts at byte 8192.
             const std::size_t page = std::size_t(trunk - 1) * 4096;
             ASSERT_LT(page + 8, bytes.size());
             for (std::size_t i = page + 4; i < page + 8; ++i)
                 bytes[i] = char(0x7F);
             WriteBytes(f, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::ClearCapture();
        // Emptying the folder also removes the previous case's moved files, so the numbering
        // starts at ".damaged-1" again for each case.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(file);
        // The file and its write-ahead log, when it has one, must be kept byte for byte.
        std::vector<std::pair<std::string, std::string>> oldFiles;
        // The content is recorded before Open, which is what moves the files.
        for (const char* suffix : {"", "-wal"}) {
            fs::path p = file;
            if (fs::exists(p += suffix))
                oldFiles.emplace_back(suffix, ReadBytes(p));
        }

        auto store = Open();
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "damaged"), 1);
        // The suffix follows the number, as in "settings.sqlite3.damaged-1-wal", so SQLite would
        // still pair the moved log with its moved database.
        for (const auto& [suffix, bytes] : oldFiles) {
            fs::path moved = file;
            moved += ".damaged-1" + suffix;
            ASSERT_TRUE(fs::exists(moved)) << moved;
            EXPECT_EQ(ReadBytes(moved), bytes) << moved;
        }

        // One case has a Language row in a table of another layout; nothing of it may be carried
        // over into the fresh store.
        EXPECT_FALSE(store->HasKey("Language"));
        store->SetString("Language", "Arabic");
        EXPECT_TRUE(store->Flush());
        store.reset();
        store = Open();
        EXPECT_EQ(store->GetString("Language"), "Arabic");
        // Still the one error from the first opening: the replacement file opens without
        // complaint.
        EXPECT_EQ(Errors(), 1);
    }
}

TEST_F(SettingsStoreTest, EachDamagedFileIsKeptUnderItsOwnName) {
    WriteBytes(file, "first damaged file");
    // Opening moves the first file aside and creates a fresh one; destroying the store at once
    // closes it, so its file can be overwritten.
    Open().reset();
    // The fresh store lives briefly: damage its file too.
    WriteBytes(file, "second damaged file");
    // A log left from the fresh store could be applied to the new content. Removing a file that
    // does not exist is no error here.
    for (const char* sidecar : {"-wal", "-shm"}) {
        fs::path p = file;
        fs::remove(p += sidecar);
    }
    auto store = Open();
    EXPECT_EQ(Errors(), 2);
    fs::path first = file, second = file;
    EXPECT_EQ(ReadBytes(first += ".damaged-1"), "first damaged file");
    EXPECT_EQ(ReadBytes(second += ".damaged-2"), "second damaged file");
}

TEST_F(SettingsStoreTest, FolderInTheFilesPlaceIsMovedAside) {
    // Makes a folder with the database's own name, holding a file that must move along with it.
    fs::create_directories(file);
    WriteBytes(file / "inside", "kept");
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "cannot be opened"), 1);
    fs::path moved = file;
    EXPECT_EQ(ReadBytes(moved += ".damaged-1/inside"), "kept");
    store->SetInt("k", 1);
    EXPECT_TRUE(store->Flush());
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(SettingsStoreTest, FileLockedByAnotherProgramIsLeftAlone) {
    {
        auto store = Open();
        store->SetInt("TangramTutorial", 1);
    }
    {
        RawDb other(file);
        // In exclusive locking mode the lock outlasts COMMIT and goes when the connection closes,
        // so the block has to end before the file is opened again.
        other.Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;");
        auto store = Open(); // waits out the busy timeout, then gives up on the file
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "locked"), 1);
        other.Exec("COMMIT");
    }
    fs::path moved = file;
    // A locked file is healthy, so it must stay in place, and its value must be readable once the
    // lock is gone.
    EXPECT_FALSE(fs::exists(moved += ".damaged-1"));
    EXPECT_EQ(Open()->GetInt("TangramTutorial"), 1);
}

TEST_F(SettingsStoreTest, EmptyFileIsAFreshStoreNotDamage) {
    // SQLite treats a file of zero bytes as a new, empty database.
    WriteBytes(file, "");
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(Errors(), 0);
    fs::path moved = file;
    EXPECT_FALSE(fs::exists(moved += ".damaged-1"));
    store->SetInt("k", 1);
    EXPECT_TRUE(store->Flush());
}

TEST_F(SettingsStoreTest, OpenMakesMissingFolders) {
    file = folder / "a" / "b" / "c" / "settings.sqlite3";
    {
        auto store = Open();
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(store->DatabaseFile(), file);
        store->SetInt("k", 3);
    }
    EXPECT_EQ(Open()->GetInt("k"), 3);
}

TEST_F(SettingsStoreTest, PlaceWhereNoFileCanBeMadeFallsBackToMemory) {
    // A regular file stands where a folder would be needed, so creation fails whatever the user's
    // permissions, even for root.
    WriteBytes(folder / "plain file", "x");
    file = folder / "plain file" / "settings.sqlite3";
    auto store = Open();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(Errors(), 1);
    store->SetInt("k", 2);
    EXPECT_EQ(store->GetInt("k"), 2);
    // Without a file there is nothing to write, yet Flush succeeds and clears the pending state,
    // so callers need no special case.
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(ReadBytes(folder / "plain file"), "x");
}

TEST_F(SettingsStoreTest, FailedFlushKeepsEveryChangePendingAndWritesNone) {
    auto store = Open();
    store->SetInt("first", 1);
    store->SetInt("refused", 1);
    // Both rows must exist first: the trigger fires on updates, so the second round of writes has
    // to change rows, not insert them.
    ASSERT_TRUE(store->Flush());

    RawDb raw(file);
    // Refuses to write "refused" only, so "first" is written in the same transaction before it fails.
    raw.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON settings WHEN NEW.key = CAST('refused' AS BLOB) "
             "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    store->SetInt("first", 2);
    store->SetInt("refused", 2);
    // ABORT undoes just the failing statement, so the new value of "first" would stay unless the
    // store rolled back the whole transaction. The file must still read 1 while the store returns
    // 2.
    EXPECT_FALSE(store->Flush());
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "refused by test"), 1);
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_EQ(store->GetInt("first"), 2);
    EXPECT_EQ(raw.Query("SELECT value FROM settings WHERE key = CAST('first' AS BLOB)"), "1");

    raw.Exec("DROP TRIGGER refuse");
    // With the trigger gone, a plain retry writes both changes, because the failed flush dropped
    // neither.
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(raw.Query("SELECT value FROM settings WHERE key = CAST('first' AS BLOB)"), "2");
    EXPECT_EQ(raw.Query("SELECT value FROM settings WHERE key = CAST('refused' AS BLOB)"), "2");
}

TEST_F(SettingsStoreTest, CurrentStoreIsTheOneSetOrAnInMemoryStore) {
    SettingsStore& fallback = SettingsStore::Current();
    // Repeated calls return the same fallback object, so values set through it are not lost
    // between calls.
    EXPECT_EQ(&SettingsStore::Current(), &fallback);
    EXPECT_FALSE(fallback.IsPersistent());
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "No settings store was set"), 1);

    auto store = Open();
    SettingsStore::SetCurrent(store.get());
    EXPECT_EQ(&SettingsStore::Current(), store.get());
    SettingsStore::Current().SetInt("k", 8);
    EXPECT_EQ(store->GetInt("k"), 8);

    store.reset(); // a destroyed store is no longer current
    EXPECT_EQ(&SettingsStore::Current(), &fallback);
    SettingsStore::SetCurrent(nullptr);
    // The fallback has been used again since, but its warning is logged once.
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "No settings store was set"), 1);
}

// Restores an environment variable when it leaves scope, even if an assertion ends the test early.
// It keeps the name as a pointer, so the name must outlive the guard.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* variable) : name(variable) {
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // empty optional means unset, which differs from set but empty.
        if (const char* value = std::getenv(variable))
            saved = value;
    }
    ~EnvironmentGuard() {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    // Null removes the variable, so a test case can tell unset from empty.
    void Set(const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> saved;
};

TEST(SettingsStorePath, DefaultDatabasePathIsInTheUsersDataFolder) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    // An absolute XDG_DATA_HOME is used as it is; when it is unset, empty or relative, the path
    // falls back to .local/share under HOME.
    const Case cases[] = {
        {"/data/user", "/home/child", "/data/user/Orvale Play/settings.sqlite3"},
        {nullptr, "/home/child", "/home/child/.local/share/Orvale Play/settings.sqlite3"},
        {"", "/home/child", "/home/child/.local/share/Orvale Play/settings.sqlite3"},
        {"relative/data", "/home/child", "/home/child/.local/share/Orvale Play/settings.sqlite3"},
    };
    EnvironmentGuard xdg("XDG_DATA_HOME"), home("HOME");
    for (const Case& c : cases) {
        xdg.Set(c.xdgDataHome);
        home.Set(c.home);
        EXPECT_EQ(SettingsStore::DefaultDatabasePath("Orvale Play"), fs::path(c.expected))
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)");
    }
}

} // namespace
} // namespace Engine
