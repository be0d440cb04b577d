// The shipped demo scene: it loads, and after one second of frames its tweens are where they
// should be half-way through their runs.

#include "tests/tweens/tween_test_support.h"

#include "drawing/line/line_wrapper.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/data/scene_data.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "tweens/tween_text.h"

using namespace Engine;
using namespace Tweens;
using namespace Tweens::Testing;

namespace {

TEST_F(TweenTest, TheDemoSceneRunsItsTweens) {
    Resources::SetAssetRoot(ORVALE_ASSET_DIR);
    Data::Install(*runtime);
    ASSERT_TRUE(runtime->LoadSceneNow("TweenDemo", SceneLoadMode::Single));
    Step(60);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, ""), 0);

    // Typed half-way: 24 characters at factor about 0.5 (two seconds, one gone).
    SceneObject* typed = runtime->FindObject("Typed");
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->GetComponent<TweenText>()->enabled());
    EXPECT_EQ(typed->GetComponent<TextLabel>()->text().rfind("Pieces glide<color=#00000000>", 0), 0u)
        << typed->GetComponent<TextLabel>()->text();

    SceneObject* disc = runtime->FindObject("Disc");
    ASSERT_NE(disc, nullptr);
    const float fill = disc->GetComponent<UIImage>()->fillAmount();
    EXPECT_GT(fill, 0.3f);
    EXPECT_LT(fill, 0.5f);

    SceneObject* line = runtime->FindObject("Line");
    ASSERT_NE(line, nullptr);
    auto* wrapper = line->GetComponent<LineWrapper>();
    EXPECT_EQ(wrapper->Count(), 3);
    EXPECT_EQ(wrapper->GetPoint(0), Vec2(-150, -40));
    EXPECT_GT(wrapper->GetPoint(1).x, -150);
    EXPECT_LT(wrapper->GetPoint(1).x, 150);
}

} // namespace
