/*
 * Edits a polyline element's point lists as if they were one sequence of points. The operations
 * get the lists through Lists(), which returns null when there is nothing to edit, and otherwise a
 * vector with at least one list. The editing methods change positions first and then call Rebuild,
 * so a caller making several edits can pass false until the last one. New lists take their style
 * from the list before them.
 */
#include "drawing/line/line_wrapper.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

ORVALE_REGISTER_TYPE(LineWrapper, "LineWrapper") {
    type.Field("line", &LineWrapper::line)
        .Operation("RemoveLastPoint", &LineWrapper::RemoveLastPoint)
        .Operation("Clear", &LineWrapper::Clear)
        .Operation("Reset", &LineWrapper::Reset);
}

using Engine::UIPointList;
using Engine::Vec2;

std::vector<UIPointList>* LineWrapper::Lists() const {
    Engine::UIPolyline* element = line.Get();
    if (element && !element->points.empty())
        return &element->points;
    // Scene data always gives the element one styled point list; without it there is nothing to
    // extend, so every operation is skipped rather than making up a style.
    if (!m_reportedMissing) {
        // Set on the first failure and not reset here, so a component logs this once however often
        // it is called.
        m_reportedMissing = true;
        Engine::Log::Error(element ? "LineWrapper: the polyline element has no point list"
                                   : "LineWrapper: there is no polyline element",
                           &sceneObject());
    }
    return nullptr;
}

void LineWrapper::Rebuild(bool forceMeshUpdate) const {
    if (forceMeshUpdate)
        if (Engine::UIPolyline* element = line.Get())
            element->ForceMeshUpdate();
}

int LineWrapper::Count() const {
    const std::vector<UIPointList>* lists = Lists();
    if (!lists)
        return 0;
    size_t n = 0;
    for (const UIPointList& list : *lists)
        n += list.positions.size();
    return static_cast<int>(n);
}

void LineWrapper::AppendPoint(Vec2 point, bool forceMeshUpdate) {
    std::vector<UIPointList>* lists = Lists();
    if (!lists)
        return;
    // A cleared line takes its first point into the existing list, giving [p0]. The next append
    // takes the other branch and gives [p0, p1], [p1].
    if (lists->size() == 1 && lists->front().positions.empty()) {
        lists->front().positions = {point};
    } else {
        UIPointList& last = lists->back();
        last.positions.push_back(point);
        // The clone is made before push_back, which may reallocate the vector and leave `last`
        // dangling.
        UIPointList lone = ClonePointList(last);
        lone.positions = {point};
        lists->push_back(std::move(lone));
    }
    Rebuild(forceMeshUpdate);
}

void LineWrapper::AppendPoints(std::span<const Vec2> points, bool forceMeshUpdate) {
    for (Vec2 p : points)
        AppendPoint(p, false);
    Rebuild(forceMeshUpdate);
}

void LineWrapper::RemoveLastPoint(bool forceMeshUpdate) {
    std::vector<UIPointList>* lists = Lists();
    if (!lists)
        return;
    if (lists->size() == 1 && lists->front().positions.empty())
        return;
    // Reverses both halves of an append: [p0, p1], [p1] first loses its lone list, then p1 from
    // the list before it, leaving [p0]. A single [p0] skips the first half and becomes empty.
    if (lists->size() >= 2)
        lists->pop_back();
    // A list left empty by scene data has nothing to give back.
    if (std::vector<Vec2>& positions = lists->back().positions; !positions.empty())
        positions.pop_back();
    Rebuild(forceMeshUpdate);
}

Vec2 LineWrapper::GetPoint(int index) const {
    const std::vector<UIPointList>* lists = Lists();
    if (!lists || index < 0)
        return {0, 0};
    size_t base = 0;
    for (const UIPointList& list : *lists) {
        // The unsigned subtraction cannot wrap, because the loop moves on only when `index` is at
        // least the new base. In [p0, p1], [p1, p2], [p2], index 3 fails against the first list,
        // then 3 − 2 = 1 finds p2.
        if (static_cast<size_t>(index) - base < list.positions.size())
            return list.positions[static_cast<size_t>(index) - base];
        base += list.positions.size();
    }
    return {0, 0};
}

void LineWrapper::SetPoint(int index, Vec2 point, bool forceMeshUpdate) {
    std::vector<UIPointList>* lists = Lists();
    if (!lists)
        return;
    if (index < 0) {
        Engine::Log::Error("LineWrapper: SetPoint with the negative index " + std::to_string(index) +
                               " writes nothing",
                           &sceneObject());
    } else {
        size_t base = 0;
        for (UIPointList& list : *lists) {
            if (static_cast<size_t>(index) - base < list.positions.size()) {
                // Writes one stored position only. An inner point of a drawn path is stored twice,
                // as the end of one segment and the start of the next (p1 at indexes 1 and 2), so
                // moving it takes two calls.
                list.positions[static_cast<size_t>(index) - base] = point;
                break;
            }
            base += list.positions.size();
        }
    }
    Rebuild(forceMeshUpdate);
}

void LineWrapper::Clear(bool forceMeshUpdate) {
    std::vector<UIPointList>* lists = Lists();
    if (!lists)
        return;
    // Lists() guarantees at least one list, so this can only shrink the vector; the surviving list
    // keeps the style that later appends clone.
    lists->resize(1);
    lists->front().positions.clear();
    Rebuild(forceMeshUpdate);
}

UIPointList LineWrapper::ClonePointList(const UIPointList& list) {
    UIPointList clone;
    clone.cornerRounding = list.cornerRounding;
    clone.maxAngle = list.maxAngle;
    clone.generatorData = list.generatorData;
    clone.positions = list.positions;
    clone.roundingDistance = list.roundingDistance;
    clone.showHandles = list.showHandles;
    return clone;
}

void LineWrapper::Reset() {
    line = GetComponent<Engine::UIPolyline>();
}
