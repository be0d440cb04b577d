#include "engine/settings/settings_store.h"

#include "engine/core/log.h"

#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

namespace {

constexpr std::string_view kTag = "[SettingsStore] ";

// The file's own marks: a database that lacks them, or holds more than the settings table, belongs to
// someone else and is moved aside rather than written into.
constexpr int kApplicationId = 0x4F525653; // "ORVS"
constexpr int kSchemaVersion = 1;

// Keys are BLOBs so that every byte sequence (odd bytes, a trailing U+030B, even NUL) is stored and
// compared exactly as given. `value` has no declared type, so each value keeps its storage class:
// INTEGER for ints, REAL for floats (INTEGER bits for a NaN, which SQLite would turn into NULL),
// BLOB for strings.
constexpr const char* kCreateSchema =
    "CREATE TABLE settings (key BLOB NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = 1330796115;"
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1330796115);

constexpr const char* kUpsert =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

// How long a statement waits for another connection's write lock before it fails. Another instance of
// the app holds it for microseconds; a frame must never stall for long on it.
constexpr int kBusyTimeoutMs = 500;

enum class ValueType : int { Int = 0, Float = 1, String = 2 };

using Value = std::variant<int, float, std::string>;

enum class EntryState : std::uint8_t { Clean, Dirty, Deleted };

struct Entry {
    Value value;
    EntryState state = EntryState::Clean;
};

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

using EntryMap = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

bool SameValue(const Value& a, const Value& b) {
    if (a.index() != b.index())
        return false;
    // Floats compare by bits: a NaN equals itself, and -0 differs from +0.
    if (const float* fa = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(handle); }
};

// Runs a prepared statement to completion and readies it for the next use.
bool Run(sqlite3_stmt* statement) {
    int rc;
    do {
        rc = sqlite3_step(statement);
    } while (rc == SQLITE_ROW);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

bool BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
    // A null pointer would bind NULL instead of an empty blob.
    static const char empty = 0;
    return sqlite3_bind_blob(statement, index, bytes.empty() ? &empty : bytes.data(), int(bytes.size()),
                             SQLITE_STATIC) == SQLITE_OK;
}

std::string Quoted(const std::filesystem::path& file) {
    return "'" + file.string() + "'";
}

} // namespace

struct SettingsStore::Impl {
    std::filesystem::path file; // empty when in memory
    sqlite3* db = nullptr;
    Statement upsert, deleteOne, deleteAll, begin, commit, rollback;

    EntryMap entries;
    // Entries changed since the last commit; element pointers of an unordered_map stay valid across
    // rehashing, and an entry leaves the map only at a commit or through DeleteAll.
    std::vector<EntryMap::value_type*> pending;
    bool deleteAllPending = false;

    ~Impl() {
        FinalizeAll();
        if (db)
            sqlite3_close_v2(db);
    }

    void FinalizeAll() {
        for (Statement* s : {&upsert, &deleteOne, &deleteAll, &begin, &commit, &rollback}) {
            sqlite3_finalize(s->handle);
            s->handle = nullptr;
        }
    }

    const Entry* Find(std::string_view key) const {
        auto it = entries.find(key);
        if (it == entries.end() || it->second.state == EntryState::Deleted)
            return nullptr;
        return &it->second;
    }

    void Set(std::string_view key, Value value) {
        auto it = entries.find(key);
        if (it == entries.end()) {
            auto [inserted, ok] =
                entries.emplace(std::string(key), Entry{std::move(value), EntryState::Dirty});
            (void)ok;
            pending.push_back(&*inserted);
            return;
        }
        Entry& entry = it->second;
        switch (entry.state) {
        case EntryState::Clean:
            // The file already holds this value: nothing to write.
            if (SameValue(entry.value, value))
                return;
            pending.push_back(&*it);
            break;
        case EntryState::Dirty:
        case EntryState::Deleted:
            break; // already pending
        }
        entry.value = std::move(value);
        entry.state = EntryState::Dirty;
    }

    void Delete(std::string_view key) {
        auto it = entries.find(key);
        if (it == entries.end() || it->second.state == EntryState::Deleted)
            return;
        if (it->second.state == EntryState::Clean)
            pending.push_back(&*it);
        it->second.state = EntryState::Deleted;
    }

