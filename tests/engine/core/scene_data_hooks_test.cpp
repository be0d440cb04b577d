#include "probe.h"

#include "engine/core/scene_data_hooks.h"

#include <optional>

using namespace Engine;
using namespace Engine::Testing;

namespace {

// A live count kept for scene data as an optional number, like a dictionary kept as lists.
struct Tally : ISceneDataHooks {
    int live = 0;
    std::optional<int> stored;
    std::string tag = "tally";

    void OnBeforeSceneDataWrite() override {
        Journal().push_back(tag + ".write");
        stored = live;
    }
    void OnAfterSceneDataRead() override {
        Journal().push_back(tag + ".read");
        // Without a written form there is nothing to rebuild from: the live count is lost.
        live = stored.value_or(0);
        stored.reset();
    }
};

class TallyKeeper : public Component, public ISceneDataHooks {
public:
    Tally tally;
    Tally spare;

    void OnBeforeSceneDataWrite() override { Journal().push_back("keeper.write"); }
    void OnAfterSceneDataRead() override { Journal().push_back("keeper.read"); }
};

ORVALE_REGISTER_TYPE(Tally, "Tests.Core.Tally") {
    type.Field("stored", &Tally::stored);
}

ORVALE_REGISTER_TYPE(TallyKeeper, "Tests.Core.TallyKeeper") {
    type.Field("tally", &TallyKeeper::tally).Field("spare", &TallyKeeper::spare);
}

class SceneDataHooksTest : public Engine::Testing::RuntimeTest {
public:
    SceneDataHooksTest() { runtime->CreateScene("Hooks"); }
};

TEST_F(SceneDataHooksTest, ACloneWritesTheOriginalBeforeTheCopyReads) {
    SceneObject* original = SceneObject::Create("Original");
    auto* keeper = original->AddComponent<TallyKeeper>();
    keeper->tally.live = 7;
    keeper->spare.tag = "spare";
    keeper->spare.live = 2;

    SceneObject* copy = Instantiate(*original);
    auto* copied = copy->GetComponent<TallyKeeper>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"tally.write", "spare.write", "keeper.write", "tally.read",
                                                   "spare.read", "keeper.read"}));
    EXPECT_EQ(copied->tally.live, 7);
    EXPECT_EQ(copied->spare.live, 2);
    EXPECT_FALSE(copied->tally.stored.has_value());

    // A clone of the clone keeps the count too: every copy reads what was written just before.
    Journal().clear();
    SceneObject* second = Instantiate(*copy);
    EXPECT_EQ(second->GetComponent<TallyKeeper>()->tally.live, 7);
    EXPECT_EQ(Journal().size(), 6u);
}

} // namespace
