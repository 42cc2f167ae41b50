#pragma once
// The start the legacy client's benchmarks share: the benchmark flags taken, Qt's test folders,
// a private runtime folder (the legacy libraries keep their sockets and locks there) and the
// application object.
#include "BenchMain.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace qorbench {

class LegacyBenchApplication
{
public:
    // Null when flags are left that the benchmark library does not know (it has said which).
    static std::unique_ptr<LegacyBenchApplication> start(int &argc, char **argv)
    {
        if (!startBenchmarks(argc, argv))
            return nullptr;
        std::unique_ptr<LegacyBenchApplication> bench(new LegacyBenchApplication);
        QStandardPaths::setTestModeEnabled(true);
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(bench->m_runtime.path() + QStringLiteral("/run")));
        bench->m_app = std::make_unique<QApplication>(argc, argv);
        return bench;
    }

private:
    LegacyBenchApplication() = default;

    QTemporaryDir m_runtime;
    std::unique_ptr<QApplication> m_app;
};

} // namespace qorbench