    bool WriteEntry(const EntryMap::value_type& node) {
        const auto& [key, entry] = node;
        if (entry.state == EntryState::Deleted) {
            BindBytes(deleteOne.handle, 1, key);
            return Run(deleteOne.handle);
        }
        sqlite3_stmt* s = upsert.handle;
        BindBytes(s, 1, key);
        if (const int* i = std::get_if<int>(&entry.value)) {
            sqlite3_bind_int(s, 2, int(ValueType::Int));
            sqlite3_bind_int(s, 3, *i);
        } else if (const float* f = std::get_if<float>(&entry.value)) {
            sqlite3_bind_int(s, 2, int(ValueType::Float));
            if (std::isnan(*f))
                sqlite3_bind_int64(s, 3, std::bit_cast<std::uint32_t>(*f));
            else
                sqlite3_bind_double(s, 3, double(*f));
        } else {
            sqlite3_bind_int(s, 2, int(ValueType::String));
            BindBytes(s, 3, std::get<std::string>(entry.value));
        }
        return Run(s);
    }

    // The in-memory state now matches the file.
    void MarkCommitted() {
        for (auto* node : pending) {
            if (node->second.state == EntryState::Deleted)
                entries.erase(node->first);
            else
                node->second.state = EntryState::Clean;
        }
        pending.clear();
        deleteAllPending = false;
    }

    bool Flush() {
        if (pending.empty() && !deleteAllPending)
            return true;
        if (!db) {
            MarkCommitted();
            return true;
        }
        // A single change commits in autocommit mode: still one transaction, without the two extra
        // statements around it.
        const bool single = pending.size() == 1 && !deleteAllPending;
        bool ok = single || Run(begin.handle);
        if (ok && deleteAllPending)
            ok = Run(deleteAll.handle);
        for (std::size_t i = 0; ok && i < pending.size(); ++i)
            ok = WriteEntry(*pending[i]);
        if (ok && !single)
            ok = Run(commit.handle);
        if (ok) {
            MarkCommitted();
            return true;
        }
        std::string reason = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db))
            Run(rollback.handle);
        const std::size_t count = pending.size() + (deleteAllPending ? 1 : 0);
        Log::Error(std::string(kTag) + "Could not save the settings to " + Quoted(file) + ": " + reason +
                   "; " + std::to_string(count) + " pending change(s) are kept for the next try.");
        return false;
    }
};

namespace {

enum class OpenOutcome { Ok, Damaged, Busy, CannotOpen };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string reason;
};

class Opener {
public:
    explicit Opener(SettingsStore::Impl& target) : impl(target) {}

