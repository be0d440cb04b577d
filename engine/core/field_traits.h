/*
 * Turns DataNode values into typed C++ fields, with one FieldTraits specialisation chosen at
 * compile time by the field's type. Each Read checks the node's kind, converts the value and
 * returns either nothing or a message that starts with the path. Lists and optionals call the Read
 * of their element type, extending the path where needed, so an error deep inside names its exact
 * place. References and assets are obtained through the FieldReadContext that is handed down the
 * calls. Types with no specialisation of their own are treated as registered records.
 */
#pragma once
// Reading scene-data values into C++ fields: numbers, strings, bools, enums by value, vectors,
// colours, lists, plain records, references by path and assets by resource path.

#include "engine/core/data_node.h"
#include "engine/core/object.h"
#include "engine/core/scene_data_hooks.h"
#include "engine/math/checked_cast.h"
#include "engine/math/color.h"
#include "engine/math/keyframe_curve.h"
#include "engine/math/vec.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

// Only pointers and references to it are needed here, so a declaration is enough.
class TypeInfo;

/// Empty on success; otherwise the message, which starts with the JSON path of the fault.
using FieldResult = std::optional<std::string>;

// For example, path "keys[2]" and "number out of range" give "keys[2]: number out of range".
inline FieldResult FieldError(const std::string& path, std::string_view message) {
    return path + ": " + std::string(message);
}

/// What a field reader needs from the loader: references inside the file and assets by path.
class FieldReadContext {
public:
    // On failure the two functions below return null and may explain it in `error`; if that stays
    // empty, the readers word a message of their own.
    virtual ~FieldReadContext() = default;
    /// Resolves "A/B/C" (an object) or "A/B/C#Type.Name" (a component) inside the file being loaded.
    virtual Object* ResolveReference(std::string_view path, std::string& error) = 0;
    /// Loads the asset of C++ type `type` at resource `path`.
    virtual std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view path,
                                            std::string& error) = 0;
};

// Null when the type is not registered as a record.
const TypeInfo* FindRecordType(std::type_index type);
FieldResult ReadRecordFields(const TypeInfo& type, void* object, const DataNode& node, FieldReadContext& ctx,
                             const std::string& path);

/// Plain records registered in the type registry.
template <class T, class Enable = void>
struct FieldTraits {
    // Any type without a specialisation compiles against this version, so an unsupported field
    // type shows up only when scene data tries to set it.
    static FieldResult Read(T& out, const DataNode& node, FieldReadContext& ctx, const std::string& path) {
        const TypeInfo* type = FindRecordType(typeid(T));
        if (!type)
            return FieldError(path, "this field's type cannot be set from scene data");
        FieldResult result = ReadRecordFields(*type, &out, node, ctx, path);
        // The hook runs after all fields have been read, so it can rely on them together; after a
        // failed read it is skipped.
        if constexpr (std::is_base_of_v<ISceneDataHooks, T>)
            if (!result)
                out.OnAfterSceneDataRead();
        return result;
    }
};

template <>
struct FieldTraits<bool> {
    static FieldResult Read(bool& out, const DataNode& node, FieldReadContext&, const std::string& path) {
        if (!node.IsBool())
            return FieldError(path, std::string("expected a bool, found ") + std::string(node.KindName()));
        out = node.AsBool();
        return {};
    }
};

template <class T>
struct FieldTraits<
    T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
    // Whether a number is whole depends on how it was written: 3 is accepted, 3.0 is not. An enum
    // is read as its number and range-checked against its underlying type.
    static FieldResult Read(T& out, const DataNode& node, FieldReadContext&, const std::string& path) {
        if (!node.IsIntegral())
            return FieldError(path,
                              std::string("expected a whole number, found ") + std::string(node.KindName()));
        using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                              std::type_identity<T>>::type;
        // The target type is picked by choosing a trait first and asking for its ::type
        // afterwards, so std::underlying_type is never evaluated for a plain integer. A value that
        // does not fit, such as 300 for a uint8_t, gives an empty result.
        const std::optional<I> v = CheckedCast<I>(node.AsNumber());
        if (!v)
            return FieldError(path, "number out of range");
        out = static_cast<T>(*v);
        return {};
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static FieldResult Read(T& out, const DataNode& node, FieldReadContext&, const std::string& path) {
        if (!node.IsNumber())
            return FieldError(path, std::string("expected a number, found ") + std::string(node.KindName()));
        const double v = node.AsNumber();
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused along with infinity. For a float, 1e39 is refused because the largest finite
        // value is about 3.4e38; without the test the cast would be undefined.
        if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<T>::max())))
            return FieldError(path, "number out of range");
        out = static_cast<T>(v);
        return {};
    }
};

