#include "AppGlobals.h"

// Defined in the client's library so that its widgets and their tests read the same values.
QString applicationName;
QString applicationFilePath;
bool hasCustomScheme = false;
