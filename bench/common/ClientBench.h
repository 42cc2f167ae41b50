#pragma once
// The client context of a benchmark: a private program folder with its settings files, private
// data and configuration, and no log output in the figures.
#include "ClientContext.h"
#include "LocalPosts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <initializer_list>

namespace qorbench {

// A settings file of the program folder: its name and text.
struct BenchFile
{
    const char *name;
    const char *text;
};

// The client's folders below `dir`: the program folder (`app` below it, or `dir` itself when
// empty) holding the files, and private data and configuration; "app.ini" gets the local posts
// (the built-in report, analytics and time hosts are not on this machine). False when a file was
// not written.
inline bool prepareBenchFolders(const QTemporaryDir &dir, std::initializer_list<BenchFile> files,
                                const QString &app = QString())
{
    const QString appDir = app.isEmpty() ? dir.path() : dir.filePath(app);
    if (!QDir().mkpath(appDir))
        return false;
    for (const BenchFile &file : files) {
        QFile out(appDir + QLatin1Char('/') + QLatin1String(file.name));
        const QByteArray text = qstrcmp(file.name, "app.ini") == 0 ? qortest::withLocalPosts(file.text)
                                                                   : QByteArray(file.text);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) < 0)
            return false;
    }
    qputenv("QOR_APP_DIR", appDir.toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    return true;
}

// The folders of the isolated start, which reads the user's and the class's settings from the
// program folder ("app" below `dir`).
inline bool prepareIsolatedBenchFolders(const QTemporaryDir &dir)
{
    return prepareBenchFolders(dir,
                               {{"app.ini", R"({"appId":"app1","startMode":"testisolated"})"},
                                {"user_config.ini", R"({"businessServerUrl":"http://127.0.0.1:9/"})"},
                                {"class_config.ini", R"({"classKey":"1"})"}},
                               QStringLiteral("app"));
}

// Only the figures and what went wrong: the client's own log lines would drown them.
inline void keepCriticalLinesOnly()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type >= QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

// Call with the application object made; false when the folder or the context failed.
inline bool startBenchClient(const QTemporaryDir &dir, std::initializer_list<BenchFile> files)
{
    if (!prepareBenchFolders(dir, files))
        return false;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return ClientContext::initialize();
}

inline bool startBenchClient(const QTemporaryDir &dir, const char *appIni = R"({"appId":"app1"})")
{
    return startBenchClient(dir, {{"app.ini", appIni}});
}

// The context ended and the log handler given back, before the benchmark library shuts down.
inline void stopBenchClient()
{
    ClientContext::uninitialize();
    qInstallMessageHandler(nullptr);
}

} // namespace qorbench
