#pragma once
// A template named by its resource path and read when it is first used, not when the scene that
// names it is read. Scene data checks only that the file is there; its contents are read, checked
// and shared (Resources::LoadTemplate) at the first Get. Meant for lists of which a run opens a few,
// such as a game's levels: opening the scene then costs a look at each file rather than reading all.

#include "engine/core/field_traits.h"
#include "engine/core/resources.h"

#include <memory>
#include <string>

namespace Engine {

class TemplateRef {
public:
    TemplateRef() = default;
    /// A reference to a template that is already loaded (code and tests that made one).
    TemplateRef(std::shared_ptr<Template> loaded); // NOLINT: implicit, a loaded template is a reference
    /// A reference to "Resources/<path>.json", read at the first Get.
    static TemplateRef ByPath(std::string path);

    /// The resource path ("Levels/Level01"); empty for no template.
    const std::string& path() const { return m_path; }
    /// The template, read at the first call; null for no template or one that cannot be loaded
    /// (Resources logs why; a reference tries once).
    const std::shared_ptr<Template>& Get() const;
    /// True once the template has been read (or was given loaded).
    bool IsLoaded() const { return m_template != nullptr; }

    Template* operator->() const { return Get().get(); }
    /// Reads the template when it has not been read yet.
    explicit operator bool() const { return Get() != nullptr; }

private:
    std::string m_path;
    mutable std::shared_ptr<Template> m_template;
    mutable bool m_tried = false;
};

/// Scene data names a lazy template by its path, like any template field; a path whose file is
/// missing refuses the scene at once, as for an eager one.
template <>
struct FieldTraits<TemplateRef> {
    static FieldResult Read(TemplateRef& out, const DataNode& node, FieldReadContext& ctx, const std::string& path);
};

} // namespace Engine
