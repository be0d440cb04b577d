#pragma once

// What the settings-store benchmarks measure against: a scratch folder in the temp folder, and the
// ceiling, plain prepared SQLite statements on a file of the store's layout and journal mode (WAL,
// synchronous=NORMAL) with nothing around them. Any SQLite failure aborts the benchmark.

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace BenchSupport {

/// A fresh folder under the temp folder, named after `prefix`; removed with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path;
};

// The ceiling: the store's table, statement and pragmas, with nothing around them.
class RawStore {
public:
    explicit RawStore(const std::filesystem::path& file) {
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_exec(
            db,
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
            "CREATE TABLE IF NOT EXISTS settings (key BLOB NOT NULL PRIMARY KEY, type INTEGER NOT NULL,"
            " value) WITHOUT ROWID;",
            nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db,
                           "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) ON CONFLICT (key) DO "
                           "UPDATE SET type = excluded.type, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        sqlite3_prepare_v3(db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin, nullptr);
        sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit, nullptr);
    }
    ~RawStore() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        sqlite3_close_v2(db);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    /// One int upsert, autocommitted.
    void Upsert(const std::string& key, int value) {
        sqlite3_bind_blob(upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, 0);
        sqlite3_bind_int(upsert, 3, value);
        Run(upsert);
    }
    /// One transaction upserting keys[i] with valueOf(i).
    template <class ValueOf>
    void UpsertAll(const std::vector<std::string>& keys, ValueOf valueOf) {
        Run(begin);
        for (std::size_t i = 0; i < keys.size(); ++i)
            Upsert(keys[i], valueOf(i));
        Run(commit);
    }

private:
    static void Run(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(s);
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
};

// The least time of the repetitions: the machine's load only ever adds time.
inline double Least(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

} // namespace BenchSupport
