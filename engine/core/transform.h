#pragma once
// The placement of a scene object: local position, rotation and scale relative to its parent,
// and the hierarchy links (parent, children in sibling order).

#include "engine/math/quaternion.h"
#include "engine/math/vec.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

class Transform {
public:
    Vec3 localPosition;
    Quaternion localRotation;
    Vec3 localScale{1, 1, 1};

    explicit Transform(SceneObject& owner) : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return *m_owner; }
    /// The parent's transform, or null for a root.
    Transform* parent() const;
    int childCount() const;
    /// The child at `index` in sibling order, or null when out of range.
    Transform* GetChild(int index) const;
    /// The descendant at a slash-separated path of names ("Map/Robot"), or null.
    Transform* Find(std::string_view path) const;
    /// True when this is `other` or lies under it.
    bool IsChildOf(const Transform& other) const;

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    /// World rotation as Euler angles in degrees, each read back in 0..360.
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = Quaternion::Euler(degrees); }
    /// The product of the scales up the hierarchy (exact without rotation of non-uniform parents).
    Vec3 lossyScale() const;

    /// Maps a point from this transform's local space to world space, and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    /// Moves the object under `parent` (null: to the root of its scene). With
    /// `worldPositionStays`, the local values change so that the world placement does not.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

private:
    /// The list that owns this object: its parent's children or its scene's roots (null for a template root).
    std::vector<std::unique_ptr<SceneObject>>* OwningList() const;

    SceneObject* m_owner;
};

} // namespace Engine
