/*
 * Registers Light as Tweens.Light, with its color as a named field.
 */
#include "tweens/light.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(Light, "Tweens.Light") {
    type.Field("color", &Light::color);
}

} // namespace Tweens
