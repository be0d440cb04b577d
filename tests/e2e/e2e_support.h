#pragma once

// What the whole-app runs share: the built app, a fresh scratch folder per run, the headless app
// started in that folder, its PNG screenshots read back and its stereo recording made mono.

#include "engine/render/image_codec.h"
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace E2E {

inline const std::string kBinary = std::string(ORVALE_BINARY_DIR) + "/orvale-play";
inline const std::string kScripts = std::string(ORVALE_SOURCE_DIR) + "/tests/e2e/";

/// An empty folder of this process under the temporary folder, named `name` and the process id;
/// whatever an earlier run left there is removed.
inline std::filesystem::path FreshFolder(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

/// Runs the app headless in `dir` with the C locale and no language from the environment, with
/// `arguments` after `--headless`; its log goes to log.txt there. True when it exits with 0.
inline bool RunApp(const std::filesystem::path& dir, const std::string& arguments) {
    const std::string command = "cd '" + dir.string() + "' && LANG=C LC_ALL= LC_MESSAGES= '" + kBinary +
                                "' --headless " + arguments + " 2>>log.txt";
    return std::system(command.c_str()) == 0;
}

/// A screenshot the app wrote; a failed expectation and a 1 × 1 picture when it cannot be read.
inline Engine::Texture Shot(const std::filesystem::path& file) {
    auto bytes = Engine::ReadFileBytes(file.string());
    EXPECT_TRUE(bytes) << file;
    if (!bytes)
        return Engine::Texture(1, 1, Engine::TextureFormat::RGBA32);
    auto picture = Engine::DecodePng(*bytes);
    EXPECT_TRUE(picture) << file;
    return picture ? std::move(*picture) : Engine::Texture(1, 1, Engine::TextureFormat::RGBA32);
}

/// A stereo recording as one channel, each frame the mean of its left and right samples.
inline std::vector<float> Mono(std::span<const float> stereo) {
    std::vector<float> mono;
    mono.reserve(stereo.size() / 2);
    for (size_t i = 0; i + 1 < stereo.size(); i += 2)
        mono.push_back(0.5f * (stereo[i] + stereo[i + 1]));
    return mono;
}

} // namespace E2E
