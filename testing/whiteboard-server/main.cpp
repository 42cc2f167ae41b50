// The whiteboard server as a program for the demo stack: listens on 127.0.0.1 and serves until
// it is ended. "--port N" picks the port (0, the default, a free one); "--heartbeat MS" sends
// heartbeats at that period. The port is printed as the first line.
#include "WhiteboardServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port, 0 for any."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption heartbeatOption(QStringLiteral("heartbeat"), QStringLiteral("Heartbeat period in ms."),
                                             QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.addOption(heartbeatOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "bad port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    qortest::WhiteboardServer server;
    if (!server.start(quint16(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    server.setHeartbeatInterval(parser.value(heartbeatOption).toInt());
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
