// The legacy whiteboard test server as a program, for tests whose process must not hold the
// generated message classes twice: listens on 127.0.0.1 ("--port N", 0 for any) and prints the
// port as the first line. Line commands on standard input:
//   frame <cmd id hex> <seq> <body hex or -> [cipher mode]   send a frame to every connection
//   raw <hex> [piece]                                        send bytes, optionally in pieces
//   received                                                 one line per recorded frame
//   connections                                              the number of open connections
//   await <connections|frames> <n>                           answers "<what> <n>" once there are
//                                                            n open connections or recorded frames,
//                                                            "timeout" after 30 s
//   close                                                    close every connection
#include "LegacyWhiteboardServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray hexArgument(const QString &text)
{
    return text == QLatin1String("-") ? QByteArray() : QByteArray::fromHex(text.toLatin1());
}

void command(qortest::LegacyWhiteboardServer &server, const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString &verb = words.first();
    if (verb == QLatin1String("frame") && words.size() >= 4) {
        const qint8 mode = words.size() > 4 ? qint8(words[4].toInt()) : 0;
        server.sendFrame(words[1].toUInt(nullptr, 16), words[2].toUInt(), hexArgument(words[3]), mode);
    } else if (verb == QLatin1String("raw") && words.size() >= 2) {
        server.sendRaw(hexArgument(words[1]), words.size() > 2 ? words[2].toInt() : 0);
    } else if (verb == QLatin1String("received")) {
        for (const auto &frame : server.received())
            std::printf("frame %x %u %u %d %s\n", frame.cmdId, frame.seq, frame.totalLength, int(frame.cipherMode),
                        frame.body.isEmpty() ? "-" : frame.body.toHex().constData());
        std::printf("end\n");
    } else if (verb == QLatin1String("connections")) {
        std::printf("connections %d\n", server.connectionCount());
    } else if (verb == QLatin1String("await") && words.size() >= 3) {
        // Lets a test wait on the event instead of asking again and again.
        const int count = words[2].toInt();
        const bool frames = words[1] == QLatin1String("frames");
        const bool reached = frames ? server.waitForFrames(count, 30000) : server.waitForConnections(count, 30000);
        if (reached)
            std::printf("%s %d\n", frames ? "frames" : "connections", count);
        else
            std::printf("timeout\n");
    } else if (verb == QLatin1String("close")) {
        server.closeConnections();
    } else {
        std::fprintf(stderr, "unknown command: %s\n", qPrintable(line));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port, 0 for any."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(app);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "bad port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    qortest::LegacyWhiteboardServer server;
    if (!server.start(quint16(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);

    QTextStream input(stdin);
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        const QString line = input.readLine();
        if (line.isNull()) {
            app.quit(); // standard input closed: the test is done with us
            return;
        }
        command(server, line);
    });
    return app.exec();
}
