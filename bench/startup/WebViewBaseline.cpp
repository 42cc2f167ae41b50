// The page baseline of the start-up benchmark: a bare program that opens one QtWebEngine view on
// the address it is given, with the browser flags the client gives, and prints "loaded" once the
// page has loaded.
//   bench_startup_webview URL
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup_webview URL\n");
        return 2;
    }
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (geteuid() == 0)
        flags += " --no-sandbox";
    flags += " --force-device-scale-factor=1 --autoplay-policy=no-user-gesture-required";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, [](bool ok) {
        std::puts(ok ? "loaded" : "failed");
        std::fflush(stdout);
    });
    view.resize(1080, 650);
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
