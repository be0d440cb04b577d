/*
 * Shows a finished shape with a disc to flick, and plays the level's signal when the disc reports
 * that it was sent. Show stores the level's data and calls reset, which prepares and activates the
 * screen; the disc's swipeSent event leads to OnSwipeSent, which schedules the next reset. That
 * cycle repeats until OnBackButton cancels the pending reset and returns to the map.
 */
#include "tangram/tangram_send_controller.h"

#include "audio/audio_clip_player.h"
#include "audio/sound_effects_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/sprite.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_image.h"
#include "tangram/tangram_map_screen.h"
#include "tangram/tangram_swipe_send.h"
#include "tweens/tween_alpha.h"

#include <string>

ORVALE_REGISTER_TYPE(TangramSendController, "TangramSendController") {
    type.Field("tangramMapController", &TangramSendController::tangramMapController)
        .Field("hfMask", &TangramSendController::hfMask)
        .Field("previewImage", &TangramSendController::previewImage)
        .Field("arrowsTweens", &TangramSendController::arrowsTweens)
        .Field("tutorialPopup", &TangramSendController::tutorialPopup)
        .Field("swipeSend", &TangramSendController::swipeSend)
        .Field("sentLabel", &TangramSendController::sentLabel)
        .Field("signal", &TangramSendController::signal)
        .Operation("OnBackButton", &TangramSendController::OnBackButton)
        .Operation("OnSwipeSent", &TangramSendController::OnSwipeSent)
        .Operation("reset", &TangramSendController::reset);
}

namespace {
constexpr const char* kTag = "[TangramSendController] ";
}

// Leaves out m_swipeListener and m_subscribed, so a copy starts with no subscription. If they were
// copied, destroying the copy would remove the listener that belongs to the source screen.
TangramSendController::TangramSendController(const TangramSendController& other)
    : Component(other), tangramMapController(other.tangramMapController), hfMask(other.hfMask),
      previewImage(other.previewImage), arrowsTweens(other.arrowsTweens), tutorialPopup(other.tutorialPopup),
      swipeSend(other.swipeSend), sentLabel(other.sentLabel), signal(other.signal), tutorialShownOnce(other.tutorialShownOnce) {}

void TangramSendController::OnCreation() {
    Engine::SettingsStore& settings = Engine::SettingsStore::Current();
    const int shown = settings.GetInt(kTutorialShownOnceKey, 0);
    tutorialShownOnce = shown != 0;
    // A stored 0, or no stored value, opens the popup and writes 1, so the next creation reads 1
    // and skips it.
    if (shown == 0) {
        settings.SetInt(kTutorialShownOnceKey, 1);
        if (Engine::SceneObject* popup = tutorialPopup.Get())
            popup->SetActive(true);
        else
            Engine::Log::Error(std::string(kTag) + "No tutorial popup to show", &sceneObject());
    }
    if (TangramSwipeSend* disc = swipeSend.Get()) {
        m_swipeListener = disc->swipeSent.AddListener([this] { OnSwipeSent(); });
        // Remembers the disc that was actually subscribed to, so OnDestroyed unsubscribes from
        // that one even if swipeSend has changed since. The listener captures this screen and must
        // not outlive it.
        m_subscribed = swipeSend;
    } else {
        Engine::Log::Error(std::string(kTag) + "No disc to send with", &sceneObject());
    }
}

void TangramSendController::OnDestroyed() {
    if (TangramSwipeSend* disc = m_subscribed.Get())
        disc->swipeSent.RemoveListener(m_swipeListener);
}

void TangramSendController::Show(std::shared_ptr<Engine::AudioClip> signalClip,
                                 std::shared_ptr<Engine::Sprite> preview) {
    signal = std::move(signalClip);
    // The sprite is set before reset, which sizes the image to whatever sprite it then holds.
    if (Engine::UIImage* image = previewImage.Get())
        image->SetSprite(std::move(preview));
    reset();
}

void TangramSendController::reset() {
    if (Engine::UIImage* image = previewImage.Get())
        image->SetNativeSize();
    if (TangramSwipeSend* disc = swipeSend.Get())
        disc->Reset();
    if (Engine::SceneObject* sent = sentLabel.Get())
        sent->SetActive(false);
    sceneObject().SetActive(true);
    for (const Engine::Ref<Tweens::TweenAlpha>& ref : arrowsTweens)
        if (Tweens::TweenAlpha* arrow = ref.Get()) {
            // A send leaves the arrows stopped at their end value, so they are rewound before
            // playing again.
            arrow->ResetToBeginning();
            arrow->PlayForward(false);
        }
}

void TangramSendController::OnSwipeSent() {
    if (signal)
        SoundEffectsManager::Instance()->Play(signal, SoundEffectsManager::Priority::signal, 0);
    else
        Engine::Log::Error(std::string(kTag) + "No signal to send", &sceneObject());
    for (const Engine::Ref<Tweens::TweenAlpha>& ref : arrowsTweens)
        if (Tweens::TweenAlpha* arrow = ref.Get()) {
            // Stopped first, so that the running tween does not overwrite the end value sampled
            // next.
            arrow->Stop();
            arrow->Sample(1, true);
        }
    if (AudioClipPlayer* mask = hfMask.Get())
        mask->Play();
    if (Engine::SceneObject* sent = sentLabel.Get())
        sent->SetActive(true);
    // Keeps one reset pending at most: a second send 1 second after the first moves the reset from
    // 2.5 to 3.5 seconds.
    CancelInvoke("reset");
    Invoke("reset", kResetDelay);
}

void TangramSendController::OnBackButton() {
    // A reset still pending would activate this screen again after the map has been shown.
    CancelInvoke("reset");
    sceneObject().SetActive(false);
    if (TangramMapScreen* map = tangramMapController.Get())
        map->Activate();
    else
        Engine::Log::Error(std::string(kTag) + "No map to return to", &sceneObject());
}

void TangramSendController::EveryFrame() {
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
        OnBackButton();
}
