#include "engine/settings/settings_store.h"

#include "engine/core/log.h"
#include "engine/settings/settings_table.h"

#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <span>
#include <system_error>
#include <type_traits>
#include <unistd.h>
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
// compared exactly as given. `type` is the index of the value's alternative in SettingValue. `value`
// has no declared type, so each value keeps its storage class: INTEGER for ints, REAL for floats
// (INTEGER bits for a NaN, which SQLite would store as NULL), BLOB for strings.
// The file keeps the CREATE text as it was given, so comparing it checks the whole layout at once.
constexpr std::string_view kCreateTable =
    "CREATE TABLE settings (key BLOB NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kCreateSchema =
    "CREATE TABLE settings (key BLOB NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = 1330796115;"
    "PRAGMA user_version = 1;";
static_assert(std::string_view(kCreateSchema).starts_with(kCreateTable));
static_assert(kApplicationId == 1330796115);

constexpr const char* kUpsert =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

// How long a statement waits for another connection's write lock before it fails. Another instance of
// the app holds it for microseconds; a frame must never stall for long on it.
constexpr int kBusyTimeoutMs = 500;

constexpr int kIntType = 0, kFloatType = 1, kStringType = 2;
static_assert(std::is_same_v<std::variant_alternative_t<kIntType, SettingValue>, int>);
static_assert(std::is_same_v<std::variant_alternative_t<kFloatType, SettingValue>, float>);
static_assert(std::is_same_v<std::variant_alternative_t<kStringType, SettingValue>, std::string>);

struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { Reset(); }
    void Reset() {
        sqlite3_finalize(handle);
        handle = nullptr;
    }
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

void BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
    // A null pointer would bind NULL instead of an empty blob.
    static const char empty = 0;
    sqlite3_bind_blob(statement, index, bytes.empty() ? &empty : bytes.data(), int(bytes.size()),
                      SQLITE_STATIC);
}

std::string Quoted(const std::filesystem::path& file) {
    // Appended piece by piece: GCC 12 misreads `"'" + s + "'"` as an overlapping copy at -O3.
    std::string quoted(1, '\'');
    quoted.append(file.native()).push_back('\'');
    return quoted;
}

std::string Text(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

struct SettingsStore::Impl {
    std::filesystem::path file; // empty when in memory
    sqlite3* db = nullptr;
    SettingsTable table;
    // Prepared at the first flush that has work: opening, which the first frame waits for, needs none.
    Statement upsert, deleteOne, deleteAll, begin, commit;

    ~Impl() { Close(); }

    void Close() {
        for (Statement* s : {&upsert, &deleteOne, &deleteAll, &begin, &commit})
            s->Reset();
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }

    bool Prepare() {
        if (commit.handle)
            return true;
        const std::pair<Statement*, const char*> statements[] = {
            {&upsert, kUpsert},
            {&deleteOne, "DELETE FROM settings WHERE key = ?1"},
            {&deleteAll, "DELETE FROM settings"},
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"}, // last: its presence means all are prepared
        };
        for (const auto& [statement, sql] : statements)
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement->handle, nullptr) !=
                SQLITE_OK)
                return false;
        return true;
    }

    bool Write(const SettingsTable::Entry& entry) {
        if (entry.state == SettingsTable::State::Deleted) {
            BindBytes(deleteOne.handle, 1, entry.key);
            return Run(deleteOne.handle);
        }
        sqlite3_stmt* s = upsert.handle;
        BindBytes(s, 1, entry.key);
        sqlite3_bind_int(s, 2, int(entry.value.index()));
        if (const int* i = std::get_if<int>(&entry.value))
            sqlite3_bind_int(s, 3, *i);
        else if (const float* f = std::get_if<float>(&entry.value))
            std::isnan(*f) ? sqlite3_bind_int64(s, 3, std::bit_cast<std::uint32_t>(*f))
                           : sqlite3_bind_double(s, 3, double(*f));
        else
            BindBytes(s, 3, std::get<std::string>(entry.value));
        return Run(s);
    }

    bool Flush() {
        if (!table.HasPendingChanges())
            return true;
        if (!db) {
            table.MarkCommitted();
            return true;
        }
        const std::span<const std::uint32_t> pending = table.Pending();
        // A single change commits in autocommit mode: still one transaction, without the two
        // statements around it.
        const bool single = pending.size() == 1 && !table.DeleteAllPending();
        bool ok = Prepare() && (single || Run(begin.handle));
        if (ok && table.DeleteAllPending())
            ok = Run(deleteAll.handle);
        for (std::size_t i = 0; ok && i < pending.size(); ++i)
            ok = Write(table.At(pending[i]));
        if (ok && !single)
            ok = Run(commit.handle);
        if (ok) {
            table.MarkCommitted();
            return true;
        }
        const std::string reason = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        const std::size_t count = pending.size() + (table.DeleteAllPending() ? 1 : 0);
        Log::Error(std::string(kTag) + "Could not save the settings to " + Quoted(file) + ": " + reason +
                   "; " + std::to_string(count) + " pending change(s) are kept for the next try.");
        return false;
    }
};

