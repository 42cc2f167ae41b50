#pragma once
// The client's application object: its InitInstance is the whole start-up (banner, one copy per
// machine, crash dumps, the command line, the main window of the user's role) and runs the
// program's only message loop.
#include "mfc/WinApp.h"

namespace tessaly {

enum class MainWindowKind { Classic, Student, Assistant, Teacher };

// Tested in this order: publish mode with a student-like role, the assistant, a teacher;
// everything else gets the classic window.
MainWindowKind mainWindowKindFor(bool publishMode, int role);

// The linked recorder library's camera preview becomes the one the main windows call.
void installRecorderPreview();

class CTessalyApp : public CWinApp
{
public:
    CTessalyApp();
    // Always FALSE: the loop inside it is the program's only one.
    BOOL InitInstance() override;
    // True when this start must stop because another copy runs (its window restored, or it
    // could not be ended).
    static bool checkSingleInstance();
};

} // namespace tessaly
