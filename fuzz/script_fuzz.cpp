// libFuzzer target: any bytes as a headless script, read and checked, and when it reads, run
// against a runtime with input installed for at most a few hundred frames (waits, drags and twists
// convert seconds and degrees to frame counts, which must never overflow).

#include "engine/core/runtime.h"
#include "engine/host/script.h"
#include "engine/input/input.h"
#include "fuzz_support.h"

#include <cstdint>
#include <string_view>

namespace {

Engine::Runtime* g_runtime = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    static Engine::Runtime runtime;
    Engine::Runtime::SetCurrent(&runtime);
    Engine::Input::Install(runtime);
    g_runtime = &runtime;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine::ScriptParseResult parsed = Engine::ParseScript(text, "fuzz.script");
    FuzzSupport::Check(parsed.script.has_value() != (parsed.error.find("fuzz.script:") == 0));
    if (parsed) {
        int frames = 0;
        Engine::ScriptTarget target;
        target.runFrame = [&] {
            if (frames >= 300)
                return false;
            ++frames;
            g_runtime->Frame(target.step);
            return true;
        };
        target.screenshot = [](const std::filesystem::path&) { return true; };
        Engine::RunScript(*parsed.script, target);
    }
    FuzzSupport::ForgetLog();
    return 0;
}
