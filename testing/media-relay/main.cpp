// The media relay as a program for the demo stack: prints its port, serves until killed.
#include "MediaRelay.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? quint16(QByteArray(argv[1]).toUShort()) : 0;
    qortest::MediaRelay relay;
    if (!relay.start(port)) {
        std::fprintf(stderr, "qor-media-relay: cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    std::printf("%u\n", unsigned(relay.port()));
    std::fflush(stdout);
    return app.exec();
}
