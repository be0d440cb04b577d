#include "tests/tweens/tween_test_support.h"

#include "engine/core/scene.h"
#include "engine/data/scene_data.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include <unistd.h>

namespace Tweens::Testing {

ORVALE_REGISTER_TYPE(Recorder, "TweensTest.Recorder") {
    type.Base<Tween>();
}

ORVALE_REGISTER_TYPE(Counter, "TweensTest.Counter") {
    type.Field("pings", &Counter::pings).Operation("Ping", &Counter::Ping);
}

std::ostream& operator<<(std::ostream& out, const SampleRecord& s) {
    return out << "(" << s.factor << (s.finished ? ", finished)" : ")");
}

Recorder* TweenTest::AddIdleRecorder(double dt, Engine::SceneObject* on) {
    if (!on)
        on = Engine::SceneObject::Create("tween");
    auto* r = on->AddComponent<Recorder>();
    r->animationCurve.reset();
    Step(1, dt);
    r->Stop();
    r->samples.clear();
    return r;
}

void TweenTest::Wire(Engine::WiredEvent<>& event, Engine::Component* target, std::string operation) {
    Engine::PersistentListener listener;
    listener.target = Engine::Ref<Engine::Object>(target);
    listener.operation = std::move(operation);
    event.persistent.push_back(std::move(listener));
}

Engine::Scene* TweenTest::OpenSceneText(std::string_view json) {
    // The loader wants the file named after the scene it holds.
    const std::string key = "\"name\": \"";
    size_t at = json.find(key);
    std::string name =
        at == std::string_view::npos
            ? "Unnamed"
            : std::string(json.substr(at + key.size(), json.find('"', at + key.size()) - at - key.size()));
    auto dir = std::filesystem::temp_directory_path() / ("tweens_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / (name + ".json");
    {
        std::ofstream out(file);
        out << json;
    }
    std::string error;
    std::unique_ptr<Engine::Scene> scene = Engine::Data::LoadSceneFile(file, error);
    std::filesystem::remove_all(dir);
    if (!scene) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return runtime->OpenScene(std::move(scene), Engine::SceneLoadMode::Additive);
}

} // namespace Tweens::Testing
