#pragma once
// LazySingleIstance<T>: the base of shared components of which one instance of T is wanted.
// The instance is looked up in the loaded scenes on first use and created as a new scene
// object when none exists. T is the derived class itself.

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"

#include <mutex>
#include <string>

template <class T>
class LazySingleIstance : public Engine::Component {
public:
    /// The one instance of T, creating it when none is found; never null in normal operation.
    static T* Instance() {
        std::lock_guard<std::recursive_mutex> guard(_lock());
        if (!instance()) {
            auto found = Engine::Runtime::Current().FindComponents<T>();
            if (found.size() >= 2)
                Engine::Log::Warning("[SingleIstanceComponent] More than one instance of '" + TypeName() +
                                     "' was found!");
            if (found.empty()) {
                instance() = Engine::Ref<T>(CreateInstance());
            } else {
                instance() = Engine::Ref<T>(found.front());
                if (!instance())
                    instance() = Engine::Ref<T>(CreateInstance());
            }
        }
        return instance().Get();
    }

    /// The plain class name of T, as the instance's object and the warnings name it.
    static std::string TypeName() {
        if (const Engine::TypeInfo* t = Engine::TypeRegistry::Get().template Of<T>())
            return std::string(t->ShortName());
        return "SingleIstance";
    }

protected:
    /// Warns when another instance than the registered one is the first found; changes nothing.
    void OnCreation() override {
        if (!instance())
            return;
        auto found = Engine::Runtime::Current().FindComponents<T>();
        T* first = found.empty() ? nullptr : found.front();
        if (first != instance().Get())
            Engine::Log::Warning("[SingleIstanceComponent] An instance of '" + TypeName() +
                                 "' already exist.");
    }

    /// Makes a new scene object in the active scene carrying a fresh T; does not register it.
    static T* CreateInstance() {
        Engine::SceneObject* object = Engine::SceneObject::Create("");
        T* component = object->template AddComponent<T>(); // its creation step runs here
        object->name = TypeName() + " (SingleIstance)";
        return component;
    }

private:
    // NOTE: recursive, so that a T whose creation step reaches Instance() again does not deadlock;
    // another thread still waits for the whole lookup.
    static std::recursive_mutex& _lock() {
        static std::recursive_mutex lock;
        return lock;
    }
    static Engine::Ref<T>& instance() {
        static Engine::Ref<T> registered;
        return registered;
    }
};
