/*
 * Registers the abstract map screen with its one operation, CompletedLevel.
 */
#include "tangram/tangram_map_screen.h"

ORVALE_REGISTER_TYPE(TangramMapScreen, "TangramMapScreen") {
    type.Operation("CompletedLevel", &TangramMapScreen::CompletedLevel);
}
