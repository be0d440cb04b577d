#include "tangram/tan_niche.h"

#include "engine/ui/ui_image.h"

ORVALE_REGISTER_TYPE(TanNiche, "TanNiche") {
    type.Field("pieceId", &TanNiche::pieceId).Field("image", &TanNiche::image);
}

void TanNiche::Fill(Tan* /*tan*/) {
    isFull = true;
    // A niche without a filled look still counts as full; it just shows nothing new.
    if (Engine::UIImage* filled = image.Get())
        filled->sceneObject().SetActive(true);
}
