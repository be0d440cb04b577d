#include "../engine/core/probe.h"
#include "utilities/child_component_list.h"
#include "utilities/collection_utilities.h"
#include "utilities/generic_vector3.h"
#include "utilities/sdictionary_string_scene_object.h"
#include "utilities/stuple.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/data/scene_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Engine;
using namespace Orvale::Utilities;
using namespace Orvale::Utilities::Collections;

namespace {

// A component holding a dictionary, as a screen would hold its named objects.
class Directory : public Component {
public:
    SDictionaryStringSceneObject entries;
};

// Every object of these tests carries one, so a list can be made over every child.
class Tag : public Component {};

} // namespace

ORVALE_REGISTER_TYPE(Directory, "Tests.Utilities.Directory") {
    type.Field("entries", &Directory::entries);
}
ORVALE_REGISTER_TYPE(Tag, "Tests.Utilities.Tag") {}

namespace {

class CollectionsTest : public Engine::Testing::RuntimeTest {
public:
    CollectionsTest() { runtime->CreateScene("Collections"); }
    static SceneObject* Child(SceneObject* parent, const std::string& name) {
        SceneObject* o = SceneObject::Create(name);
        o->AddComponent<Tag>();
        if (parent)
            o->transform.SetParent(&parent->transform, false);
        return o;
    }
};

std::vector<std::string> Names(ChildComponentList<Tag>& list) {
    std::vector<std::string> out;
    for (const auto& h : list)
        out.push_back(h->sceneObject().name);
    return out;
}

// --- SDictionary --------------------------------------------------------------------------------

TEST_F(CollectionsTest, ADictionaryIsWrittenAsTwoListsAndReadBack) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    SDictionaryStringSceneObject dict;
    dict.Add("a", a);
    dict.Add("b", b);
    dict.OnBeforeSceneDataWrite();
    ASSERT_TRUE(dict.serializedKeys && dict.serializedValues);
    EXPECT_EQ(*dict.serializedKeys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dict.serializedValues->at(1).Get(), b);

    SDictionaryStringSceneObject read;
    read.serializedKeys = dict.serializedKeys;
    read.serializedValues = dict.serializedValues;
    read.OnAfterSceneDataRead();
    EXPECT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Get("a").Get(), a);
    EXPECT_FALSE(read.serializedKeys.has_value()) << "both lists are absent after reading";
    EXPECT_FALSE(read.serializedValues.has_value());

    // Two keys and one value read back as an empty dictionary.
    read.serializedKeys = std::vector<std::string>{"a", "b"};
    read.serializedValues = std::vector<Ref<SceneObject>>{a};
    read.OnAfterSceneDataRead();
    EXPECT_EQ(read.Count(), 0);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "2 keys but 1 values"), 1);
}

TEST_F(CollectionsTest, DictionaryOperationsRefuseWhatWouldThrow) {
    SDictionaryStringSceneObject dict;
    SceneObject* a = SceneObject::Create("A");
    dict.Add("a", a);
    dict.Add("a", nullptr);
    EXPECT_EQ(dict.Get("a").Get(), a) << "a second Add of a key changes nothing";
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "same key"), 1);
    EXPECT_FALSE(dict.Get("missing"));
    Ref<SceneObject> found;
    EXPECT_FALSE(dict.TryGetValue("missing", found));
    EXPECT_TRUE(dict.TryGetValue("a", found));
    std::vector<std::pair<std::string, Ref<SceneObject>>> array(1);
    dict.CopyTo(array, 1);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "do not fit"), 1);
    dict.CopyTo(array, 0);
    EXPECT_EQ(array[0].first, "a");
    EXPECT_FALSE(dict.Remove({"a", Ref<SceneObject>()})) << "a pair is removed only with its value";
    EXPECT_TRUE(dict.Remove("a"));
    EXPECT_EQ(dict.Count(), 0);
}

