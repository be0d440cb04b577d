/*
 * Reads the listeners wired in scene data into records checked against their targets, and calls
 * such a record when its event fires. Reading resolves the target, looks up the operation and
 * converts a constant argument to the kind that operation takes, so a mismatch is reported at load
 * rather than at the call. Calling fetches the target afresh and passes it either the wired
 * constant or the event's own argument.
 */
#include "engine/core/wired_event.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace Engine {

// A component gets a registered operation, a scene object gets SetActive or a message. A target of
// neither kind, or an operation the component's type does not have, makes the call do nothing.
void PersistentListener::Call(const Value& eventArgument) const {
    Object* t = target.Get();
    if (!t)
        return;
    // A wired constant wins over what the event passes: with a constant of 5 and an event value of
    // 7, the operation gets 5.
    const Value& arg = argument ? *argument : eventArgument;
    if (auto* c = dynamic_cast<Component*>(t)) {
        // Reading from scene data fills `resolved`. A listener put together in code may leave it
        // null, and then the name is looked up on the component's type at each call.
        const OperationInfo* op = resolved;
        if (!op) {
            const TypeInfo* type = c->type();
            op = type ? type->FindOperation(operation) : nullptr;
        }
        if (op)
            op->invoke(c, arg);
        return;
    }
    // ReadPersistentListeners refuses any name but SetActive on a scene object, so the message
    // branch serves listeners built in code.
    if (auto* o = dynamic_cast<SceneObject*>(t)) {
        if (operation == "SetActive")
            o->SetActive(detail::FromValue<bool>(arg));
        else
            o->SendMessage(operation, arg);
    }
}

namespace {

// An empty result means success; otherwise it holds the message, and `out` is left as it was.
FieldResult ReadConstant(std::optional<Value>& out, const DataNode& node, ArgKind kind, FieldReadContext& ctx,
                         const std::string& path) {
    // An explicit null means no constant, so the event's argument is used at the call. Testing it
    // before ArgKind::None lets null pass even for an operation without an argument.
    if (node.IsNull()) {
        out.reset();
        return {};
    }
    if (kind == ArgKind::None)
        return FieldError(path, "the operation takes no argument");
    switch (kind) {
    case ArgKind::Bool:
        if (!node.IsBool())
            return FieldError(path, "expected a bool argument");
        out = Value{node.AsBool()};
        return {};
    case ArgKind::Int:
        if (!node.IsIntegral())
            return FieldError(path, "expected a whole-number argument");
        out = Value{static_cast<int32_t>(node.AsNumber())};
        return {};
    case ArgKind::Float:
        if (!node.IsNumber())
            return FieldError(path, "expected a number argument");
        out = Value{static_cast<float>(node.AsNumber())};
        return {};
    case ArgKind::String:
        if (!node.IsString())
            return FieldError(path, "expected a string argument");
        out = Value{node.AsString()};
        return {};
    case ArgKind::Object: {
        if (!node.IsString())
            return FieldError(path, "expected a reference path argument");
        std::string error;
        Object* o = ctx.ResolveReference(node.AsString(), error);
        if (!o)
            return FieldError(path,
                              error.empty() ? "unresolved reference \"" + node.AsString() + "\"" : error);
        // The value holds the object's id, not its pointer, which is also the form ToValue gives
        // an Object pointer.
        out = Value{o->id()};
        return {};
    }
    case ArgKind::Shared:
        return FieldError(path, "the operation takes a value that only code or an event can pass; "
                                "wire it without an argument");
    // Refused before the switch, so this case is not reached.
    case ArgKind::None:
        break;
    }
    return {};
}

} // namespace

FieldResult ReadPersistentListeners(std::vector<PersistentListener>& out, const DataNode& node,
                                    FieldReadContext& ctx, const std::string& path) {
    if (!node.IsList())
        return FieldError(path, "expected a list of listeners");
    // Listeners gather in a local list that replaces `out` only after the last item passes. The
    // first fault returns at once and leaves the old list whole.
    std::vector<PersistentListener> listeners;
    for (size_t i = 0; i < node.Items().size(); ++i) {
        const DataNode& item = node.Items()[i];
        std::string here = path + "[" + std::to_string(i) + "]";
        if (!item.IsRecord())
            return FieldError(here, "expected a listener record {target, operation, argument}");
        // Without this check a misspelt "argument" would go unnoticed and the event's value would
        // be passed instead.
        for (const auto& [key, value] : item.Members())
            if (key != "target" && key != "operation" && key != "argument")
                return FieldError(here + "." + key, "unknown field of a listener");
        const DataNode* target = item.Member("target");
        const DataNode* operation = item.Member("operation");
        if (!target || !target->IsString())
            return FieldError(here + ".target", "expected a reference path");
        if (!operation || !operation->IsString())
            return FieldError(here + ".operation", "expected an operation name");
        std::string error;
        Object* t = ctx.ResolveReference(target->AsString(), error);
        if (!t)
            return FieldError(here + ".target",
                              error.empty() ? "unresolved reference \"" + target->AsString() + "\"" : error);
        PersistentListener l;
        l.target = Ref<Object>(t);
        l.operation = operation->AsString();
        ArgKind kind = ArgKind::None;
        // The operation found here is kept for Call, and its argument kind decides how the
        // constant is read below.
        if (auto* c = dynamic_cast<Component*>(t)) {
            const TypeInfo* type = c->type();
            l.resolved = type ? type->FindOperation(l.operation) : nullptr;
            if (!l.resolved)
                return FieldError(here + ".operation",
                                  "\"" + l.operation + "\" is not an operation of " +
                                      (type ? type->fullName : std::string("this component")));
            kind = l.resolved->arg;
        } else if (l.operation == "SetActive") {
            kind = ArgKind::Bool;
        } else {
            return FieldError(
                here + ".operation",
                "a scene object offers only \"SetActive\"; name a component with \"path#Type\"");
        }
        if (const DataNode* arg = item.Member("argument"))
            if (auto e = ReadConstant(l.argument, *arg, kind, ctx, here + ".argument"))
                return e;
        listeners.push_back(std::move(l));
    }
    out = std::move(listeners);
    return {};
}

} // namespace Engine
