#include "drawing/draw_exporter.h"

#include "drawing/draw_controller.h"
#include "engine/core/log.h"

ORVALE_REGISTER_TYPE(DrawExporter, "DrawExporter") {
    type.Field("drawController", &DrawExporter::drawController).Operation("Export", &DrawExporter::Export);
}

void DrawExporter::Export() {
    Engine::Log::Error("[DrawExporter] The gallery export is not available in this build", &sceneObject());
}
