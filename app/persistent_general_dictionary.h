#pragma once
// A shared, in-memory store of named values that outlives scene changes (never written to disk):
// five independent tables, one per value kind.

#include "app/lazy_single_istance.h"

#include <optional>
#include <string>
#include <unordered_map>

class PersistentGeneralDictionary : public LazySingleIstance<PersistentGeneralDictionary> {
public:
    std::unordered_map<std::string, bool> boolDictionary;
    std::unordered_map<std::string, int> intDictionary;
    std::unordered_map<std::string, float> floatDictionary;
    /// String values; an absent string may be stored, and reads back as absent, not as the default.
    std::unordered_map<std::string, std::optional<std::string>> stringDictionary;
    std::unordered_map<std::string, Engine::Ref<Engine::SceneObject>> sceneObjectDictionary;

    void Save(const std::string& key, bool value) { boolDictionary[key] = value; }
    void Save(const std::string& key, int value) { intDictionary[key] = value; }
    void Save(const std::string& key, float value) { floatDictionary[key] = value; }
    /// Doubles are kept as floats (a literal such as 2.5 lands in the float table).
    void Save(const std::string& key, double value) { floatDictionary[key] = static_cast<float>(value); }
    void Save(const std::string& key, const std::string& value) { stringDictionary[key] = value; }
    /// Stores an absent string (`std::nullopt`) or a string.
    void Save(const std::string& key, std::optional<std::string> value) {
        stringDictionary[key] = std::move(value);
    }
    /// Text literals go to the string table, not the bool one; a null pointer stores an absent string.
    void Save(const std::string& key, const char* value) {
        stringDictionary[key] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    /// Keeps a handle only: a stored object that is destroyed reads back as a missing reference.
    void Save(const std::string& key, Engine::SceneObject* value) {
        sceneObjectDictionary[key] = Engine::Ref<Engine::SceneObject>(value);
    }

    bool LoadBool(const std::string& key, bool defaultValue) const {
        return Load(boolDictionary, key, defaultValue);
    }
    int LoadInt(const std::string& key, int defaultValue) const {
        return Load(intDictionary, key, defaultValue);
    }
    float LoadFloat(const std::string& key, float defaultValue) const {
        return Load(floatDictionary, key, defaultValue);
    }
    std::optional<std::string> LoadString(const std::string& key,
                                          std::optional<std::string> defaultValue) const {
        return Load(stringDictionary, key, std::move(defaultValue));
    }
    Engine::Ref<Engine::SceneObject> LoadSceneObject(const std::string& key,
                                                     Engine::Ref<Engine::SceneObject> defaultValue) const {
        return Load(sceneObjectDictionary, key, defaultValue);
    }

    void CleanBool(const std::string& key) { boolDictionary.erase(key); }
    void CleanInt(const std::string& key) { intDictionary.erase(key); }
    void CleanFloat(const std::string& key) { floatDictionary.erase(key); }
    void CleanString(const std::string& key) { stringDictionary.erase(key); }
    void CleanSceneObject(const std::string& key) { sceneObjectDictionary.erase(key); }
    void CleanAll();

protected:
    void OnCreation() override;

private:
    template <class Map, class V>
    static V Load(const Map& map, const std::string& key, V defaultValue) {
        auto it = map.find(key);
        return it == map.end() ? defaultValue : it->second;
    }
};
