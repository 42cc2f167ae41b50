#pragma once
// Switches the shared whiteboard classes to this library's behaviour: command 13 changes a
// stroke, strokes take the legacy binary form, and a picture without a path is chosen in a dialog.
void useLegacyVariant();
