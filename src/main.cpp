// orvale-play: the app. Starts the start scene in a window, or headless for scripted runs.

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/data/scene_data.h"
#include "engine/data/validate.h"
#include "engine/host/host.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#ifndef ORVALE_ASSET_DIR
#define ORVALE_ASSET_DIR "assets"
#endif

namespace {

// The scene the app opens first; it picks the language and opens the main menu.
constexpr const char* kStartScene = "Start";

const char* kUsage = R"(usage: orvale-play [options]
  --headless            run without a window, on a simulated clock
  --frames N            stop after N frames (headless: default runs until the app quits)
  --step SECONDS        the simulated clock's step per frame (default 1/60)
  --data-dir DIR        where the settings database lives (default: the user's data folder)
  --assets DIR          the asset folder (default: the installed one, else the one of this build)
  --scene NAME          open another scene than the start scene
  --size WxH            window or frame size in pixels (default 1280x800)
  --script FILE         headless: drive the run from a script (see engine/host/scripts.md)
  --screenshot FILE     headless: save the picture after the last frame as PNG
  --record-audio FILE   headless: record everything played to a WAV file
  --gallery-dir DIR     headless: write exported pictures under DIR/<product name>/ as JPEG files
  --frame-times FILE    headless: draw every frame and write each frame's time in ms to FILE
                        (a frame that opened a scene adds the scene's name)
  --cache-dir DIR       where pictures drawn once are kept for later starts
                        (default: the user's cache folder)
  --startup-trace       write the time of each start-up step, the first presented frame and the
                        teardown to stderr
  --check-assets        load every scene and template of the asset folder with the types this
                        binary holds, print what is refused and exit (1 when anything is)
)";

// Where an installed app keeps its assets, from its own executable: <prefix>/bin/orvale-play and
// <prefix>/share/orvale-play/assets. Empty when the executable is not laid out that way (a build).
std::filesystem::path InstalledAssetDir() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    self[n] = '\0';
    const auto assets =
        std::filesystem::path(self).parent_path().parent_path() / "share" / "orvale-play" / "assets";
    std::error_code ec;
    return std::filesystem::is_directory(assets / "scenes", ec) ? assets : std::filesystem::path();
}

// Loads every scene and template under `assetDir` with the types this binary holds: a type that
// did not reach the binary makes the files naming it fail here.
int CheckAssets(const std::filesystem::path& assetDir) {
    Engine::Log::SetEchoToStderr(false);
    Engine::Runtime runtime;
    Engine::Data::Install(runtime);
    const Engine::Data::ValidationReport report = Engine::Data::ValidateAssetFolder(assetDir);
    for (const std::string& fault : report.errors)
        std::fprintf(stderr, "%s\n", fault.c_str());
    std::printf("%d scene and template files checked, %zu refused\n", report.filesChecked,
                report.errors.size());
    return report.errors.empty() && report.filesChecked > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bool checkAssets = false;
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--check-assets")
            checkAssets = true;
        else
            args.push_back(argv[i]);
    }
    std::string error;
    auto options = Engine::ParseHostOptions(static_cast<int>(args.size()), args.data(), error,
                                            {"--screenshot", "--frame-times", "--cache-dir"});
    if (!options) {
        std::fprintf(stderr, "orvale-play: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // The asset folder: --assets, else $ORVALE_ASSETS, else the installed one beside the
    // executable, else the source tree's (a build run in place).
    if (options->assetDir.empty()) {
        const char* env = std::getenv("ORVALE_ASSETS");
        if (env && *env)
            options->assetDir = env;
        else if (auto installed = InstalledAssetDir(); !installed.empty())
            options->assetDir = installed;
        else
            options->assetDir = ORVALE_ASSET_DIR;
    }
    if (checkAssets)
        return CheckAssets(options->assetDir);
    if (options->startScene.empty())
        options->startScene = kStartScene;
    Engine::Host host(std::move(*options));
    return host.Run();
}