    OpenResult Run() {
        // NOMUTEX: a store and its connection belong to one thread.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (!Check(sqlite3_open_v2(impl.file.c_str(), &impl.db, flags, nullptr)))
            return Fail();
        sqlite3_extended_result_codes(impl.db, 1);
        sqlite3_busy_timeout(impl.db, kBusyTimeoutMs);
        // Until the file is known to be ours, closing must not write into it (a WAL checkpoint would).
        sqlite3_db_config(impl.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        std::string verdict;
        if (!Exec("PRAGMA quick_check(1)", &verdict))
            return Fail();
        if (verdict != "ok") {
            // The report spans lines; the log wants one.
            for (char& c : verdict)
                c = c == '\n' ? ' ' : c;
            return Damaged("quick check: " + verdict);
        }
        if (OpenResult layout = CheckLayout(); layout.outcome != OpenOutcome::Ok)
            return layout;

        // WAL with synchronous=NORMAL: a commit is one append to the write-ahead log with no fsync,
        // which keeps the end-of-frame flush cheap. Once a commit returns, the log is in the OS page
        // cache, so a process that is killed (SIGKILL, a crash, the OS reclaiming the app) loses
        // nothing; only a power loss can roll back the last commits, and the file stays consistent.
        // A file system without shared memory for WAL keeps its rollback journal, which is as safe
        // against a killed process.
        std::string mode;
        if (!Exec("PRAGMA journal_mode = WAL", &mode) || !Exec("PRAGMA synchronous = NORMAL"))
            return Fail();
        if (mode != "wal")
            Log::Warning(std::string(kTag) + "The settings database " + Quoted(impl.file) +
                         " cannot use a write-ahead log here; journal mode is '" + mode + "'.");

        if (empty) {
            if (OpenResult created = CreateSchema(); created.outcome != OpenOutcome::Ok)
                return created;
        }
        if (!Prepare() || !Load())
            return Fail();
        sqlite3_db_config(impl.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {};
    }

private:
    SettingsStore::Impl& impl;
    bool empty = false;
    int failedCode = SQLITE_OK;
    std::string failure;

    // Records a failed SQLite call so that Fail can tell damage from a lock or an unusable place.
    bool Check(int rc) {
        if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
            return true;
        failedCode = rc;
        failure = impl.db ? sqlite3_errmsg(impl.db) : sqlite3_errstr(rc);
        return false;
    }

    OpenResult Fail() const {
        switch (failedCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {OpenOutcome::Busy, failure};
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return {OpenOutcome::Damaged, failure};
        default:
            return {OpenOutcome::CannotOpen, failure};
        }
    }

    static OpenResult Damaged(std::string reason) { return {OpenOutcome::Damaged, std::move(reason)}; }

    // Runs `sql` to the end; `firstValue` receives the first column of the first row as text.
    bool Exec(const char* sql, std::string* firstValue = nullptr) {
        Statement s;
        if (!Check(sqlite3_prepare_v2(impl.db, sql, -1, &s.handle, nullptr)))
            return false;
        int rc = sqlite3_step(s.handle);
        if (rc == SQLITE_ROW && firstValue) {
            const unsigned char* text = sqlite3_column_text(s.handle, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "";
        }
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(s.handle);
        return Check(rc);
    }

    // Whether the file is empty (new), ours, or laid out by someone else.
    OpenResult CheckLayout() {
        Statement s;
        const char* sql = "SELECT (SELECT count(*) FROM sqlite_schema),"
                          " (SELECT group_concat(name, ',') FROM"
                          "   (SELECT name FROM pragma_table_info('settings') ORDER BY cid)),"
                          " (SELECT application_id FROM pragma_application_id),"
                          " (SELECT user_version FROM pragma_user_version)";
        if (!Check(sqlite3_prepare_v2(impl.db, sql, -1, &s.handle, nullptr)) ||
            !Check(sqlite3_step(s.handle)))
            return Fail();
        const int objects = sqlite3_column_int(s.handle, 0);
        const unsigned char* columnsText = sqlite3_column_text(s.handle, 1);
        const std::string columns = columnsText ? reinterpret_cast<const char*>(columnsText) : "";
        const int applicationId = sqlite3_column_int(s.handle, 2);
        const int version = sqlite3_column_int(s.handle, 3);
        empty = objects == 0 && applicationId == 0 && version == 0;
        if (empty)
            return {};
        if (applicationId != kApplicationId)
            return Damaged("not a settings database: application id " + std::to_string(applicationId));
        if (version != kSchemaVersion)
            return Damaged("unknown settings layout version " + std::to_string(version));
        if (objects != 1 || columns != "key,type,value")
            return Damaged("unknown table layout");
        return {};
    }

    OpenResult CreateSchema() {
        // IMMEDIATE takes the write lock first, so two processes creating the same file at once cannot
        // both lay out the table: the second finds it laid out.
        if (!Check(sqlite3_exec(impl.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)))
            return Fail();
        OpenResult result = CheckLayout();
        if (result.outcome == OpenOutcome::Ok && empty &&
            !Check(sqlite3_exec(impl.db, kCreateSchema, nullptr, nullptr, nullptr)))
            result = Fail();
        if (result.outcome == OpenOutcome::Ok &&
            !Check(sqlite3_exec(impl.db, "COMMIT", nullptr, nullptr, nullptr)))
            result = Fail();
        if (!sqlite3_get_autocommit(impl.db))
            sqlite3_exec(impl.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return result;
    }

    bool Prepare() {
        const std::pair<Statement*, const char*> statements[] = {
            {&impl.upsert, kUpsert},
            {&impl.deleteOne, "DELETE FROM settings WHERE key = ?1"},
            {&impl.deleteAll, "DELETE FROM settings"},
            {&impl.begin, "BEGIN IMMEDIATE"},
            {&impl.commit, "COMMIT"},
            {&impl.rollback, "ROLLBACK"},
        };
        for (const auto& [statement, sql] : statements)
            if (!Check(sqlite3_prepare_v3(impl.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement->handle,
                                          nullptr)))
                return false;
        return true;
    }

    bool Load() {
        Statement s;
        if (!Check(
                sqlite3_prepare_v2(impl.db, "SELECT key, type, value FROM settings", -1, &s.handle, nullptr)))
            return false;
        int skipped = 0;
        int rc;
        while ((rc = sqlite3_step(s.handle)) == SQLITE_ROW) {
            const auto* keyBytes = static_cast<const char*>(sqlite3_column_blob(s.handle, 0));
            std::string key(keyBytes ? keyBytes : "", std::size_t(sqlite3_column_bytes(s.handle, 0)));
            std::optional<Value> value = ReadValue(s.handle);
            if (!value) {
                ++skipped;
                continue;
            }
            impl.entries.emplace(std::move(key), Entry{std::move(*value), EntryState::Clean});
        }
        if (!Check(rc))
            return false;
        if (skipped > 0)
            Log::Warning(std::string(kTag) + "Skipped " + std::to_string(skipped) +
                         " unreadable value(s) in the settings database " + Quoted(impl.file) + ".");
        return true;
    }

    static std::optional<Value> ReadValue(sqlite3_stmt* s) {
        const int storage = sqlite3_column_type(s, 2);
        switch (ValueType(sqlite3_column_int(s, 1))) {
        case ValueType::Int:
            if (storage == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(s, 2);
                if (v >= INT32_MIN && v <= INT32_MAX)
                    return Value(int(v));
            }
            break;
        case ValueType::Float:
            if (storage == SQLITE_FLOAT)
                return Value(float(sqlite3_column_double(s, 2)));
            if (storage == SQLITE_INTEGER) // a NaN, by its bits
                return Value(std::bit_cast<float>(std::uint32_t(sqlite3_column_int64(s, 2))));
            break;
        case ValueType::String:
            if (storage == SQLITE_BLOB || storage == SQLITE_TEXT) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 2));
                return Value(std::string(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(s, 2))));
            }
            break;
        }
        return std::nullopt;
    }
};