namespace {

// Damaged and CannotOpen files are moved aside. Busy and Unavailable ones (locked by another program;
// a full disk, an I/O error, no memory) may be fine, so they stay where they are and the session
// keeps its settings in memory.
enum class OpenOutcome { Ok, Damaged, CannotOpen, Busy, Unavailable };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string reason;
};

// Opens, checks and loads one file into a store's Impl. It only reads the file until the file is
// known to be ours (or empty), so that a file moved aside keeps its bytes.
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

        // One read transaction for the checks and the load: each statement on its own would take and
        // drop the file's locks again.
        if (!Exec("BEGIN"))
            return Fail();
        if (OpenResult checked = CheckAndLoad(); checked.outcome != OpenOutcome::Ok)
            return checked;
        if (!Exec("COMMIT"))
            return Fail();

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
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
            return {OpenOutcome::Unavailable, failure};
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
        if (rc == SQLITE_ROW && firstValue)
            *firstValue = Text(s.handle, 0);
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(s.handle);
        return Check(rc);
    }

    OpenResult CheckAndLoad() {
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
        if (!empty && !Load())
            return Fail();
        return {};
    }

    // Whether the file is empty (new), ours, or laid out by someone else.
    OpenResult CheckLayout() {
        // Plain pragmas and one schema lookup: the table-valued pragma functions cost more than the
        // rest of the open.
        std::string applicationIdText, versionText;
        Statement s;
        if (!Exec("PRAGMA application_id", &applicationIdText) ||
            !Exec("PRAGMA user_version", &versionText) ||
            !Check(sqlite3_prepare_v2(impl.db,
                                      "SELECT count(*), max(CASE WHEN name = 'settings' THEN sql END) "
                                      "FROM sqlite_schema",
                                      -1, &s.handle, nullptr)) ||
            !Check(sqlite3_step(s.handle)))
            return Fail();
        const int objects = sqlite3_column_int(s.handle, 0);
        const std::string table = Text(s.handle, 1);
        const int applicationId = std::atoi(applicationIdText.c_str());
        const int version = std::atoi(versionText.c_str());
        empty = objects == 0 && applicationId == 0 && version == 0;
        if (empty)
            return {};
        if (applicationId != kApplicationId)
            return Damaged("not a settings database: application id " + std::to_string(applicationId));
        if (version != kSchemaVersion)
            return Damaged("unknown settings layout version " + std::to_string(version));
        if (objects != 1 || table != kCreateTable)
            return Damaged("unknown table layout");
        return {};
    }

    OpenResult CreateSchema() {
        // IMMEDIATE takes the write lock first, so two processes creating the same file at once cannot
        // both lay out the table: the second finds it laid out.
        if (!Exec("BEGIN IMMEDIATE"))
            return Fail();
        OpenResult result = CheckLayout();
        if (result.outcome == OpenOutcome::Ok && empty &&
            !Check(sqlite3_exec(impl.db, kCreateSchema, nullptr, nullptr, nullptr)))
            result = Fail();
        if (result.outcome == OpenOutcome::Ok && !Exec("COMMIT"))
            result = Fail();
        if (!sqlite3_get_autocommit(impl.db))
            sqlite3_exec(impl.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return result;
    }

    bool Load() {
        std::string rows;
        if (!Exec("SELECT count(*) FROM settings", &rows))
            return false;
        impl.table.Reserve(std::size_t(std::atoll(rows.c_str())));
        Statement s;
        if (!Check(
                sqlite3_prepare_v2(impl.db, "SELECT key, type, value FROM settings", -1, &s.handle, nullptr)))
            return false;
        int skipped = 0;
        int rc;
        while ((rc = sqlite3_step(s.handle)) == SQLITE_ROW) {
            const auto* key = static_cast<const char*>(sqlite3_column_blob(s.handle, 0));
            const std::size_t keySize = std::size_t(sqlite3_column_bytes(s.handle, 0));
            if (std::optional<SettingValue> value = ReadValue(s.handle))
                impl.table.AddLoaded(std::string_view(key ? key : "", keySize), std::move(*value));
            else
                ++skipped;
        }
        if (!Check(rc))
            return false;
        if (skipped > 0)
            Log::Warning(std::string(kTag) + "Skipped " + std::to_string(skipped) +
                         " unreadable value(s) in the settings database " + Quoted(impl.file) + ".");
        return true;
    }

    static std::optional<SettingValue> ReadValue(sqlite3_stmt* s) {
        const int storage = sqlite3_column_type(s, 2);
        switch (sqlite3_column_int(s, 1)) {
        case kIntType:
            if (storage == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(s, 2);
                if (v >= INT32_MIN && v <= INT32_MAX)
                    return SettingValue(int(v));
            }
            break;
        case kFloatType:
            if (storage == SQLITE_FLOAT)
                return SettingValue(float(sqlite3_column_double(s, 2)));
            if (storage == SQLITE_INTEGER) // a NaN, by its bits
                return SettingValue(std::bit_cast<float>(std::uint32_t(sqlite3_column_int64(s, 2))));
            break;
        case kStringType:
            if (storage == SQLITE_BLOB || storage == SQLITE_TEXT) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 2));
                return SettingValue(std::string(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(s, 2))));
            }
            break;
        }
        return std::nullopt;
    }
};

