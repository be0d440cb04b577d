/*
 * Checks how a transform combines with its parents and how children are ordered and found.
 * Placement tests set local values on a parent and child, then read world values back, or change
 * the parent and see which of the two stays fixed. Results are compared with a small tolerance,
 * because rotations leave rounding errors in floats.
 */
#include "probe.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

class TransformTest : public RuntimeTest {};

bool Near(Vec3 a, Vec3 b) {
    return ApproximatelyEqual(a, b, 1e-4f);
}

TEST_F(TransformTest, WorldPlacementThroughParents) {
    auto* parent = SceneObject::Create("p");
    auto* child = SceneObject::Create("c");
    parent->transform.localPosition = {10, 0, 0};
    parent->transform.SetLocalEulerAngles({0, 0, 90});
    parent->transform.localScale = {2, 2, 2};
    child->transform.SetParent(&parent->transform, false);
    child->transform.localPosition = {1, 0, 0};
    // Scale, then rotation, then translation: (1,0,0) doubles to (2,0,0), turns by 90 degrees
    // about z to (0,2,0), and moves by 10 to (10,2,0).
    EXPECT_TRUE(Near(child->transform.position(), {10, 2, 0}));
    EXPECT_TRUE(Near(child->transform.eulerAngles(), {0, 0, 90}));
    // A world position is converted back through the parent: the world origin corresponds to local
    // (0,5,0).
    child->transform.SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(child->transform.position(), {0, 0, 0}));
}

TEST_F(TransformTest, ReparentKeepsOrResetsWorldPlacement) {
    auto* parent = SceneObject::Create("p");
    parent->transform.localPosition = {5, 5, 0};
    parent->transform.SetLocalEulerAngles({0, 0, 30});
    auto* a = SceneObject::Create("a");
    a->transform.localPosition = {1, 2, 0};
    // With true the local values are recomputed so that world position and rotation stay. With
    // false, below, the local values stay and the world placement follows the parent.
    a->transform.SetParent(&parent->transform, true);
    EXPECT_TRUE(Near(a->transform.position(), {1, 2, 0}));
    EXPECT_NEAR(a->transform.eulerAngles().z, 0.0f, 1e-3f);
    auto* b = SceneObject::Create("b");
    b->transform.localPosition = {1, 0, 0};
    b->transform.SetParent(&parent->transform, false);
    EXPECT_TRUE(Near(b->transform.localPosition, {1, 0, 0}));
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    auto* o = SceneObject::Create("o");
    o->transform.SetLocalEulerAngles({0, 0, -90});
    // -90 + 360 = 270.
    EXPECT_NEAR(o->transform.localEulerAngles().z, 270.0f, 1e-3f);
}

TEST_F(TransformTest, SiblingOrderAndFind) {
    auto* root = SceneObject::Create("root");
    for (const char* n : {"a", "b", "c"}) {
        auto* o = SceneObject::Create(n);
        o->transform.SetParent(&root->transform);
    }
    Transform* a = root->transform.Find("a");
    ASSERT_NE(a, nullptr);
    // The order becomes b, c, a; moving a to index 0 then restores a, b, c.
    a->SetAsLastSibling();
    EXPECT_EQ(root->transform.GetChild(0)->sceneObject().name, "b");
    EXPECT_EQ(a->GetSiblingIndex(), 2);
    a->SetSiblingIndex(0);
    EXPECT_EQ(root->transform.GetChild(0), a);
    // An index past the last child gives null.
    EXPECT_EQ(root->transform.GetChild(5), nullptr);
    auto* deep = SceneObject::Create("deep");
    deep->transform.SetParent(a);
    EXPECT_EQ(root->transform.Find("a/deep"), &deep->transform);
    EXPECT_EQ(root->transform.Find("a/nope"), nullptr);
}

} // namespace
