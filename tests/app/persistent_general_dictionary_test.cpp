/*
 * Exercises a key-value store that keeps a separate table per value type, so one key can hold an
 * int, a float and a string at once. The tests save through the overloads of Save and read back
 * with a default that differs from the stored value where the two must be told apart.
 */
#include "app/persistent_general_dictionary.h"

#include "app_fixture.h"

using namespace Engine;

namespace {

class PersistentGeneralDictionaryTest : public AppTest {};

TEST_F(PersistentGeneralDictionaryTest, TablesAreIndependentAndDefaultsApply) {
    auto* d = PersistentGeneralDictionary::Instance();
    EXPECT_TRUE(d->LoadBool("x", true));
    d->Save("x", 1);
    d->Save("x", 7);
    EXPECT_EQ(d->LoadInt("x", 0), 7);
    // 2.5 is a double, and it has to land in the float table: the int read below gets its default
    // of 0, not a truncated 2.
    d->Save("a", 2.5);
    EXPECT_EQ(d->LoadInt("a", 0), 0);
    EXPECT_FLOAT_EQ(d->LoadFloat("a", 0), 2.5f);
    d->Save("x", "text");
    d->CleanInt("x");
    EXPECT_EQ(d->LoadInt("x", -1), -1);
    EXPECT_EQ(d->LoadString("x", ""), "text");
    // A string literal converts to bool in C++, so this also shows that saving "text" did not end
    // up as true in the bool table.
    EXPECT_FALSE(d->LoadBool("x", false));
    d->Save("", true);
    EXPECT_TRUE(d->LoadBool("", false));
    d->CleanAll();
    EXPECT_EQ(d->LoadString("x", "none"), "none");
    EXPECT_TRUE(d->LoadBool("", true));
}

TEST_F(PersistentGeneralDictionaryTest, AnAbsentStringIsStoredAsAbsent) {
    auto* d = PersistentGeneralDictionary::Instance();
    d->Save("s", std::nullopt);
    EXPECT_EQ(d->LoadString("s", "default"), std::nullopt) << "stored absent, not \"\" and not the default";
    // The cast gives a typed null pointer, which must read back just as nullopt does.
    d->Save("t", static_cast<const char*>(nullptr));
    EXPECT_EQ(d->LoadString("t", "default"), std::nullopt);
    d->Save("t", "");
    EXPECT_EQ(d->LoadString("t", "default"), "") << "an empty string is a string";
    d->CleanString("s");
    EXPECT_EQ(d->LoadString("s", "default"), "default");
}

TEST_F(PersistentGeneralDictionaryTest, CleanAllEmptiesEveryTable) {
    auto* d = PersistentGeneralDictionary::Instance();
    auto* keepsake = SceneObject::Create("keepsake");
    // One key goes into all five tables, so a table that CleanAll missed would answer with its
    // stored value.
    d->Save("k", true);
    d->Save("k", 3);
    d->Save("k", 1.5f);
    d->Save("k", "text");
    d->Save("k", keepsake);
    d->CleanAll();
    EXPECT_TRUE(d->LoadBool("k", true));
    EXPECT_EQ(d->LoadInt("k", -1), -1);
    EXPECT_FLOAT_EQ(d->LoadFloat("k", -1), -1);
    EXPECT_EQ(d->LoadString("k", "none"), "none");
    EXPECT_TRUE(d->LoadSceneObject("k", Ref<SceneObject>()).IsNull()) << "the default, not the stored handle";
}

TEST_F(PersistentGeneralDictionaryTest, ValuesSurviveASceneChangeAndDestroyedObjectsReadMissing) {
    WriteFile("scenes/Next.json", R"({"name": "Next", "objects": []})");
    auto* d = PersistentGeneralDictionary::Instance();
    auto* keepsake = SceneObject::Create("keepsake");
    d->Save("level", 4);
    d->Save("obj", keepsake);
    // Single mode closes the scene that holds keepsake, while the dictionary and its values must
    // stay.
    runtime->LoadSceneAsync("Next", SceneLoadMode::Single);
    Step(3);
    EXPECT_EQ(PersistentGeneralDictionary::Instance(), d);
    EXPECT_EQ(d->LoadInt("level", 0), 4);
    Ref<SceneObject> stored = d->LoadSceneObject("obj", Ref<SceneObject>());
    EXPECT_FALSE(stored);          // its scene closed
    EXPECT_FALSE(stored.IsNull()); // a missing reference, not the default
}

} // namespace