void CloseQuietly(SettingsStore::Impl& impl) {
    impl.FinalizeAll();
    if (impl.db)
        sqlite3_close_v2(impl.db);
    impl.db = nullptr;
    impl.entries.clear();
}

// The first "<file>.damaged-<n>" that is free, for the file and its journal files alike.
std::filesystem::path DamagedName(const std::filesystem::path& file) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::filesystem::path candidate = file;
        candidate += ".damaged-" + std::to_string(n);
        bool taken = false;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::filesystem::path p = candidate;
            p += suffix;
            taken = taken || std::filesystem::exists(std::filesystem::symlink_status(p, ec));
        }
        if (!taken)
            return candidate;
    }
}

// Moves the file and its journal files aside, keeping their names paired so the moved set still opens
// as one database. Returns the new name, or nothing when the file could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string& error) {
    const std::filesystem::path target = DamagedName(file);
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path from = file, to = target;
        from += suffix;
        to += suffix;
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec)))
            continue;
        std::filesystem::rename(from, to, ec);
        if (ec && *suffix == '\0') {
            error = ec.message();
            return std::nullopt;
        }
    }
    return target;
}

bool AnyFileAt(const std::filesystem::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        std::filesystem::path p = file;
        p += suffix;
        if (std::filesystem::exists(std::filesystem::symlink_status(p, ec)))
            return true;
    }
    return false;
}

std::atomic<SettingsStore*> currentStore{nullptr};

} // namespace

SettingsStore::SettingsStore(std::unique_ptr<Impl> implementation) : impl(std::move(implementation)) {}

