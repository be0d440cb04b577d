#pragma once
// Sets, for the scene it sits in, whether the system back key leaves the app or reaches the
// app's own code as the escape key. The setting is global and stays as last set.

#include "engine/core/component.h"

class BackButtonLeavesApp : public Engine::Component {
public:
    bool defaultSceneBehaviour = false;

protected:
    void BeforeFirstFrame() override;
};
