#pragma once
// Switches the shared whiteboard classes to this library's behaviour: command 13 changes a
// stroke, strokes take the legacy binary form, a stroke of an unknown type is dropped without a
// log line, a picture without a path is chosen in a dialog, and one too large is refused with the
// legacy text.
void useLegacyVariant();