TEST_F(CollectionsTest, AClonedDictionaryKeepsItsEntries) {
    SceneObject* target = SceneObject::Create("Target");
    SceneObject* holder = SceneObject::Create("Holder");
    auto* directory = holder->AddComponent<Directory>();
    directory->entries.Set("target", target);
    directory->entries.Set("self", holder);

    SceneObject* clone = Instantiate(*holder);
    auto* copied = clone->GetComponent<Directory>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->entries.Count(), 2);
    EXPECT_EQ(copied->entries.Get("target").Get(), target);
    EXPECT_EQ(copied->entries.Get("self").Get(), clone) << "a reference inside the clone points into it";
    // A clone of the clone still has them: every copy reads what was just written.
    EXPECT_EQ(Instantiate(*clone)->GetComponent<Directory>()->entries.Count(), 2);
}

TEST_F(CollectionsTest, SceneDataFillsADictionaryThroughItsLists) {
    const auto root = std::filesystem::temp_directory_path() / ("orvale-utilities-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    const auto file = root / "Directory.json";
    std::ofstream(file) << R"({"objects": [
        {"name": "Holder", "components": [{"type": "Tests.Utilities.Directory", "fields": {"entries": {
          "serializedKeys": ["first", "second"], "serializedValues": ["First", "Second"]}}}]},
        {"name": "First"}, {"name": "Second"}]})";
    std::string error;
    auto scene = Data::LoadSceneFile(file, error);
    std::filesystem::remove_all(root);
    ASSERT_TRUE(scene) << error;
    auto* directory = scene->roots()[0]->GetComponent<Directory>();
    EXPECT_EQ(directory->entries.Count(), 2);
    EXPECT_EQ(directory->entries.Get("second").Get(), scene->roots()[2].get());
    EXPECT_FALSE(directory->entries.serializedKeys.has_value());
}

// --- STuple and the vectors ----------------------------------------------------------------------

TEST_F(CollectionsTest, TuplesAndVectorsReadAndWriteTheirFields) {
    STupleIntInt pair(3, 4);
    pair.SetItem2(9);
    EXPECT_EQ(pair.Item1(), 3);
    EXPECT_EQ(pair.item2, 9);
    EXPECT_EQ(IntVector3(), IntVector3(0, 0, 0));
    EXPECT_FALSE(BoolVector3().Z());
    StringVector3 words("a", "b", "c");
    words.SetY("bee");
    EXPECT_EQ(words.y, "bee");
    EXPECT_TRUE(StringVector3().X().empty());
}

// --- ChildComponentList ----------------------------------------------------------------------------

TEST_F(CollectionsTest, ChildListsSortNaturallyAndLeaveOutTheRoot) {
    SceneObject* root = Child(nullptr, "Root");
    Child(root, "Item10");
    SceneObject* item2 = Child(root, "Item2");
    Child(root, "Item1");
    Child(item2, "Grandchild");
    Child(root, "Hidden")->SetActive(false);

    ChildComponentList<Tag> sorted(root, false, false);
    EXPECT_EQ(Names(sorted), (std::vector<std::string>{"Grandchild", "Hidden", "Item1", "Item2", "Item10"}));
    ChildComponentList<Tag> immediate(root, true, false);
    EXPECT_EQ(Names(immediate), (std::vector<std::string>{"Hidden", "Item1", "Item2", "Item10"}));
    ChildComponentList<Tag> searchOrder(root, true, true);
    EXPECT_EQ(Names(searchOrder), (std::vector<std::string>{"Item10", "Item2", "Item1", "Hidden"}));
    EXPECT_EQ(searchOrder.IndexOf(item2->GetComponent<Tag>()), 1);
    EXPECT_EQ(searchOrder["Item2"], item2->GetComponent<Tag>());
    EXPECT_EQ(searchOrder[9], nullptr);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "index 9 is outside"), 1);

    // A setting written with its own value keeps the cache; a new value refreshes.
    searchOrder.SetSortingDisabled(false);
    EXPECT_EQ(Names(searchOrder).front(), "Hidden");
}

