#pragma once
// The settings store: the app's persistent key-value store of 32-bit ints, 32-bit floats and UTF-8
// strings under byte-exact string keys, kept in one SQLite database in the user's data folder.
//
// Reads never touch the database: Open loads the whole table into memory once. Writes change the
// memory at once and are remembered as pending; Flush commits them all in one transaction. The frame
// loop flushes at the end of any frame that changed something, on focus loss and on quit, and the
// destructor flushes as well. One store owns its file: a store does not see what another writer
// commits after its Open. A store is used from the main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class SettingsStore {
public:
    /// Opens (or creates) the store kept in `databaseFile`, making its folders as needed; never null.
    /// A file that cannot be opened or is damaged is renamed to "<file>.damaged-<n>" (kept, never
    /// deleted), an error naming it is logged and a fresh store is used; if no file can be made at
    /// all, the store lives in memory only and an error says so.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& databaseFile);
    /// A store that lives in memory only and forgets everything when destroyed; for tests and tools.
    static std::unique_ptr<SettingsStore> OpenInMemory();

    /// "$XDG_DATA_HOME/<product>/settings.sqlite3", or "~/.local/share/<product>/settings.sqlite3"
    /// when XDG_DATA_HOME is unset or not absolute.
    static std::filesystem::path DefaultDatabasePath(std::string_view productName);

    /// The process-wide store that code reaches statically; if none was set, an in-memory store
    /// (created on first use, with a warning logged once).
    static SettingsStore& Current();
    /// Makes `store` the process-wide store (nullptr clears it); the caller keeps it alive, and a
    /// store that is destroyed while current clears itself.
    static void SetCurrent(SettingsStore* store);

    /// Flushes pending changes (an error is logged if that fails) and closes the database.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The int under `key`; `defaultValue` when the key is missing or holds another type.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    /// The float under `key`; `defaultValue` when the key is missing or holds another type.
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    /// The string under `key`; `defaultValue` when the key is missing or holds another type.
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    /// Stores an int under `key`, replacing any value of any type; reads see it at once.
    void SetInt(std::string_view key, int value);
    /// Stores a float under `key` (bit-exact, NaN and -0 included), replacing any value.
    void SetFloat(std::string_view key, float value);
    /// Stores a string under `key`, replacing any value.
    void SetString(std::string_view key, std::string_view value);

    /// Whether `key` holds a value of any type.
    bool HasKey(std::string_view key) const;
    /// Removes `key`; a missing key is left alone.
    void DeleteKey(std::string_view key);
    /// Removes every key.
    void DeleteAll();

    /// Whether a set or delete has not been committed yet. Writing the value a key already holds
    /// changes nothing and leaves nothing pending.
    bool HasPendingChanges() const;
    /// Commits every pending change in one transaction; on failure logs an error, keeps the changes
    /// pending for the next try and returns false. An in-memory store has nothing to commit.
    bool Flush();

    /// The database file in use; empty for a store that lives in memory.
    const std::filesystem::path& DatabaseFile() const;
    /// Whether changes reach a file (false for an in-memory store, also after a fallback).
    bool IsPersistent() const;

    struct Impl;

private:
    explicit SettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace Engine
