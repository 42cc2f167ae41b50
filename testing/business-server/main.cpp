// The loopback business server as a program, for scripts and the demo class:
//   business-server [--port N] [--data FILE]
// prints the address it listens on and serves until it is ended.
#include "BusinessServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback business server"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port, 0 for any free one."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Canned users and classes."),
                                        QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        QTextStream(stderr) << "business-server: invalid port " << parser.value(portOption) << '\n';
        return 2;
    }
    qortest::BusinessServer server(parser.value(dataOption));
    if (!server.start(quint16(port))) {
        QTextStream(stderr) << "business-server: cannot listen on port " << port << '\n';
        return 1;
    }
    QTextStream(stdout) << "listening on " << server.url() << Qt::endl;
    return app.exec();
}
