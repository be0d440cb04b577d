#pragma once
// DrawExporter ("DrawExporter"): turns the export card into a picture in the gallery. For now a
// stand-in: Export reports that the export is not available and does nothing.

#include "engine/core/component.h"

class DrawController;

class DrawExporter : public Engine::Component {
public:
    /// Receives the export's result notices.
    Engine::Ref<DrawController> drawController;

    /// Exports the export card; the stand-in logs an error and does nothing.
    void Export();
};
