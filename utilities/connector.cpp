/*
 * Lays a bar between two UI elements, either on request one frame later or after every frame's
 * updates. Both ways end in ActuallyConnect, which reads world positions, converts the distance to
 * canvas units and sets the bar's pivot, position, width and angle.
 */
#include "utilities/connector.h"

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

#include <cmath>
#include <numbers>

using Orvale::Utilities::UI::Connector;

ORVALE_REGISTER_TYPE(Connector, "Orvale.Utilities.UI.Connector") {
    type.Field("from", &Connector::from)
        .Field("to", &Connector::to)
        .Field("line", &Connector::line)
        .Field("connectEveryFrame", &Connector::connectEveryFrame)
        .Operation("Connect", &Connector::Connect)
        .Operation("ActuallyConnect", &Connector::ActuallyConnect);
}

namespace Orvale::Utilities::UI {

Engine::Canvas* Connector::Canvas() {
    if (!canvas)
        if (Engine::UIRect* l = line.Get())
            canvas = l->sceneObject().GetComponentInParent<Engine::Canvas>();
    return canvas.Get();
}

void Connector::Connect() {
    if (!from || !to || !line)
        return;
    StopRoutine("ConnectRoutine");
    StartRoutine(ConnectRoutine(), "ConnectRoutine");
}

Engine::Routine Connector::ConnectRoutine() {
    co_await Engine::NextFrame();
    ActuallyConnect();
}

void Connector::AfterUpdates() {
    if (connectEveryFrame)
        ActuallyConnect();
}

void Connector::ActuallyConnect() {
    Engine::UIRect* a = from.Get();
    Engine::UIRect* b = to.Get();
    Engine::UIRect* bar = line.Get();
    if (!a || !b || !bar)
        return;
    const Engine::Vec3 start = a->worldPosition();
    const Engine::Vec3 end = b->worldPosition();
    const Engine::Vec3 d{end.x - start.x, end.y - start.y, end.z - start.z};
    Engine::Canvas* c = Canvas();
    const float scale = c ? c->scaleFactor() : 1.0f;
    // The length is divided by the scale below, so zero, negative and NaN scales stop here, before
    // the bar is touched.
    if (!(scale > 0)) {
        Engine::Log::Error("[Connector] the canvas's scale factor is 0; the bar is left as it is", &sceneObject());
        return;
    }
    // The pivot is the point that is placed on the start and turned about, so it is set before the
    // position and the angle.
    bar->SetPivot({0, 0.5f});
    bar->transform().SetPosition(start);
    // With d = (300, 400, 0) and scale 2 the length is 500, the width 250 and the angle about 53.1
    // degrees. A difference in z lengthens the bar but does not affect its angle.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    bar->SetSizeDelta({length / scale, bar->sizeDelta().y});
    const float angle = std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float>;
    bar->transform().SetEulerAngles({0, 0, angle});
}

} // namespace Orvale::Utilities::UI
