/*
 * Checks which collider a point hits, from single shapes up to whole-scene queries. Most tests
 * place an object, give it a collider sized by hand, and compare Contains, which asks one
 * collider, with the Colliders queries, which search whatever is live and put the topmost hit
 * first. Screen points go through a replaceable mapping before the same search. The last test
 * builds its colliders from JSON instead and queries the opened scene. Live objects are shared
 * state for the queries, so tests that reuse the same points have to remove or switch off earlier
 * colliders first.
 */
#include "engine/core/scene.h"
#include "engine/data/scene_data.h"
#include "engine/input/collider_box.h"
#include "engine/input/collider_circle.h"
#include "engine/input/collider_polygon.h"
#include "engine/input/colliders.h"
#include "engine/input/screen_to_world.h"

#include "tests/engine/core/probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace Engine;

namespace {

enum class Shape { Box, Circle, Polygon };

// Trailing members may be left out of the braces: {{200, 100}} is unturned at scale 1, while a
// case that sets a scale must spell out the rotation before it, as in {{0, 0}, 0, {2, 1}}.
struct Placement {
    Vec2 position;
    float rotationZ = 0;
    Vec2 scale{1, 1};
};

// An L: a 40 × 40 square with its upper right 30 × 30 cut away (concave).
const std::vector<Vec2> kEll = {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}};

class ColliderTest : public Testing::RuntimeTest {
public:
    // Sets local values on an object without a parent, so they are world values until a test calls
    // SetParent.
    SceneObject* Place(const char* name, Placement p) {
        SceneObject* o = SceneObject::Create(name);
        o->transform.localPosition = Vec3(p.position);
        o->transform.SetLocalEulerAngles({0, 0, p.rotationZ});
        // z keeps scale 1, so the "scaled to nothing" case flattens x alone.
        o->transform.localScale = {p.scale.x, p.scale.y, 1};
        return o;
    }
    ColliderBox* Box(const char* name, Placement p, Vec2 size) {
        auto* b = Place(name, p)->AddComponent<ColliderBox>();
        b->size = size;
        return b;
    }
};