SettingsStore::~SettingsStore() {
    impl->Flush();
    SettingsStore* self = this;
    currentStore.compare_exchange_strong(self, nullptr);
}

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::make_unique<Impl>()));
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& databaseFile) {
    auto impl = std::make_unique<Impl>();
    impl->file = databaseFile;
    auto inMemory = [&](const std::string& why) {
        Log::Error(std::string(kTag) + "The settings database " + Quoted(databaseFile) + " " + why +
                   "; settings are kept in memory only and will not be saved.");
        return OpenInMemory();
    };

    std::error_code ec;
    if (databaseFile.has_parent_path())
        std::filesystem::create_directories(databaseFile.parent_path(), ec);
    if (ec)
        return inMemory("cannot be created (" + ec.message() + ")");

    OpenResult result = Opener(*impl).Run();
    if (result.outcome == OpenOutcome::Ok)
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
    CloseQuietly(*impl);

    if (result.outcome == OpenOutcome::Busy)
        return inMemory("is locked by another program (" + result.reason + ")");
    if (!AnyFileAt(databaseFile))
        return inMemory("cannot be created (" + result.reason + ")");

    std::string moveError;
    std::optional<std::filesystem::path> movedTo = MoveAside(databaseFile, moveError);
    if (!movedTo)
        return inMemory("cannot be opened (" + result.reason + ") nor moved aside (" + moveError + ")");
    Log::Error(std::string(kTag) + "The settings database " + Quoted(databaseFile) + " is damaged (" +
               result.reason + "); it was moved to " + Quoted(*movedTo) + " and a fresh store is used.");

    impl = std::make_unique<Impl>();
    impl->file = databaseFile;
    result = Opener(*impl).Run();
    if (result.outcome == OpenOutcome::Ok)
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
    CloseQuietly(*impl);
    return inMemory("cannot be created afresh (" + result.reason + ")");
}

std::filesystem::path SettingsStore::DefaultDatabasePath(std::string_view productName) {
    auto absoluteEnv = [](const char* name) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(name);
        // A relative XDG path is invalid and ignored.
        if (!value || !*value || value[0] != '/')
            return std::nullopt;
        return std::filesystem::path(value);
    };
    std::filesystem::path dataHome;
    if (auto xdg = absoluteEnv("XDG_DATA_HOME")) {
        dataHome = *xdg;
    } else {
        std::filesystem::path home;
        if (auto fromEnv = absoluteEnv("HOME"))
            home = *fromEnv;
        else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
            home = user->pw_dir;
        dataHome = home / ".local" / "share";
    }
    return dataHome / std::filesystem::path(std::string(productName)) / "settings.sqlite3";
}

SettingsStore& SettingsStore::Current() {
    if (SettingsStore* store = currentStore.load(std::memory_order_acquire))
        return *store;
    static const std::unique_ptr<SettingsStore> fallback = [] {
        Log::Warning(std::string(kTag) +
                     "No settings store was set; settings are kept in memory only and will not be saved.");
        return OpenInMemory();
    }();
    return *fallback;
}

void SettingsStore::SetCurrent(SettingsStore* store) {
    currentStore.store(store, std::memory_order_release);
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const Entry* entry = impl->Find(key);
    const int* value = entry ? std::get_if<int>(&entry->value) : nullptr;
    return value ? *value : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const Entry* entry = impl->Find(key);
    const float* value = entry ? std::get_if<float>(&entry->value) : nullptr;
    return value ? *value : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Entry* entry = impl->Find(key);
    const std::string* value = entry ? std::get_if<std::string>(&entry->value) : nullptr;
    return value ? *value : std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    impl->Set(key, Value(value));
}
void SettingsStore::SetFloat(std::string_view key, float value) {
    impl->Set(key, Value(value));
}
void SettingsStore::SetString(std::string_view key, std::string_view value) {
    impl->Set(key, Value(std::string(value)));
}

bool SettingsStore::HasKey(std::string_view key) const {
    return impl->Find(key) != nullptr;
}
void SettingsStore::DeleteKey(std::string_view key) {
    impl->Delete(key);
}

void SettingsStore::DeleteAll() {
    // An empty map means an empty file (the map mirrors it), so there is nothing to delete.
    if (impl->entries.empty())
        return;
    impl->entries.clear();
    impl->pending.clear();
    impl->deleteAllPending = true;
}

bool SettingsStore::HasPendingChanges() const {
    return !impl->pending.empty() || impl->deleteAllPending;
}
bool SettingsStore::Flush() {
    return impl->Flush();
}

const std::filesystem::path& SettingsStore::DatabaseFile() const {
    return impl->file;
}
bool SettingsStore::IsPersistent() const {
    return impl->db != nullptr;
}

} // namespace Engine