template <>
struct FieldTraits<std::string> {
    static FieldResult Read(std::string& out, const DataNode& node, FieldReadContext&,
                            const std::string& path) {
        // Null means the empty string here, whereas the bool and number readers refuse it.
        if (node.IsNull()) {
            out.clear();
            return {};
        }
        if (!node.IsString())
            return FieldError(path, std::string("expected a string, found ") + std::string(node.KindName()));
        out = node.AsString();
        return {};
    }
};

namespace detail {
/// Reads a list of `n` numbers or a record with the given member names into `out`.
FieldResult ReadFloats(float* out, const char* const* names, int n, int minCount, const DataNode& node,
                       const std::string& path);
} // namespace detail

template <>
struct FieldTraits<Vec2> {
    static FieldResult Read(Vec2& out, const DataNode& node, FieldReadContext&, const std::string& path) {
        static const char* const names[] = {"x", "y"};
        // Reading goes into a local array that starts with the current values: a component
        // ReadFloats does not write keeps its value, and an error leaves `out` untouched.
        float v[2] = {out.x, out.y};
        if (auto e = detail::ReadFloats(v, names, 2, 2, node, path))
            return e;
        out = {v[0], v[1]};
        return {};
    }
};

template <>
struct FieldTraits<Vec3> {
    static FieldResult Read(Vec3& out, const DataNode& node, FieldReadContext&, const std::string& path) {
        static const char* const names[] = {"x", "y", "z"};
        // Two numbers are enough, and z starts at 0 instead of its current value. Reading [3, 4]
        // into a field whose z was 7 therefore gives (3, 4, 0).
        float v[3] = {out.x, out.y, 0};
        if (auto e = detail::ReadFloats(v, names, 3, 2, node, path))
            return e;
        out = {v[0], v[1], v[2]};
        return {};
    }
};

template <>
struct FieldTraits<Vec2i> {
    static FieldResult Read(Vec2i& out, const DataNode& node, FieldReadContext&, const std::string& path) {
        static const char* const names[] = {"x", "y"};
        float v[2] = {static_cast<float>(out.x), static_cast<float>(out.y)};
        if (auto e = detail::ReadFloats(v, names, 2, 2, node, path))
            return e;
        // The numbers arrive as floats, so wholeness is tested by value, not by spelling as for
        // single integers: 2.0 passes, while 2.5 and -1.5 are refused.
        if (v[0] != std::floor(v[0]) || v[1] != std::floor(v[1]))
            return FieldError(path, "expected whole numbers");
        out = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1])};
        return {};
    }
};

