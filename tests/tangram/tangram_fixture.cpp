/*
 * Builds the scenes the tangram tests run on. MakeLevel turns lists of pieces and niches into
 * JSON, writes it to the scratch asset folder and loads it back as a template, so a test level
 * takes the same loading path as a file on disk. MakePlayScreen wires a play controller around
 * such templates. Level, PieceOf and NicheOf then search the controller's active level, so they
 * find something only after MakePlayScreen has run and a level has been opened.
 */
#include "tests/tangram/tangram_fixture.h"

#include "app/sprite_animation.h"
#include "audio/audio_clip_player.h"
#include "engine/audio/audio_system.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/data/scene_data.h"
#include "engine/gestures/gesture_controller.h"
#include "engine/input/screen_to_world.h"
#include "engine/render/sprite.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_image.h"
#include "tangram/tan.h"
#include "tangram/tan_niche.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/tangram_play_controller.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

ORVALE_REGISTER_TYPE(TangramTesting::MapRecorder, "Tests.Tangram.MapRecorder") {
    type.Base<TangramMapScreen>();
}

namespace TangramTesting {

namespace {

// Default stream formatting keeps six significant digits and drops trailing zeros, so 200 gives
// "200" and 0.5 gives "0.5". The value must be finite, because JSON has no form for infinity or
// NaN.
std::string Num(float v) {
    std::ostringstream s;
    s << v;
    std::string t = s.str();
    // Scene data reads whole numbers and fractions apart; a position is a number either way.
    return t;
}

// Returns one JSON member without a trailing comma, so the caller supplies the separators around
// it. A place of (40, -20) turned by 90 becomes position [40, -20, 0] and rotation [0, 0, 90].
std::string Transform(Engine::Vec2 at, float angle) {
    return "\"transform\": {\"position\": [" + Num(at.x) + ", " + Num(at.y) + ", 0], \"rotation\": [0, 0, " +
           Num(angle) + "]}";
}

} // namespace

TangramTest::TangramTest() {
    std::filesystem::create_directories(assets / "Resources" / "Levels");
    // MakePlayScreen loads this prefab. The unnamed stream closes at the end of the statement, so
    // the text is on disk before anything reads it.
    std::ofstream(assets / "Resources" / "Prefabs" / "Icon.json")
        << R"({"object": {"name": "Icon", "components": [{"type": "Engine.UIRect"},
             {"type": "Engine.AspectFitter", "enabled": false, "fields": {"aspectMode": 3}}]}})";
}

// The runtime goes first, and only then is the shared ScreenToWorld state cleared, so the next
// test does not inherit it.
TangramTest::~TangramTest() {
    runtime.reset();
    Engine::ScreenToWorld::Reset();
}

// Names go into the JSON and the object paths unescaped, so they must hold no quotes, backslashes
// or slashes, and should differ within a list to keep lookups by path unambiguous. Using a level
// name again overwrites the earlier file.
std::shared_ptr<Engine::Template> TangramTest::MakeLevel(const std::string& name,
                                                         const std::vector<PieceSpec>& pieces,
                                                         const std::vector<NicheSpec>& niches) {
    std::string niche_json, piece_json;
    // The comma goes before every entry but the first, so an empty list leaves a valid empty
    // children array.
    for (const NicheSpec& n : niches) {
        niche_json +=
            std::string(niche_json.empty() ? "" : ",\n") + "{\"name\": \"" + n.name + "\", " +
            Transform(n.at, n.angle) +
            ", \"components\": [{\"type\": \"TanNiche\", \"fields\": {\"pieceId\": " + std::to_string(n.id) +
            ", \"image\": \"Level/Niches/" + n.name +
            "/Filled#Engine.UIImage\"}}], \"children\": [{\"name\": \"Filled\", \"active\": false, "
            "\"components\": [{\"type\": \"Engine.UIImage\"}]}]}";
    }
    // Both selection events are routed to the controller on the root "Level". The tweens start
    // disabled, so a freshly loaded piece stays at the place and angle of its spec.
    for (const PieceSpec& p : pieces) {
        piece_json += std::string(piece_json.empty() ? "" : ",\n") + "{\"name\": \"" + p.name + "\", " +
                      Transform(p.at, p.angle) + ", \"components\": [" +
                      "{\"type\": \"Tan\", \"fields\": {\"pieceId\": " + std::to_string(p.id) +
                      ", \"rotationalSymmetry\": " + std::to_string(p.symmetry) + "}}," +
                      R"({"type": "Engine.UIImage"},
               {"type": "Engine.ColliderBox", "fields": {"size": [40, 40]}},
               {"type": "Engine.Selectable", "fields": {
                  "onSelected": [{"target": "Level#TangramLevelController", "operation": "OnTanSelected"}],
                  "onDeselected": [{"target": "Level#TangramLevelController", "operation": "OnTanDeselected"}]}},
               {"type": "Tweens.TweenPosition", "enabled": false, "fields": {"duration": 0.25}},
               {"type": "Tweens.TweenRotation", "enabled": false, "fields": {"duration": 0.25}},
               {"type": "Tweens.TweenAlpha", "enabled": false, "fields": {"from": 0.5, "to": 1, "duration": 0.2}}]})";
    }
    // The object references are paths from the root, so they must match the names of the children
    // written below them. The outline's colour ends in 00, fully transparent, which agrees with
    // the tween's starting alpha of 0. Tans come after Niches so that pieces draw above the
    // niches.
    std::ofstream(assets / "Resources" / "Levels" / (name + ".json")) << R"({"object": {"name": "Level",
        "components": [{"type": "TangramLevelController", "enabled": false, "fields": {
            "tansObject": "Level/Tans", "nichesObject": "Level/Niches", "piecesObject": "Level/Tans",
            "endLineTweenAlpha": "Level/Outline#Tweens.TweenAlpha"}}],
        "children": [
          {"name": "Niches", "children": [)" + niche_json +
                                                                             R"(]},
          {"name": "Outline", "components": [{"type": "Engine.UIImage", "fields": {"color": "#FFFFFF00"}},
             {"type": "Tweens.TweenAlpha", "enabled": false, "fields": {"from": 0, "to": 1, "duration": 1}}]},
          {"name": "Tans", "children": [)" + piece_json + "]}]}}";
    auto level = Engine::Resources::LoadTemplate("Levels/" + name);
    // A failed expectation is recorded without ending the test, so a refused template still
    // reaches the caller as null.
    EXPECT_TRUE(level) << "the level template was refused";
    return level;
}

