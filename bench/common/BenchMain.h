#pragma once
// The start every Google Benchmark program here shares, before its application object.
#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace qorbench {

// Takes the benchmark library's flags off the command line and picks the offscreen platform unless
// the run names one. False when flags are left that the library does not know (it has said which).
inline bool startBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

} // namespace qorbench