TEST_F(CollectionsTest, ContainsMatchesByNameAndRemoveDestroys) {
    SceneObject* root = Child(nullptr, "Root");
    SceneObject* a = Child(root, "A");
    Child(root, "B");
    SceneObject* stranger = Child(nullptr, "A");
    ChildComponentList<Tag> list(root, true, false);
    EXPECT_TRUE(list.Contains(stranger->GetComponent<Tag>())) << "a match by name, not by identity";
    EXPECT_FALSE(list.Contains(nullptr));

    EXPECT_TRUE(list.Remove(a->GetComponent<Tag>()));
    EXPECT_EQ(a->parent(), nullptr) << "detached at once";
    Ref<SceneObject> gone(a);
    Step();
    EXPECT_FALSE(gone) << "and destroyed at the end of the frame";
    EXPECT_EQ(list.Count(), 1);

    list.Add(stranger->GetComponent<Tag>());
    EXPECT_EQ(stranger->parent(), root);
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    Step();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(CollectionsTest, TheNameIndexFollowsAListThatWasEmpty) {
    SceneObject* root = Child(nullptr, "Root");
    ChildComponentList<Tag> list(root, true, false);
    EXPECT_EQ(list.ComponentsByName().size(), 0u);
    SceneObject* late = Child(root, "Late");
    EXPECT_EQ(list.Count(), 1) << "an empty result is searched again";
    EXPECT_TRUE(list.Contains(late->GetComponent<Tag>())) << "the index was rebuilt with the list";
    EXPECT_EQ(list["Late"], late->GetComponent<Tag>());
}

// --- CollectionUtilities ---------------------------------------------------------------------------

using Lists = std::vector<std::vector<int>>;

TEST_F(CollectionsTest, VariationsInTheOrderOfTheItems) {
    struct Case {
        const char* name;
        bool withoutDuplicates;
        std::vector<int> items;
        int length;
        Lists expected;
    };
    const Case cases[] = {
        {"distinct pairs", true, {1, 2, 3}, 2, {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}}},
        {"every copy of a chosen value leaves", true, {1, 1, 2}, 2, {{1, 2}, {1, 2}, {2, 1}, {2, 1}}},
        {"short when the items run out", true, {1, 2}, 3, {{1, 2}, {2, 1}}},
        {"negative length: permutations", true, {1, 2, 3}, -1, {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}}},
        {"only the first copy leaves", false, {1, 1, 2}, 2, {{1, 1}, {1, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 1}}},
        {"length 0", false, {1, 2}, 0, {{}}},
        {"no items", false, {}, 2, {{}}},
        {"no items, without duplicates", true, {}, 2, {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = c.withoutDuplicates ? CollectionUtilities::GetVariationsWithoutDuplicates(c.items, c.length)
                                          : CollectionUtilities::GetVariations(c.items, c.length);
        EXPECT_EQ(result.ToVector(), c.expected);
    }
}

Sequence<int> Counted(int n, int& made) {
    for (int i = 0; i < n; ++i) {
        ++made;
        co_yield i;
    }
}

TEST_F(CollectionsTest, PrependAndRemoveAreLazy) {
    int made = 0;
    auto sequence = CollectionUtilities::Remove(CollectionUtilities::Prepend(Counted(1000, made), 7), 2);
    EXPECT_EQ(made, 0) << "nothing is computed before the walk";
    std::vector<int> firstFive;
    for (int v : sequence) {
        firstFive.push_back(v);
        if (firstFive.size() == 5)
            break;
    }
    EXPECT_EQ(firstFive, (std::vector<int>{7, 0, 1, 3, 4})) << "only the first 2 is left out";
    EXPECT_EQ(made, 5) << "the walk computed only what it took";
    EXPECT_EQ(CollectionUtilities::Remove(Counted(4, made), 9).ToVector(), (std::vector<int>{0, 1, 2, 3}));

    // The variations are lazy too: the first of 10! permutations comes at once.
    std::vector<int> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto permutations = CollectionUtilities::GetVariationsWithoutDuplicates(ten, -1);
    EXPECT_EQ(*permutations.begin(), ten);
}

} // namespace
