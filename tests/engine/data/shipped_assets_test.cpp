// Every scene and template the app ships loads without a fault. Passes while there are none.

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/data/scene_data.h"
#include "engine/data/validate.h"

#include <gtest/gtest.h>

namespace {

TEST(ShippedAssets, EverySceneAndTemplateLoads) {
    Engine::Log::SetEchoToStderr(false);
    Engine::Runtime runtime;
    Engine::Data::Install(runtime);
    Engine::Data::ValidationReport report = Engine::Data::ValidateAssetFolder(ORVALE_ASSET_DIR);
    for (const auto& error : report.errors)
        ADD_FAILURE() << error;
    std::cout << report.filesChecked << " shipped scene and template files checked\n";
}

} // namespace
