// The UI's asset loaders as scene data reaches them: a sprite or texture field that names a folder
// is an error naming it, not a read of an absurd size.

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine;

TEST(UiAssets, APictureFieldThatNamesAFolderIsAnError) {
    const auto previous = Resources::assetRoot();
    Resources::SetAssetRoot(ORVALE_ASSET_DIR);
    Log::SetEchoToStderr(false);
    struct Case {
        const char* what;
        std::type_index type;
        const char* path;
    } cases[] = {
        {"a sprite naming the sprites folder", typeid(Sprite), "sprites"},
        {"a sprite naming a folder with a picture's extension", typeid(Sprite), "sprites/ui"},
        {"a texture naming a folder", typeid(Texture), "sprites/ui"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(Resources::LoadAsset(c.type, c.path, error), nullptr);
        EXPECT_NE(error.find("it is a folder, not a file"), std::string::npos) << error;
    }
    Log::SetEchoToStderr(true);
    Resources::SetAssetRoot(previous);
}

} // namespace
