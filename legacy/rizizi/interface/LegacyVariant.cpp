/*
 * Turns on six switches in the shared LibrarySettings instance and touches nothing else, so
 * calling it again is harmless.
 */
#include "interface/LegacyVariant.h"

#include "interface/LibrarySettings.h"

void useLegacyVariant()
{
    LibrarySettings::BoardVariant &variant = LibrarySettings::instance()->variant;
    variant.storeUpdates = true;
    variant.legacyStrokeForm = true;
    variant.quietUnknownStrokes = true;
    variant.pictureDialog = true;
    variant.legacySizeTip = true;
    variant.pageIsRoomPage = true;
}
