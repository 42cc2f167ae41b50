// Stand-in for the crash and log uploader: records its command line and the data of every
// message its local server takes, one JSON object a line appended to $KESTRUN_FAKE_RECORD:
//   {"pid", "name", "args": [...]}      at start
//   {"pid", "event": "listening"}       once the server is up ("failed" when the name is taken,
//                                       for two seconds, and the program ends, as the uploader keeps
//                                       one instance)
//   {"pid", "data": text}               per message
// It ends by itself after a minute, so a test that fails leaves nothing running for long.
#include "utils/localserver/LocalServerWrapper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

constexpr int kLifetimeMs = 60000;
// A predecessor that was just ended may still hold the name for a moment.
constexpr int kListenRetryMs = 2000;
const char kUploaderServer[] = "2639f41d-ce3f-4eda-a65f-7a9647a27906";

void record(QJsonObject line)
{
    line.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
    QFile file(qEnvironmentVariable("KESTRUN_FAKE_RECORD"));
    if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // One write per line: lines of two uploaders never interleave.
    file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    record({{"name", QFileInfo(QCoreApplication::applicationFilePath()).fileName()},
            {"args", QJsonArray::fromStringList(app.arguments().mid(1))}});
    LocalServerWrapper server;
    QObject::connect(&server, &LocalServerWrapper::signal_recvdata, [](const QString &data) {
        record({{"data", data}});
    });
    QElapsedTimer waited;
    waited.start();
    while (!server.startServer(QString::fromLatin1(kUploaderServer))) {
        if (waited.elapsed() > kListenRetryMs) {
            record({{"event", "failed"}});
            return 1;
        }
        QThread::msleep(100);
    }
    record({{"event", "listening"}});
    QTimer::singleShot(kLifetimeMs, &app, &QCoreApplication::quit);
    return app.exec();
}
