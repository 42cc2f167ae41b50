// The student of the ZEGO relay test: a second classroom client in its own process, on the
// test's signalling server and media relay. It publishes "s1_1", plays "t1_1", prints "READY",
// "SEEN <user id>" for what its seat shows and "MUTED <actor> <0|1>" whenever a "muteAudio"
// acts; its log (standard error) shows the messages that came as side information. Ends when
// its standard input closes.
// Usage: zego-peer <relay port> <signalling address> <data folder>
#include "../../ZegoClassroomClient.h"

#include "MediaPeerLoop.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: zego-peer <relay port> <signalling address> <data folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(folder + "/app");
    QDir().mkpath(folder + "/data");
    qputenv("QOR_APP_DIR", (folder + "/app").toUtf8());
    qputenv("XDG_DATA_HOME", (folder + "/data").toUtf8());
    qputenv("QOR_MEDIA_RELAY", QByteArray("127.0.0.1:").append(argv[1]));
    qortest::writeFile(folder + "/app/app.ini", QByteArray(R"({"appId":"app1"})"));
    if (!ClientContext::initialize()) {
        std::fprintf(stderr, "zego-peer: no client context\n");
        return 1;
    }
    ClientContext *context = ClientContext::instance();
    contexttest::keepAnalyticsLocal(context);
    contexttest::keepReportsLocal(context);
    auto service = std::make_unique<contexttest::ScriptedService>();
    service->userConfig = {{QStringLiteral("businessServerUrl"), contexttest::refusedUrl()}};
    service->classConfig = {{QStringLiteral("classKey"), QStringLiteral("1")}};
    service->classRawReply = QStringLiteral("{\"classKey\":\"1\"}");
    context->replaceBusinessService(std::move(service));
    zegoclassroom::enterClass(context, QString::fromLocal8Bit(argv[2]), "student", "s1");

    QFrame seat;
    seat.resize(320, 240);
    seat.show();
    std::unique_ptr<PlayerAdapter> player = zegoclassroom::join("student", "s1", "t1_1", &seat);
    if (!player) {
        std::fprintf(stderr, "zego-peer: the ZEGO engine did not start\n");
        return 1;
    }
    QObject::connect(StreamSession::instance(), &StreamSession::signal_audioMuted,
                     [](const QString &actorId, bool muted, bool) {
                         std::printf("MUTED %s %d\n", actorId.toUtf8().constData(), int(muted));
                         std::fflush(stdout);
                     });
    const int result = mediapeer::run(app, seat.winId());
    player.reset();
    zegoclassroom::leave();
    ClientContext::uninitialize();
    return result;
}
