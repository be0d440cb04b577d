// The shipped levels: each is a figure of the seven pieces whose loose pieces start within reach
// and out of place, and each can be finished by putting every piece on a niche of its kind.

#include "engine/settings/settings_store.h"
#include "tests/tangram/tangram_fixture.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/resources.h"
#include "engine/gestures/gesture_controller.h"
#include "engine/gestures/selectable.h"
#include "engine/input/collider_polygon.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "tangram/tan.h"
#include "tangram/tan_niche.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/tangram_play_controller.h"
#include "tweens/tween_alpha.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace TangramTesting;

namespace {

constexpr int kLevels = 30;

using Polygon = std::vector<Engine::Vec2>;

// The outline of a piece's shape placed by `placement` (a piece's own transform, or a niche's).
Polygon Outline(const Tan& shape, const Engine::Transform& placement) {
    Polygon out;
    for (Engine::Vec2 p : shape.GetComponent<Engine::ColliderPolygon>()->points)
        out.push_back(placement.TransformPoint(Engine::Vec3(p)).XY());
    return out;
}

float Area(const Polygon& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(a) / 2;
}

bool Inside(const Polygon& p, Engine::Vec2 q) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > q.y) != (p[j].y > q.y) &&
            q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    return in;
}

// Area covered by the polygons, and area covered twice or more, sampled on a 1-unit grid.
std::pair<float, float> Coverage(const std::vector<Polygon>& polygons) {
    float lo_x = 1e9f, lo_y = 1e9f, hi_x = -1e9f, hi_y = -1e9f;
    for (const Polygon& p : polygons)
        for (Engine::Vec2 v : p) {
            lo_x = std::min(lo_x, v.x), lo_y = std::min(lo_y, v.y);
            hi_x = std::max(hi_x, v.x), hi_y = std::max(hi_y, v.y);
        }
    float once = 0, twice = 0;
    for (float y = lo_y + 0.5f; y < hi_y; y += 1)
        for (float x = lo_x + 0.5f; x < hi_x; x += 1) {
            int n = 0;
            for (const Polygon& p : polygons)
                n += Inside(p, {x, y}) ? 1 : 0;
            once += n >= 1 ? 1 : 0;
            twice += n >= 2 ? 1 : 0;
        }
    return {once, twice};
}

class ShippedLevelsTest : public TangramTest {
public:
    ShippedLevelsTest() {
        // The first level carries the hand tutorial, which locks all but one piece until it is
        // done; these checks are about the pieces, so the tutorial counts as done.
        settings->SetInt("TangramTutorial", 1);
        std::vector<std::shared_ptr<Engine::Template>> levels;
        Engine::Resources::SetAssetRoot(ORVALE_ASSET_DIR);
        for (int i = 1; i <= kLevels; ++i) {
            char path[32];
            std::snprintf(path, sizeof path, "Levels/Level%02d", i);
            levels.push_back(Engine::Resources::LoadTemplate(path));
            EXPECT_TRUE(levels.back()) << path << " was refused";
        }
        // The play screen covers a 1280 x 800 canvas, as in the app.
        Engine::SceneObject* canvas = Engine::SceneObject::Create("Canvas");
        canvas->AddComponent<Engine::UIRect>();
        canvas->AddComponent<Engine::Canvas>();
        MakePlayScreen(levels);
        play->DragAndRotateIconTemplate = Engine::Resources::LoadTemplate("Tangram/DragAndRotateIcon");
        EXPECT_TRUE(play->DragAndRotateIconTemplate);
        play->transform().SetParent(&canvas->transform, false);
        auto* r = play->sceneObject().AddComponent<Engine::UIRect>();
        r->SetAnchors({0, 0}, {1, 1});
        r->SetSizeDelta({0, 0});
    }

    std::vector<Tan*> Pieces() const { return Level()->tansObject->GetComponentsInChildren<Tan>(true); }
    std::vector<TanNiche*> Niches() const {
        return Level()->nichesObject->GetComponentsInChildren<TanNiche>(true);
    }
};

TEST_F(ShippedLevelsTest, EveryLevelHasTheSevenPiecesWithTheirSymmetriesSignalAndShape) {
    // Kind → symmetry; a figure has 2 large, 1 medium, 2 small triangles, a square, a parallelogram
    // (plain, id 5, or mirrored, id 6).
    const std::map<int, int> symmetry = {{1, 360}, {2, 360}, {3, 360}, {4, 90}, {5, 180}, {6, 180}};
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        TangramLevelController* level = play->GetLevel(i);
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->Signal);
        EXPECT_TRUE(level->Sprite);
        EXPECT_TRUE(level->endLineTweenAlpha);
        std::map<int, int> pieces, niches;
        for (Tan* t : level->tansObject->GetComponentsInChildren<Tan>(true)) {
            ++pieces[t->PieceId()];
            EXPECT_EQ(t->RotationalSymmetry(), symmetry.at(t->PieceId()));
            EXPECT_NE(t->GetComponent<Tweens::TweenAlpha>(), nullptr);
        }
        for (TanNiche* n : level->nichesObject->GetComponentsInChildren<TanNiche>(true))
            ++niches[n->PieceId()];
        EXPECT_EQ(pieces, niches);
        EXPECT_EQ(pieces[1], 2);
        EXPECT_EQ(pieces[2], 1);
        EXPECT_EQ(pieces[3], 2);
        EXPECT_EQ(pieces[4], 1);
        EXPECT_EQ(pieces[5] + pieces[6], 1);
    }
    // The house and the cat (levels 5 and 8) need the mirrored parallelogram.
    EXPECT_EQ(play->GetLevel(4)->tansObject->GetComponentsInChildren<Tan>(true)[6]->PieceId(), 6);
    EXPECT_EQ(play->GetLevel(7)->tansObject->GetComponentsInChildren<Tan>(true)[6]->PieceId(), 6);
}

