/*
 * Supplies the storage through which SDictionary passes its entries to scene data: the base's
 * hooks fill and empty the two lists through these accessors, while lookups use the base's map.
 */
#pragma once
// SDictionaryStringSceneObject ("Orvale.Utilities.Collections.SDictionaryStringSceneObject"):
// names to scene objects, kept in scene data as `serializedKeys` and `serializedValues`.

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "utilities/sdictionary.h"

#include <string>

namespace Orvale::Utilities::Collections {

class SDictionaryStringSceneObject : public SDictionary<std::string, Engine::Ref<Engine::SceneObject>> {
public:
    const std::optional<std::vector<std::string>>& SerializedKeys() const override { return serializedKeys; }
    void SetSerializedKeys(std::optional<std::vector<std::string>> keys) override {
        serializedKeys = std::move(keys);
    }
    const std::optional<std::vector<Engine::Ref<Engine::SceneObject>>>& SerializedValues() const override {
        return serializedValues;
    }
    void SetSerializedValues(std::optional<std::vector<Engine::Ref<Engine::SceneObject>>> values) override {
        serializedValues = std::move(values);
    }

    // Entry i here belongs to entry i of serializedValues. Changing a list does not change the
    // dictionary until the read hook runs, and the write hook overwrites both.
    std::optional<std::vector<std::string>> serializedKeys;
    std::optional<std::vector<Engine::Ref<Engine::SceneObject>>> serializedValues;
};

} // namespace Orvale::Utilities::Collections
