/*
 * Keeps the settings in one vector of entries and finds them through a hash index, slots, whose
 * cells hold an entry's index plus one. Lookups go through SlotOf, which yields either the key's
 * slot or the empty one where Insert may put it. Set and Delete change memory only and list the
 * entry in pending; a deleted entry keeps its place until MarkCommitted or DeleteAll drops it.
 * Both slots and pending refer to entries by index, so a step that removes entries must also clear
 * or rebuild them.
 */
#include "engine/settings/settings_table.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <functional>
#include <utility>

namespace Engine {

namespace {

constexpr std::size_t kKeyBlockSize = 16 * 1024;
constexpr std::size_t kMinSlots = 64;

std::size_t HashKey(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

} // namespace

bool SameSettingValue(const SettingValue& a, const SettingValue& b) {
    if (a.index() != b.index())
        return false;
    // With ==, a stored NaN would differ from itself and Set would mark it pending on each call.
    if (const float* fa = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

void SettingsTable::Reserve(std::size_t count) {
    entries.reserve(count);
    // 3000 keys ask for 6000 slots and get 8192; SlotOf can wrap with a mask only because the size
    // is a power of two.
    if (slots.size() < 2 * count)
        Rehash(std::bit_ceil(2 * count));
}

// slots must not be empty here, so callers test that or rehash first. The loop ends only at a
// match or an empty slot, which is why the table may never fill up.
std::size_t SettingsTable::SlotOf(std::string_view key, std::size_t hash) const {
    // Linear probing; the table is never more than half full, so an empty slot is always near.
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots[i];
        if (slot == kEmpty)
            return i;
        const Entry& entry = entries[slot - 1];
        if (entry.hash == hash && entry.key == key)
            return i;
    }
}

// Places entries by their stored hashes without comparing keys, since no key occurs twice.
// slotCount must be a power of two.
void SettingsTable::Rehash(std::size_t slotCount) {
    slots.assign(std::max(slotCount, kMinSlots), kEmpty);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        std::size_t i = entries[index].hash & mask;
        while (slots[i] != kEmpty)
            i = (i + 1) & mask;
        slots[i] = std::uint32_t(index + 1);
    }
}

std::string_view SettingsTable::KeepKey(std::string_view key) {
    if (key.empty())
        return {};
    char* bytes;
    if (key.size() > kKeyBlockSize / 4) {
        // A long key gets a block of its own rather than wasting the rest of a shared one.
        keyBlocks.push_back(std::make_unique_for_overwrite<char[]>(key.size()));
        bytes = keyBlocks.back().get();
    } else {
        // Keys over 4096 bytes never get here, so moving on to a new block leaves at most 4095
        // bytes of the old one unused.
        if (!sharedBlock || sharedUsed + key.size() > kKeyBlockSize) {
            // Growing keyBlocks moves the pointers but not the bytes, so the key views already
            // held by entries stay valid.
            keyBlocks.push_back(std::make_unique_for_overwrite<char[]>(kKeyBlockSize));
            sharedBlock = keyBlocks.back().get();
            sharedUsed = 0;
        }
        bytes = sharedBlock + sharedUsed;
        sharedUsed += key.size();
    }
    std::memcpy(bytes, key.data(), key.size());
    return {bytes, key.size()};
}

// slot must be the empty one SlotOf gave for this key, with no rehash in between.
void SettingsTable::Insert(std::string_view key, std::size_t hash, std::size_t slot, SettingValue value,
                           State state) {
    entries.push_back(Entry{KeepKey(key), hash, std::move(value), state});
    slots[slot] = std::uint32_t(entries.size());
    if (state != State::Clean)
        pending.push_back(std::uint32_t(entries.size() - 1));
    // With 64 slots, the 33rd entry makes 66 > 64 and the table grows to 128.
    if (2 * entries.size() > slots.size())
        Rehash(2 * slots.size());
}

void SettingsTable::AddLoaded(std::string_view key, SettingValue value) {
    if (slots.empty())
        Rehash(kMinSlots);
    const std::size_t hash = HashKey(key);
    const std::size_t slot = SlotOf(key, hash);
    assert(slots[slot] == kEmpty && "the file's primary key keeps keys unique");
    Insert(key, hash, slot, std::move(value), State::Clean);
}

const SettingValue* SettingsTable::Find(std::string_view key) const {
    if (slots.empty())
        return nullptr;
    const std::uint32_t slot = slots[SlotOf(key, HashKey(key))];
    if (slot == kEmpty || entries[slot - 1].state == State::Deleted)
        return nullptr;
    // The pointer leads into entries, so it is good only until the table is next changed: an
    // insertion may reallocate the vector.
    return &entries[slot - 1].value;
}

void SettingsTable::Set(std::string_view key, SettingValue value) {
    if (slots.empty())
        Rehash(kMinSlots);
    const std::size_t hash = HashKey(key);
    const std::size_t slot = SlotOf(key, hash);
    if (slots[slot] == kEmpty) {
        Insert(key, hash, slot, std::move(value), State::Dirty);
        return;
    }
    const std::uint32_t index = slots[slot] - 1;
    Entry& entry = entries[index];
    switch (entry.state) {
    case State::Clean:
        // The file already holds this value: nothing to write.
        if (SameSettingValue(entry.value, value))
            return;
        pending.push_back(index);
        break;
    // The deletion already put this entry in pending; it is revived in place, and listing it again
    // would break the rule of one index per entry.
    case State::Deleted:
        --deletedCount;
        break;
    case State::Dirty:
        break;
    }
    entry.value = std::move(value);
    entry.state = State::Dirty;
}

void SettingsTable::Delete(std::string_view key) {
    if (slots.empty())
        return;
    const std::uint32_t slot = slots[SlotOf(key, HashKey(key))];
    if (slot == kEmpty)
        return;
    Entry& entry = entries[slot - 1];
    if (entry.state == State::Deleted)
        return;
    // A dirty entry is already listed and only changes from a write to a deletion.
    if (entry.state == State::Clean)
        pending.push_back(slot - 1);
    // The slot stays occupied: emptying it would cut the probe chain and hide keys that were
    // placed beyond it.
    entry.state = State::Deleted;
    entry.value = SettingValue();
    ++deletedCount;
}

void SettingsTable::DeleteAll() {
    // No entries means an empty file (the table mirrors it), so there is nothing to delete.
    if (entries.empty())
        return;
    entries.clear();
    pending.clear();
    keyBlocks.clear();
    sharedBlock = nullptr;
    sharedUsed = 0;
    deletedCount = 0;
    Rehash(kMinSlots);
    deleteAllPending = true;
}

void SettingsTable::MarkCommitted() {
    for (std::uint32_t index : pending)
        if (entries[index].state == State::Dirty)
            entries[index].state = State::Clean;
    // These indices have to go before the erase below, which shifts the entries they refer to.
    pending.clear();
    deleteAllPending = false;
    if (deletedCount == 0)
        return;
    // Deleted entries leave here; indices shift, so the slots are rebuilt.
    std::erase_if(entries, [](const Entry& e) { return e.state == State::Deleted; });
    deletedCount = 0;
    Rehash(slots.size());
}

} // namespace Engine
