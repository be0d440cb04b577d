// libFuzzer target: any bytes as a scene file, read through the same path as a shipped scene
// (the checked reader, the JSON parser, the scene reader and every field type the UI module
// registers). A file either loads or is refused with a message naming it; nothing else happens.

#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/data/scene_data.h"
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path g_file;
Engine::Runtime* g_runtime = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    Engine::Resources::SetAssetRoot(ORVALE_ASSET_DIR);
    static Engine::Runtime runtime;
    Engine::Runtime::SetCurrent(&runtime);
    g_runtime = &runtime;
    Engine::Data::Install(runtime);
    g_file =
        std::filesystem::temp_directory_path() / ("orvale-fuzz-" + std::to_string(::getpid())) / "Fuzz.json";
    std::filesystem::create_directories(g_file.parent_path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    auto scene = Engine::Data::LoadSceneFile(g_file, error);
    FuzzSupport::Check(scene != nullptr || error.find("Fuzz.json") != std::string::npos);
    FuzzSupport::ForgetLog();
    return 0;
}
