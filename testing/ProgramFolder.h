#pragma once
// Runs the current test again in a private program folder, so a test that puts programs or files
// beside the program never meets (or changes) what the build deployed there: a hard link of the
// test program, copies of the listed folders and files of the real program folder, and stand-ins
// under the listed names (links of the tovrin stub, which record their arguments in
// stubArgumentsFile()). Inside the copy runInProgramFolder() is true and the test's body runs;
// outside it the copy's verdict is the test's, and the body is skipped.
#include <QString>
#include <QStringList>

namespace qortest {

struct ProgramFolderContents
{
    QStringList stubs;   // program names the tovrin stub stands in for
    QStringList folders; // folders copied (their files, not sub-folders)
    QStringList files;   // single files copied
};

bool runInProgramFolder(const ProgramFolderContents &contents);
// The file the stand-ins record their arguments in (one JSON array per start).
QString stubArgumentsFile();

} // namespace qortest
