#pragma once
// Runs the current test again in a private program folder: a hard link of the test program
// beside the launcher's skins, pictures and language tables and the stand-ins "tessaly",
// "mirovan" and "update" (copies of the tovrin stub, which record their arguments). Inside the
// copy runInProgramFolder() is true and the test's body runs; outside it the copy's verdict is
// the test's, and the body is skipped.
#include <QString>

namespace corvinatest {

bool runInProgramFolder();
// The file the stand-ins record their arguments in (one JSON array per start).
QString stubArgumentsFile();

} // namespace corvinatest