// The niches, each the shape of its kind, tile the figure: they cover as much as their areas add
// up to, with nothing covered twice beyond the grid's rounding along shared edges.
TEST_F(ShippedLevelsTest, TheNichesTileTheFigureAndTheLoosePiecesLieApartFromItAndEachOther) {
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        play->GoToLevel(i);
        Step();
        std::vector<Polygon> niches, loose;
        float area = 0;
        for (TanNiche* n : Niches()) {
            auto pieces = Pieces();
            auto shape = std::find_if(pieces.begin(), pieces.end(),
                                      [&](Tan* t) { return t->PieceId() == n->PieceId(); });
            ASSERT_NE(shape, pieces.end());
            niches.push_back(Outline(**shape, n->transform()));
            area += Area(niches.back());
        }
        for (Tan* t : Pieces())
            loose.push_back(Outline(*t, t->transform()));
        auto [covered, twice] = Coverage(niches);
        EXPECT_NEAR(covered, area, area * 0.02f);
        EXPECT_LT(twice, area * 0.01f);
        // No loose piece lies on another or on the figure.
        std::vector<Polygon> all = loose;
        all.insert(all.end(), niches.begin(), niches.end());
        EXPECT_LT(Coverage(all).second, twice + 1);
        play->OnBackButton();
        Step();
    }
}

TEST_F(ShippedLevelsTest, LoosePiecesStartOnScreenApartAndOutOfPlace) {
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        play->GoToLevel(i);
        Step();
        for (Tan* t : Pieces()) {
            SCOPED_TRACE(t->name());
            EXPECT_FALSE(t->IsInPosition());
            // Each piece can be picked at its own middle: no other piece lies over it.
            EXPECT_EQ(Engine::GestureController::PickAt(t->transform().position().XY()),
                      t->GetComponent<Engine::Selectable>());
            for (Engine::Vec2 p : t->GetComponent<Engine::ColliderPolygon>()->points) {
                Engine::Vec3 w = t->transform().TransformPoint(Engine::Vec3(p));
                EXPECT_GE(w.x, 10);
                EXPECT_LE(w.x, 1270);
                EXPECT_GE(w.y, 10);
                EXPECT_LE(w.y, 790);
            }
        }
        play->OnBackButton();
        Step();
    }
}

// A loose piece starts turned 20 degrees or more from every niche of its kind, not only its own:
// the two large and the two small triangles fit each other's niches, so a start close to the other
// niche's turn would snap at the first drop there, and the level's turns would not be what they say.
TEST_F(ShippedLevelsTest, NoLoosePieceStartsAtATurnThatFitsANicheOfItsKind) {
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        play->GoToLevel(i);
        Step();
        for (Tan* t : Pieces())
            for (TanNiche* n : Niches()) {
                if (n->PieceId() != t->PieceId())
                    continue;
                SCOPED_TRACE(t->name() + " and " + n->name());
                const int step = t->RotationalSymmetry() > 0 ? t->RotationalSymmetry() : 360;
                float off = std::fmod(t->transform().eulerAngles().z - n->transform().eulerAngles().z, float(step));
                if (off < 0)
                    off += float(step);
                EXPECT_GE(std::min(off, float(step) - off), 19.99f);
            }
        play->OnBackButton();
        Step();
    }
}

TEST_F(ShippedLevelsTest, EveryLevelIsFinishedByPuttingEachPieceOnANicheOfItsKind) {
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        map->completed.clear();
        play->GoToLevel(i);
        Step();
        std::vector<TanNiche*> free = Niches();
        for (Tan* t : Pieces()) {
            auto it = std::find_if(free.begin(), free.end(),
                                   [&](TanNiche* n) { return n->PieceId() == t->PieceId(); });
            ASSERT_NE(it, free.end()) << "no niche for " << t->name();
            t->transform().SetPosition((*it)->transform().position());
            t->transform().SetRotation((*it)->transform().rotation());
            free.erase(it);
        }
        Step();
        EXPECT_TRUE(Level()->levelCompleted);
        Step(Frames(3.0) + 2);
        EXPECT_EQ(map->completed, std::vector<int>{i});
        EXPECT_TRUE(popup->activeSelf());
        // The pieces have glided onto their niches exactly and faded out.
        for (Tan* t : Pieces())
            EXPECT_FALSE(t->GetComponent<Tweens::TweenAlpha>()->enabled());
        play->OnNoSendButton();
        Step();
    }
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Error, ""), 0);
}

} // namespace