// Each call replaces the fixture's pointers to the play controller, map, popup and bubble. They
// are plain pointers and own nothing.
TangramPlayController* TangramTest::MakePlayScreen(std::vector<std::shared_ptr<Engine::Template>> levels) {
    map = Engine::SceneObject::Create("Map")->AddComponent<MapRecorder>();
    Engine::SceneObject* screen = Engine::SceneObject::Create("Play");
    play = screen->AddComponent<TangramPlayController>();
    popup = Engine::SceneObject::Create("SendPopup");
    popup->SetActive(false);

    Engine::SceneObject* bubbleObject = Engine::SceneObject::Create("Bubble");
    bubbleObject->transform.SetParent(&screen->transform);
    bubbleObject->AddComponent<Engine::UIImage>();
    // The animation gets its sprites and is disabled before it is attached, so it never sits on
    // the object enabled or without frames. Attaching hands over ownership, and the returned
    // pointer is kept for the tests.
    auto animation = std::make_unique<SpriteAnimation>();
    animation->animationSprites = {Engine::Sprite::Create(nullptr), Engine::Sprite::Create(nullptr)};
    animation->frameDuration = 0.1f;
    animation->SetEnabled(false);
    bubble = static_cast<SpriteAnimation*>(bubbleObject->AttachComponent(std::move(animation)));

    Engine::SceneObject* sounds = Engine::SceneObject::Create("Sounds");
    play->AlertAudioClipPLayer = sounds->AddComponent<AudioClipPlayer>();
    play->SnapAudioClipPLayer = sounds->AddComponent<AudioClipPlayer>();
    play->TangramAudioClipPLayer = sounds->AddComponent<AudioClipPlayer>();
    play->HFMask = sounds->AddComponent<AudioClipPlayer>();

    play->tangramMapController = map;
    play->sendSoundPopup = popup;
    play->BubbleAnim = bubble;
    play->DragAndRotateIconTemplate = Engine::Resources::LoadTemplate("Prefabs/Icon");
    // The order is kept, so the first template passed in is level 0 of the controller.
    play->levels.assign(levels.begin(), levels.end());
    // Switched off last, once every reference is set, so that a test activates a fully wired
    // screen. The bubble is its child and goes inactive with it, while the map and sounds are
    // separate objects and stay active.
    screen->SetActive(false);
    return play;
}

// Returns null after recording the failure, since a fatal assertion cannot be used in a function
// that returns a value.
TangramLevelController* TangramTest::Level() const {
    TangramLevelController* level = play ? play->activeLevel.Get() : nullptr;
    EXPECT_NE(level, nullptr) << "no level is open";
    return level;
}

// Each step passes null on, so with no open level this records two failures, one here and one in
// Level, instead of crashing. Callers must still check the result before using it.
Tan* TangramTest::PieceOf(const std::string& name) const {
    TangramLevelController* level = Level();
    Engine::Transform* t = level ? level->transform().Find("Tans/" + name) : nullptr;
    Tan* tan = t ? t->sceneObject().GetComponent<Tan>() : nullptr;
    EXPECT_NE(tan, nullptr) << "no piece " << name;
    return tan;
}

// Works as PieceOf does, but searches under "Niches", so a piece and a niche may share a name.
TanNiche* TangramTest::NicheOf(const std::string& name) const {
    TangramLevelController* level = Level();
    Engine::Transform* t = level ? level->transform().Find("Niches/" + name) : nullptr;
    TanNiche* niche = t ? t->sceneObject().GetComponent<TanNiche>() : nullptr;
    EXPECT_NE(niche, nullptr) << "no niche " << name;
    return niche;
}

} // namespace TangramTesting