constexpr const char* kSidecars[] = {"", "-wal", "-shm", "-journal"};

bool Exists(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path p = file;
    p += suffix;
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// The first "<file>.damaged-<n>" that is free, for the file and its journal files alike.
std::filesystem::path DamagedName(const std::filesystem::path& file) {
    for (int n = 1;; ++n) {
        std::filesystem::path candidate = file;
        candidate += ".damaged-" + std::to_string(n);
        bool taken = false;
        for (const char* suffix : kSidecars)
            taken = taken || Exists(candidate, suffix);
        if (!taken)
            return candidate;
    }
}

// Moves the file and its journal files aside, keeping their names paired so the moved set still opens
// as one database. Returns the new name, or nothing when the file itself could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string& error) {
    const std::filesystem::path target = DamagedName(file);
    for (const char* suffix : kSidecars) {
        if (!Exists(file, suffix))
            continue;
        std::filesystem::path from = file, to = target;
        from += suffix;
        to += suffix;
        std::error_code ec;
        std::filesystem::rename(from, to, ec);
        if (ec && *suffix == '\0') {
            error = ec.message();
            return std::nullopt;
        }
    }
    return target;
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
    auto inMemory = [&](const std::string& why) {
        Log::Error(std::string(kTag) + "The settings database " + Quoted(databaseFile) + " " + why +
                   "; settings are kept in memory only and will not be saved.");
        return OpenInMemory();
    };
    auto attempt = [&](OpenResult& result) -> std::unique_ptr<SettingsStore> {
        auto impl = std::make_unique<Impl>();
        impl->file = databaseFile;
        result = Opener(*impl).Run();
        if (result.outcome != OpenOutcome::Ok)
            return nullptr;
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
    };

    std::error_code ec;
    if (databaseFile.has_parent_path())
        std::filesystem::create_directories(databaseFile.parent_path(), ec);
    if (ec)
        return inMemory("cannot be created (" + ec.message() + ")");

    OpenResult result;
    if (auto store = attempt(result))
        return store;
    if (result.outcome == OpenOutcome::Busy)
        return inMemory("is locked by another program (" + result.reason + "); it is left as it is");
    if (result.outcome == OpenOutcome::Unavailable)
        return inMemory("cannot be read or written now (" + result.reason + "); it is left as it is");
    if (!Exists(databaseFile, "") && !Exists(databaseFile, "-wal") && !Exists(databaseFile, "-journal"))
        return inMemory("cannot be created (" + result.reason + ")");

    std::string moveError;
    const std::optional<std::filesystem::path> movedTo = MoveAside(databaseFile, moveError);
    if (!movedTo)
        return inMemory("cannot be opened (" + result.reason + ") nor moved aside (" + moveError + ")");
    Log::Error(std::string(kTag) + "The settings database " + Quoted(databaseFile) +
               (result.outcome == OpenOutcome::Damaged ? " is damaged (" : " cannot be opened (") +
               result.reason + "); it was moved to " + Quoted(*movedTo) + " and a fresh store is used.");

    if (auto store = attempt(result))
        return store;
    return inMemory("cannot be created afresh (" + result.reason + ")");
}

std::filesystem::path SettingsStore::DefaultDatabasePath(std::string_view productName) {
    auto absoluteEnv = [](const char* name) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(name);
        // A relative XDG path is invalid and ignored.
        if (!value || value[0] != '/')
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
    const SettingValue* value = impl->table.Find(key);
    const int* i = value ? std::get_if<int>(value) : nullptr;
    return i ? *i : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const SettingValue* value = impl->table.Find(key);
    const float* f = value ? std::get_if<float>(value) : nullptr;
    return f ? *f : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const SettingValue* value = impl->table.Find(key);
    const std::string* s = value ? std::get_if<std::string>(value) : nullptr;
    return s ? *s : std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    impl->table.Set(key, SettingValue(value));
}
void SettingsStore::SetFloat(std::string_view key, float value) {
    impl->table.Set(key, SettingValue(value));
}
void SettingsStore::SetString(std::string_view key, std::string_view value) {
    impl->table.Set(key, SettingValue(std::string(value)));
}

bool SettingsStore::HasKey(std::string_view key) const {
    return impl->table.Find(key) != nullptr;
}
void SettingsStore::DeleteKey(std::string_view key) {
    impl->table.Delete(key);
}
void SettingsStore::DeleteAll() {
    impl->table.DeleteAll();
}

bool SettingsStore::HasPendingChanges() const {
    return impl->table.HasPendingChanges();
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
