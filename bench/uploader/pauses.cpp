// CPU time of a failing upload: three refused asks with the pauses between them, against the
// wall time they take. Waiting sleeps in the event loop, so the CPU share stays near 0%.
#include "ReportAPISevice.h"
#include "../common/ProcessCpu.h"
#include "LocalPosts.h"
#include "LoopbackPort.h"
#include "report/ReportModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Every ask is refused at once.
    kestrun::UploadFileParam param;
    param.serverUrl = QStringLiteral("http://127.0.0.1:%1/").arg(qortest::closedPort());
    param.fileType = QStringLiteral("log");
    // Its beacons of the failures are refused too, not looked up at the built-in report host.
    kestrun::ReportManager::instance()->setReportUrl(QString::fromLatin1(qortest::kLocalReportUrl));
    const int attempts = 3;
    const double cpuBefore = qorbench::ownCpuMs();
    QElapsedTimer wall;
    wall.start();
    const int answer = kestrun::ReportAPISevice::instance()->requestToUploadEx(param, attempts);
    const double wallMs = double(wall.elapsed());
    const double cpu = qorbench::ownCpuMs() - cpuBefore;
    std::printf("failing upload: %d attempts, answer %d, wall %.0f ms, cpu %.1f ms (%.1f%% of a core)\n", attempts,
                answer, wallMs, cpu, wallMs > 0 ? 100.0 * cpu / wallMs : 0.0);
    return 0;
}
