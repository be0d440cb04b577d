/*
 * Compares each remaining piece with each remaining niche once a frame and locks the pairs that
 * match in kind, position and angle. A match sets the flags on both parts at once, while the lists
 * are trimmed after the loops, so they shrink together and their sizes stay comparable. When both
 * are empty, levelCompleted stops further work.
 */
#include "tangram/tangram_controller.h"

#include "engine/core/log.h"
#include "tangram/tan.h"
#include "tangram/tan_niche.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/vector3_extensions.h"

#include <algorithm>

ORVALE_REGISTER_TYPE(TangramController, "TangramController") {
    type.Field("tans", &TangramController::tans)
        .Field("niches", &TangramController::niches)
        .Field("positionTolerance", &TangramController::positionTolerance)
        .Field("rotationTolerance", &TangramController::rotationTolerance);
}

void TangramController::EveryFrame() {
    if (levelCompleted)
        return;
    // Unequal lists could never empty together, so nothing is matched and the warning comes back
    // each frame.
    if (tans.size() != niches.size()) {
        Engine::Log::Warning("[TangramController] Tans and Niches are not the same number!", &sceneObject());
        return;
    }
    std::vector<Tan*> snapped;
    std::vector<TanNiche*> filled;
    for (const Engine::Ref<Tan>& tanRef : tans) {
        for (const Engine::Ref<TanNiche>& nicheRef : niches) {
            Tan* tan = tanRef.Get();
            TanNiche* niche = nicheRef.Get();
            // Scene data may name a piece or niche that is gone (or none at all).
            if (!tan || !niche || tan->IsInPosition() || niche->IsFull())
                continue;
            // The id is compared first as the cheapest test. With a rotationTolerance of 5 and a
            // symmetry of 90, a square at 92 degrees matches a niche at 0.
            if (tan->PieceId() != niche->PieceId() ||
                !Orvale::Utilities::Vector3Extensions::Approximately(
                    tan->transform().position(), niche->transform().position(), positionTolerance) ||
                !TangramLevelController::angleApproximatleyEqualsConsideringRotationSymmetry(
                    tan->transform().eulerAngles().z, niche->transform().eulerAngles().z, rotationTolerance,
                    tan->RotationalSymmetry()))
                continue;
            tan->SetIsInPosition(true);
            niche->Fill(tan);
            snapped.push_back(tan);
            filled.push_back(niche);
        }
    }
    // Erasing waits until here because the loops above still iterate over both lists.
    std::erase_if(tans, [&](const Engine::Ref<Tan>& t) {
        return std::find(snapped.begin(), snapped.end(), t.Get()) != snapped.end();
    });
    std::erase_if(niches, [&](const Engine::Ref<TanNiche>& n) {
        return std::find(filled.begin(), filled.end(), n.Get()) != filled.end();
    });
    if (tans.empty() && niches.empty()) {
        levelCompleted = true;
        Engine::Log::Info(
            "YO MAN YOU ARE AWESOME! YOU COMPLETELY COMPLETED THIS EXTREMELY DIFFICULT LEVEL. GOOD "
            "JOOB. REALLY. TODO TO DO T0 D0 T0D0 TODOTODOTODO",
            &sceneObject());
    }
}