// Each row is checked twice, by the collider itself and by the scene query, so the two must agree
// on edges as well as on interiors.
TEST_F(ColliderTest, PointsInsideAndOutsideShapesThatFollowTheirTransform) {
    struct Case {
        const char* what;
        Shape shape;
        Placement placement;
        // Given in the object's own axes: on an object turned 90°, an offset of (20, 0) moves the
        // shape 20 up.
        Vec2 offset;
        Vec2 point;
        bool inside;
    };
    // Half sizes are 50 and 25, so at (200, 100) the unturned box covers x 150 to 250 and y 75 to
    // 125. An edge counts as inside: 250 hits and 251 misses.
    const Vec2 box{100, 50};
    // The less obvious rows are easiest to check by undoing the placement. Turned back by 45°,
    // (49, 24) has x = 73 × 0.707 = 51.6, past the half width of 50, while (35, 35) becomes (49.5,
    // 0). For the circle of radius 10, (7, 7) is 9.90 from the centre and (7.1, 7.1) is 10.04. For
    // the L at (100, 100) turned 90°, (95, 130) goes back to (30, 5) in the foot, and (70, 130) to
    // (30, 30) in the cut-away corner.
    const Case cases[] = {
        {"box: its centre", Shape::Box, {{200, 100}}, {}, {200, 100}, true},
        {"box: just inside its right edge", Shape::Box, {{200, 100}}, {}, {249, 100}, true},
        {"box: on its right edge", Shape::Box, {{200, 100}}, {}, {250, 100}, true},
        {"box: just outside its right edge", Shape::Box, {{200, 100}}, {}, {251, 100}, false},
        {"box: above its top edge", Shape::Box, {{200, 100}}, {}, {200, 126}, false},
        {"box turned 90°: its width now runs up", Shape::Box, {{200, 100}, 90}, {}, {200, 149}, true},
        {"box turned 90°: no longer wide", Shape::Box, {{200, 100}, 90}, {}, {249, 100}, false},
        {"box turned 45°: a corner point of the unturned box", Shape::Box, {{0, 0}, 45}, {}, {49, 24}, false},
        {"box turned 45°: along its turned axis", Shape::Box, {{0, 0}, 45}, {}, {35, 35}, true},
        {"box scaled 2 on x", Shape::Box, {{200, 100}, 0, {2, 1}}, {}, {299, 100}, true},
        {"box scaled 2 on x, turned 90°: long way up",
         Shape::Box,
         {{200, 100}, 90, {2, 1}},
         {},
         {200, 199},
         true},
        {"box scaled 2 on x, turned 90°: past the end",
         Shape::Box,
         {{200, 100}, 90, {2, 1}},
         {},
         {200, 201},
         false},
        {"box scaled 2 on x, turned 90°: narrow across",
         Shape::Box,
         {{200, 100}, 90, {2, 1}},
         {},
         {230, 100},
         false},
        {"box mirrored by a negative scale", Shape::Box, {{0, 0}, 0, {-1, 1}}, {}, {-49, 0}, true},
        {"box with an offset turned with it", Shape::Box, {{200, 100}, 90}, {20, 0}, {200, 165}, true},
        {"box with an offset: past the moved end", Shape::Box, {{200, 100}, 90}, {20, 0}, {200, 175}, false},
        {"box scaled to nothing", Shape::Box, {{0, 0}, 0, {0, 1}}, {}, {0, 0}, false},
        {"circle: inside", Shape::Circle, {}, {}, {7, 7}, true},
        {"circle: just outside, inside its square", Shape::Circle, {}, {}, {7.1f, 7.1f}, false},
        {"circle scaled 3", Shape::Circle, {{0, 0}, 0, {3, 3}}, {}, {29, 0}, true},
        {"circle scaled 3: outside", Shape::Circle, {{0, 0}, 0, {3, 3}}, {}, {31, 0}, false},
        {"circle scaled 2 on x is an ellipse: wide", Shape::Circle, {{0, 0}, 0, {2, 1}}, {}, {19, 0}, true},
        {"circle scaled 2 on x is an ellipse: not tall",
         Shape::Circle,
         {{0, 0}, 0, {2, 1}},
         {},
         {0, 19},
         false},
        {"circle offset, turned 180°: the offset points left",
         Shape::Circle,
         {{0, 0}, 180},
         {5, 0},
         {-14, 0},
         true},
        {"circle offset, turned 180°: nothing on the right",
         Shape::Circle,
         {{0, 0}, 180},
         {5, 0},
         {14, 0},
         false},
        {"polygon: in the foot of the L", Shape::Polygon, {}, {}, {30, 5}, true},
        {"polygon: in its stem", Shape::Polygon, {}, {}, {5, 30}, true},
        {"polygon: in the cut-away corner", Shape::Polygon, {}, {}, {30, 30}, false},
        {"polygon: left of it", Shape::Polygon, {}, {}, {-1, 5}, false},
        {"polygon: on a corner", Shape::Polygon, {}, {}, {40, 0}, true},
        {"polygon: on the inner edge", Shape::Polygon, {}, {}, {25, 10}, true},
        {"polygon: level with a corner, outside", Shape::Polygon, {}, {}, {45, 10}, false},
        {"polygon turned 90°: the foot points up", Shape::Polygon, {{100, 100}, 90}, {}, {95, 130}, true},
        {"polygon turned 90°: the cut-away corner", Shape::Polygon, {{100, 100}, 90}, {}, {70, 130}, false},
        {"polygon scaled by half", Shape::Polygon, {{0, 0}, 0, {0.5f, 0.5f}}, {}, {15, 2.5f}, true},
        {"polygon scaled by half: past its foot",
         Shape::Polygon,
         {{0, 0}, 0, {0.5f, 0.5f}},
         {},
         {25, 2.5f},
         false},
        {"polygon with an offset", Shape::Polygon, {}, {100, 0}, {130, 5}, true},
        {"polygon with an offset: where it was", Shape::Polygon, {}, {100, 0}, {30, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* o = Place(c.what, c.placement);
        Collider* collider = nullptr;
        // Each Shape value assigns collider, which the lines after the switch dereference. The
        // casts are sound because each one names the type added on the line before.
        switch (c.shape) {
        case Shape::Box:
            collider = o->AddComponent<ColliderBox>();
            static_cast<ColliderBox*>(collider)->size = box;
            break;
        case Shape::Circle:
            collider = o->AddComponent<ColliderCircle>();
            static_cast<ColliderCircle*>(collider)->radius = 10;
            break;
        case Shape::Polygon:
            collider = o->AddComponent<ColliderPolygon>();
            static_cast<ColliderPolygon*>(collider)->points = kEll;
            break;
        }
        collider->offset = c.offset;
        EXPECT_EQ(collider->Contains(c.point), c.inside);
        // This case's collider is the only one alive, so a miss has to give null and not some
        // other object.
        EXPECT_EQ(Colliders::OverlapPoint(c.point), c.inside ? collider : nullptr);
        // Many rows test the same points, so the object must be gone before the next one is
        // placed; otherwise a leftover collider could answer the next OverlapPoint.
        Destroy(o);
        Step();
    }
}

TEST_F(ColliderTest, AShapeFollowsItsParentsTransformToo) {
    SceneObject* parent = Place("parent", {{100, 0}, 90, {2, 2}});
    SceneObject* child = Place("child", {{10, 0}});
    // With false the child keeps its local (10, 0), which the parent turns and doubles into world
    // (100, 20). Keeping the world position instead would leave it at (10, 0), and the points
    // below would miss.
    child->transform.SetParent(&parent->transform, false);
    auto* box = child->AddComponent<ColliderBox>();
    box->size = {10, 10};
    // The child sits 20 above the parent (10 along the parent's turned, doubled x) and is 20 wide.
    EXPECT_TRUE(box->Contains({100, 29}));
    // The size of 10 doubles to 20, so the box covers y 10 to 30 and x 90 to 110. Each pair of
    // points straddles one of those limits by 1.
    EXPECT_FALSE(box->Contains({100, 31}));
    EXPECT_TRUE(box->Contains({109, 20}));
    EXPECT_FALSE(box->Contains({111, 20}));
}

// Each shape here could pass a careless test, so each needs a rule of its own.
TEST_F(ColliderTest, DegenerateShapesContainNothing) {
    auto* poly = Place("line", {})->AddComponent<ColliderPolygon>();
    // Two points enclose no area. (5, 0) lies right on the segment, and edges of a real polygon do
    // count as inside, yet this must still miss.
    poly->points = {{0, 0}, {10, 0}};
    EXPECT_FALSE(poly->Contains({5, 0}));
    auto* circle = Place("negative", {})->AddComponent<ColliderCircle>();
    // Comparing squares alone would accept the centre, since 0 is less than 25; the sign of the
    // radius has to matter.
    circle->radius = -5;
    EXPECT_FALSE(circle->Contains({0, 0}));
    auto* box = Box("box", {}, {10, 10});
    // Comparisons with NaN are false, so code that rejects a point when x > 5 would let this one
    // in. The point has to be shown to be within range, not merely not outside it.
    EXPECT_FALSE(box->Contains({std::nanf(""), 0}));
}

// a covers x -50 to 50 and b covers -30 to 70, so (10, 0) is in both and (-45, 0) in a alone.
TEST_F(ColliderTest, TheTopmostColliderIsTheOneLastInHierarchyOrder) {
    ColliderBox* a = Box("a", {{0, 0}}, {100, 100});
    ColliderBox* b = Box("b", {{20, 0}}, {100, 100});
    EXPECT_EQ(Colliders::OverlapPoint({10, 0}), b) << "the later sibling lies on top";
    EXPECT_EQ(Colliders::OverlapPoint({-45, 0}), a) << "only a reaches there";
    // The list runs from the top down, so its first entry is what OverlapPoint returns.
    EXPECT_EQ(Colliders::OverlapPointAll({10, 0}), (std::vector<Collider*>{b, a}));

    b->transform().SetAsFirstSibling();
    EXPECT_EQ(Colliders::OverlapPoint({10, 0}), a) << "moving b first puts a on top";

    SceneObject* child = Place("child of b", {});
    // The child keeps its local origin and so lands on b's centre, (20, 0), a point that a, b and
    // the circle share.
    child->transform.SetParent(&b->transform(), false);
    auto* inner = child->AddComponent<ColliderCircle>();
    inner->radius = 5;
    // Order now: b, b's child, a. The child lies above its parent but below a later sibling.
    EXPECT_EQ(Colliders::OverlapPointAll({20, 0}), (std::vector<Collider*>{a, inner, b}));

    // x and y stay as they were, so (10, 0) is still in both boxes; the child's circle starts at x
    // 15 and does not take part.
    a->transform().localPosition = {0, 0, -50}; // nearer the viewer, if z counted; it does not
    b->transform().localPosition = {20, 0, 50};
    EXPECT_EQ(Colliders::OverlapPoint({10, 0}), a);

    // Both colliders on a now hold the point, and hierarchy order cannot separate them, so the
    // order of adding decides.
    auto* second = a->sceneObject().AddComponent<ColliderCircle>();
    second->radius = 100;
    EXPECT_EQ(Colliders::OverlapPoint({10, 0}), second) << "on one object, the later component";
}

// The boxes coincide, so whichever is left running must be the answer.
TEST_F(ColliderTest, CollidersThatAreNotRunningAreNotFound) {
    ColliderBox* under = Box("under", {}, {100, 100});
    ColliderBox* over = Box("over", {}, {100, 100});
    over->SetEnabled(false);
    EXPECT_FALSE(over->Contains({0, 0}));
    EXPECT_EQ(Colliders::OverlapPoint({0, 0}), under);
    // The component is enabled again first, so the inactive object alone explains the next miss.
    over->SetEnabled(true);
    over->sceneObject().SetActive(false);
    EXPECT_EQ(Colliders::OverlapPoint({0, 0}), under);
    under->sceneObject().SetActive(false);
    EXPECT_EQ(Colliders::OverlapPoint({0, 0}), nullptr);
    // With no hit the list is empty, where the single query gives null.
    EXPECT_TRUE(Colliders::OverlapPointAll({0, 0}).empty());
}

TEST_F(ColliderTest, ScreenPointsReachTheWorldThroughTheCurrentMapping) {
    ColliderBox* box = Box("box", {{1000, 1000}}, {10, 10});
    EXPECT_TRUE(ScreenToWorld::IsIdentity());
    EXPECT_EQ(Colliders::OverlapScreenPoint({1000, 1000}), box) << "pixels are world units by default";
    {
        // The mapping lasts as long as this connection. Screen (100, 100) becomes world (1000,
        // 1000), the box's centre, while (1000, 1000) becomes (10000, 10000) and misses.
        ScopedConnection camera = ScreenToWorld::Set([](Vec2 s) { return s * 10.0f; });
        EXPECT_FALSE(ScreenToWorld::IsIdentity());
        EXPECT_EQ(Colliders::OverlapScreenPoint({100, 100}), box);
        EXPECT_EQ(Colliders::OverlapScreenPoint({1000, 1000}), nullptr);
        ScopedConnection newer = ScreenToWorld::Set([](Vec2 s) { return s + Vec2{500, 500}; });
        // The newer mapping has already replaced this one, so letting go of the old connection
        // must not clear it.
        camera.Disconnect();
        EXPECT_EQ(ScreenToWorld::Convert({1, 2}), (Vec2{501, 502})) << "an old owner leaves a newer mapping";
    }
    // Leaving the block destroyed the newer connection, which brought the identity mapping back.
    EXPECT_TRUE(ScreenToWorld::IsIdentity());
}

TEST_F(ColliderTest, SceneDataBuildsColliders) {
    // The process id keeps test runs going on at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("orvale-collider-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the stream, so the text is on disk before the loader opens the
        // file.
        std::ofstream f(dir / "Colliders.json");
        f << R"({"name": "Colliders", "objects": [
          {"name": "Piece", "transform": {"position": [300, 200, 0], "rotation": [0, 0, 90]},
           "components": [
             {"type": "Engine.ColliderBox", "fields": {"size": [40, 20], "offset": [5, 0]}},
             {"type": "Engine.ColliderCircle", "enabled": false, "fields": {"radius": 7}},
             {"type": "Engine.ColliderPolygon", "fields": {"points": [[0, 0], [10, 0], [0, 10]]}}]}]})";
    }
    std::string error;
    {
        // A field of the wrong kind is refused with its place named.
        std::ofstream f(dir / "Bad.json");
        f << R"({"name": "Bad", "objects": [{"name": "P", "components": [
            {"type": "Engine.ColliderCircle", "fields": {"radius": "big"}}]}]})";
    }
    auto scene = Data::LoadSceneFile(dir / "Colliders.json", error);
    // A failed load has to stop the test here, because the scene is moved into the runtime below.
    ASSERT_TRUE(scene) << error;
    EXPECT_FALSE(Data::LoadSceneFile(dir / "Bad.json", error));
    EXPECT_NE(error.find("radius"), std::string::npos) << error;
    // The files can go before the scene opens, since loading has already read what it needs.
    std::filesystem::remove_all(dir);

    runtime->OpenScene(std::move(scene), SceneLoadMode::Single);
    SceneObject* piece = runtime->FindObject("Piece");
    ASSERT_TRUE(piece);
    auto* box = piece->GetComponent<ColliderBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size, (Vec2{40, 20}));
    EXPECT_EQ(box->offset, (Vec2{5, 0}));
    // The circle was written with enabled false, yet GetComponent finds it and its radius was
    // read.
    EXPECT_FLOAT_EQ(piece->GetComponent<ColliderCircle>()->radius, 7);
    EXPECT_EQ(piece->GetComponent<ColliderPolygon>()->points.size(), 3u);
    // The piece at (300, 200) is turned 90°, so the offset puts the box's centre at (300, 205) and
    // its length covers y 185 to 225. Without the offset it would stop at 220 and miss. The
    // polygon comes later on the object but reaches only y 210, so it cannot take the hit.
    EXPECT_EQ(Colliders::OverlapPoint({300, 224}), box) << "the offset turned up with the piece";
}

} // namespace