template <>
struct FieldTraits<ColorRGBA> {
    static FieldResult Read(ColorRGBA& out, const DataNode& node, FieldReadContext&,
                            const std::string& path) {
        // The text form is tried first; anything that is not a string goes on to the list or
        // record form below.
        if (node.IsString()) {
            auto c = ColorRGBA::ParseHex(node.AsString());
            if (!c)
                return FieldError(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            out = *c;
            return {};
        }
        static const char* const names[] = {"r", "g", "b", "a"};
        // Alpha may be left out and then reads as 1, fully opaque, whatever the field held before.
        float v[4] = {out.r, out.g, out.b, 1};
        if (auto e = detail::ReadFloats(v, names, 4, 3, node, path))
            return e;
        out = {v[0], v[1], v[2], v[3]};
        return {};
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static FieldResult Read(std::vector<T>& out, const DataNode& node, FieldReadContext& ctx,
                            const std::string& path) {
        if (!node.IsList())
            return FieldError(path, std::string("expected a list, found ") + std::string(node.KindName()));
        // The elements are read into a fresh list that replaces the old one only when all succeed,
        // so nothing is appended and an error in the middle leaves `out` as it was. An empty list
        // empties the field.
        std::vector<T> items(node.Items().size());
        // The index joins the path, and nested lists add one each: an error in the first element
        // of the third inner list of "rows" is reported at "rows[2][0]".
        for (size_t i = 0; i < items.size(); ++i)
            if (auto e = FieldTraits<T>::Read(items[i], node.Items()[i], ctx,
                                              path + "[" + std::to_string(i) + "]"))
                return e;
        out = std::move(items);
        return {};
    }
};

/// A keyframe curve: a list of keys, each [time, value, inTangent, outTangent] (tangents may be left
/// out and read as 0) or a record with those names; the keys are put in time order.
template <>
struct FieldTraits<KeyframeCurve> {
    static FieldResult Read(KeyframeCurve& out, const DataNode& node, FieldReadContext&,
                            const std::string& path) {
        static const char* const names[] = {"time", "value", "inTangent", "outTangent"};
        if (!node.IsList())
            return FieldError(path,
                              std::string("expected a list of keys, found ") + std::string(node.KindName()));
        KeyframeCurve curve;
        for (size_t i = 0; i < node.Items().size(); ++i) {
            // Declared inside the loop so that tangents left out read as 0 and not as those of the
            // key before: [0.5, 2] becomes time 0.5, value 2 and two flat tangents.
            float v[4] = {0, 0, 0, 0};
            if (auto e =
                    detail::ReadFloats(v, names, 4, 2, node.Items()[i], path + "[" + std::to_string(i) + "]"))
                return e;
            curve.AddKey(Keyframe{v[0], v[1], v[2], v[3]});
        }
        // Reached only when every key was read, so a faulty key leaves the old curve in place.
        out = std::move(curve);
        return {};
    }
};

/// An optional value: null leaves it empty, anything else is read as the value itself.
template <class T>
struct FieldTraits<std::optional<T>> {
    static FieldResult Read(std::optional<T>& out, const DataNode& node, FieldReadContext& ctx,
                            const std::string& path) {
        // Tested before the inner reader is called, so for an optional string null means no value,
        // not an empty string.
        if (node.IsNull()) {
            out.reset();
            return {};
        }
        // Starts from a copy of the present value, or a default one if there is none, so parts the
        // inner reader does not set are kept. Working on a copy also leaves `out` unchanged on an
        // error.
        T value = out ? *out : T{};
        if (auto e = FieldTraits<T>::Read(value, node, ctx, path))
            return e;
        out = std::move(value);
        return {};
    }
};

/// References by path inside the same file; null or "" is no reference.
template <class T>
struct FieldTraits<Ref<T>> {
    // Has three ways to fail, each with its own message: the node is not a string, the path leads
    // to no object, or the object found is not a T.
    static FieldResult Read(Ref<T>& out, const DataNode& node, FieldReadContext& ctx,
                            const std::string& path) {
        if (node.IsNull() || (node.IsString() && node.AsString().empty())) {
            out = Ref<T>();
            return {};
        }
        if (!node.IsString())
            return FieldError(path, "expected a reference path");
        std::string error;
        Object* target = ctx.ResolveReference(node.AsString(), error);
        if (!target)
            return FieldError(path,
                              error.empty() ? "unresolved reference \"" + node.AsString() + "\"" : error);
        // The path may name any object or component in the file, so its real type is checked
        // before it is stored.
        T* typed = dynamic_cast<T*>(target);
        if (!typed)
            return FieldError(path, "reference \"" + node.AsString() + "\" is of the wrong type");
        out = Ref<T>(typed);
        return {};
    }
};

/// Assets by resource path, shared by reference; null or "" is no asset.
template <class T>
struct FieldTraits<std::shared_ptr<T>> {
    static FieldResult Read(std::shared_ptr<T>& out, const DataNode& node, FieldReadContext& ctx,
                            const std::string& path) {
        if (node.IsNull() || (node.IsString() && node.AsString().empty())) {
            out.reset();
            return {};
        }
        if (!node.IsString())
            return FieldError(path, "expected an asset path");
        std::string error;
        // The requested type goes along with the path, because the result comes back as a
        // shared_ptr to void and no longer carries it.
        auto asset = ctx.LoadAsset(typeid(T), node.AsString(), error);
        if (!asset)
            return FieldError(path, error.empty() ? "asset \"" + node.AsString() + "\" not found" : error);
        // This cast checks nothing at run time: LoadAsset must return a pointer to exactly the
        // type it was asked for. The result shares ownership with the loader's pointer, so no copy
        // of the asset is made.
        out = std::static_pointer_cast<T>(asset);
        return {};
    }
};

} // namespace Engine
