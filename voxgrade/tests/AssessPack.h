// The assessment pack in a test's temporary folder.
#pragma once

#include "AssessOracle.h"
#include "OraclePack.h"

namespace voxtest {

inline std::string writeAssessPack(const QTemporaryDir &dir, const std::string &name = "assess.pack")
{
    const std::string path = QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
    writeAssessPackTo(path);
    return path;
}

} // namespace voxtest
