/*
 * Passes the scene's back key choice to the engine's global input setting, before the component's
 * first frame.
 */
#include "app/back_button_leaves_app.h"

#include "engine/input/input.h"

ORVALE_REGISTER_TYPE(BackButtonLeavesApp, "BackButtonLeavesApp") {
    type.Field("defaultSceneBehaviour", &BackButtonLeavesApp::defaultSceneBehaviour);
}

void BackButtonLeavesApp::BeforeFirstFrame() {
    Engine::Input::SetBackButtonLeavesApp(defaultSceneBehaviour);
}
