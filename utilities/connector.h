#pragma once
// Connector ("Orvale.Utilities.UI.Connector"): stretches and turns a UI bar so that it runs from
// one UI element to another: the bar's left-edge middle sits on `from`, its width is the distance
// to `to` in canvas units and it is turned towards `to`. Connect() lays it one frame later (so the
// elements have their layout); `connectEveryFrame` re-lays it after every frame's updates.

#include "engine/core/component.h"

namespace Engine {
class Canvas;
class UIRect;
} // namespace Engine

namespace Orvale::Utilities::UI {

class Connector : public Engine::Component {
public:
    /// The canvas of `line` (nearest among it and its ancestors), found on first use and kept.
    Engine::Canvas* Canvas();
    /// Lays the bar one frame later, replacing a lay still waiting; nothing when an element is missing.
    void Connect();
    /// Lays the bar now.
    void ActuallyConnect();

    Engine::Ref<Engine::UIRect> from;
    Engine::Ref<Engine::UIRect> to;
    Engine::Ref<Engine::UIRect> line;
    Engine::Ref<Engine::Canvas> canvas;
    bool connectEveryFrame = false;

protected:
    void AfterUpdates() override;

private:
    Engine::Routine ConnectRoutine();
};

} // namespace Orvale::Utilities::UI
