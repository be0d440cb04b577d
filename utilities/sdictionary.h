#pragma once
// SDictionary<TK, TV>: a dictionary that scene data can hold, kept there as two parallel lists (the
// keys and the values) by a concrete subclass. Before scene data writes it, the lists are filled from
// the dictionary; after scene data read them, the dictionary is rebuilt from them and the lists are
// set to absent. Clones run both steps in that order (the engine's scene-data hooks), so a clone
// keeps every entry. Every other operation acts on the dictionary itself.

#include "engine/core/log.h"
#include "engine/core/scene_data_hooks.h"

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Orvale::Utilities::Collections {

template <class TK, class TV>
class SDictionary : public Engine::ISceneDataHooks {
public:
    using Map = std::map<TK, TV>;
    using Pair = std::pair<const TK, TV>;

    virtual ~SDictionary() = default;

    // --- the lists kept in scene data, by the subclass -------------------------------------------
    /// The key list as scene data holds it; absent between a read and the next write.
    virtual const std::optional<std::vector<TK>>& SerializedKeys() const = 0;
    virtual void SetSerializedKeys(std::optional<std::vector<TK>> keys) = 0;
    /// The value list, parallel to the keys.
    virtual const std::optional<std::vector<TV>>& SerializedValues() const = 0;
    virtual void SetSerializedValues(std::optional<std::vector<TV>> values) = 0;

    // --- scene-data hooks ------------------------------------------------------------------------
    /// Fills both lists from the dictionary, in its enumeration order (position i is one entry).
    void OnBeforeSceneDataWrite() override {
        std::vector<TK> keys;
        std::vector<TV> values;
        keys.reserve(dictionary.size());
        values.reserve(dictionary.size());
        for (const auto& [k, v] : dictionary) {
            keys.push_back(k);
            values.push_back(v);
        }
        SetSerializedKeys(std::move(keys));
        SetSerializedValues(std::move(values));
    }
    /// Rebuilds the dictionary from both lists (lists of different lengths leave it empty), then
    /// sets the lists to absent.
    void OnAfterSceneDataRead() override {
        dictionary.clear();
        const auto& keys = SerializedKeys();
        const auto& values = SerializedValues();
        if (keys && values) {
            if (keys->size() == values->size()) {
                for (std::size_t i = 0; i < keys->size(); ++i)
                    dictionary.insert_or_assign((*keys)[i], (*values)[i]);
            } else {
                Engine::Log::Error("[SDictionary] " + std::to_string(keys->size()) + " keys but " +
                                   std::to_string(values->size()) + " values in scene data; left empty");
            }
        }
        SetSerializedKeys(std::nullopt);
        SetSerializedValues(std::nullopt);
    }

    // --- the dictionary --------------------------------------------------------------------------
    /// The value of `key`; an error and the value type's default when there is none.
    TV Get(const TK& key) const {
        auto it = dictionary.find(key);
        if (it == dictionary.end()) {
            Engine::Log::Error("[SDictionary] no entry for the key asked for");
            return TV{};
        }
        return it->second;
    }
    /// Sets the value of `key`, adding the entry when it is new.
    void Set(const TK& key, TV value) { dictionary.insert_or_assign(key, std::move(value)); }
    /// Adds an entry; an error, and nothing changes, when the key is there already.
    void Add(const TK& key, TV value) {
        if (!dictionary.try_emplace(key, std::move(value)).second)
            Engine::Log::Error("[SDictionary] an entry with the same key was added already");
    }
    void Add(const Pair& pair) { Add(pair.first, pair.second); }
    /// True and the value in `value` when `key` has an entry.
    bool TryGetValue(const TK& key, TV& value) const {
        auto it = dictionary.find(key);
        if (it == dictionary.end())
            return false;
        value = it->second;
        return true;
    }
    int Count() const { return static_cast<int>(dictionary.size()); }
    bool IsReadOnly() const { return false; }
    void Clear() { dictionary.clear(); }
    /// True when `pair.first` has the value `pair.second`.
    bool Contains(const Pair& pair) const {
        auto it = dictionary.find(pair.first);
        return it != dictionary.end() && it->second == pair.second;
    }
    bool ContainsKey(const TK& key) const { return dictionary.count(key) > 0; }
    /// Copies every entry into `array` from `arrayIndex` on; an error, and nothing copied, when they
    /// do not fit.
    void CopyTo(std::vector<std::pair<TK, TV>>& array, int arrayIndex) const {
        if (arrayIndex < 0 || static_cast<std::size_t>(arrayIndex) + dictionary.size() > array.size()) {
            Engine::Log::Error("[SDictionary] CopyTo: the entries do not fit into the array from that index");
            return;
        }
        std::size_t i = static_cast<std::size_t>(arrayIndex);
        for (const auto& [k, v] : dictionary)
            array[i++] = {k, v};
    }
    /// Removes the entry of `pair.first` when it has the value `pair.second`.
    bool Remove(const Pair& pair) {
        if (!Contains(pair))
            return false;
        dictionary.erase(pair.first);
        return true;
    }
    bool Remove(const TK& key) { return dictionary.erase(key) > 0; }
    std::vector<TK> Keys() const {
        std::vector<TK> out;
        for (const auto& [k, v] : dictionary)
            out.push_back(k);
        return out;
    }
    std::vector<TV> Values() const {
        std::vector<TV> out;
        for (const auto& [k, v] : dictionary)
            out.push_back(v);
        return out;
    }
    typename Map::const_iterator begin() const { return dictionary.begin(); }
    typename Map::const_iterator end() const { return dictionary.end(); }

protected:
    /// The contents; created empty with the object.
    Map dictionary;
};

} // namespace Orvale::Utilities::Collections
