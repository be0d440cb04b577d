#pragma once
// The settings store's memory: every key with its value, and which keys changed since the last commit.
// Internal to engine/settings; the store mirrors its file here so that reads never touch SQLite.
//
// An open-addressing table over one vector of entries, with the key bytes in a few large blocks: Open
// fills it with a few thousand keys, and a node and a string allocation per key would cost more than
// reading them from SQLite.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

/// A stored value; the alternative's index is the type number kept in the file.
using SettingValue = std::variant<int, float, std::string>;

/// Whether two values are the same, floats compared by their bits (NaN equals NaN, -0 differs from +0).
bool SameSettingValue(const SettingValue& a, const SettingValue& b);

class SettingsTable {
public:
    enum class State : std::uint8_t { Clean, Dirty, Deleted };

    struct Entry {
        std::string_view key; // bytes held by the table
        std::size_t hash = 0;
        SettingValue value;
        State state = State::Clean;
    };

    /// Makes room for `count` keys without regrowing; Open calls it before loading.
    void Reserve(std::size_t count);
    /// Adds a key as read from the file (not pending); the key must not be present yet.
    void AddLoaded(std::string_view key, SettingValue value);

    /// The value under `key`, or null when it is missing or deleted.
    const SettingValue* Find(std::string_view key) const;
    /// Stores `value` under `key` and marks it pending, unless the key already holds that value.
    void Set(std::string_view key, SettingValue value);
    /// Deletes `key` and marks it pending; a missing key is left alone.
    void Delete(std::string_view key);
    /// Deletes every key; the commit empties the file first, then writes what was set since.
    void DeleteAll();

    bool HasPendingChanges() const { return deleteAllPending || !pending.empty(); }
    bool DeleteAllPending() const { return deleteAllPending; }
    /// Indices of the entries changed since the last commit, each once, in order of first change.
    std::span<const std::uint32_t> Pending() const { return pending; }
    const Entry& At(std::uint32_t index) const { return entries[index]; }
    /// Everything pending is now in the file: deleted entries go, the rest become clean.
    void MarkCommitted();

private:
    static constexpr std::uint32_t kEmpty = 0; // slots hold entry index + 1

    std::size_t SlotOf(std::string_view key, std::size_t hash) const;
    void Insert(std::string_view key, std::size_t hash, std::size_t slot, SettingValue value, State state);
    void Rehash(std::size_t slotCount);
    std::string_view KeepKey(std::string_view key);

    std::vector<Entry> entries;
    std::vector<std::uint32_t> slots; // size is a power of two, at most half full
    std::vector<std::uint32_t> pending;
    std::size_t deletedCount = 0;
    bool deleteAllPending = false;

    // NOTE: the bytes of deleted keys stay in their block until DeleteAll or the store closes; a
    // session deletes a handful of keys at most.
    std::vector<std::unique_ptr<char[]>> keyBlocks;
    char* sharedBlock = nullptr; // the block that short keys are appended to
    std::size_t sharedUsed = 0;
};

} // namespace Engine
