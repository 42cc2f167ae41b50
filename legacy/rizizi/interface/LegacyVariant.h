#pragma once
// Switches the shared whiteboard classes to this library's behaviour: command 13 changes a
// stroke, and strokes take the legacy binary form.
void useLegacyVariant();
