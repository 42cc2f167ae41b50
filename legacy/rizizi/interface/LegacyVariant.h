#pragma once
// Switches the shared whiteboard classes to this library's behaviour: command 13 changes a
// stroke, strokes take the legacy binary form, a stroke of an unknown type is dropped without a
// log line, and a picture without a path is chosen in a dialog.
void useLegacyVariant();
