// Stand-in for the updater and the other companion programs in the client's tests.
//   Copied as "tovrin": appends its arguments as one line to the file named by
//   QOR_TOVRIN_STUB_RECORD, and when QOR_TOVRIN_STUB_NOTICE holds a text and the command line
//   has "--masterhwnd=<handle>", sends that text to the window as the update notice
//   (WM_COPYDATA, dwData 0); prints "sent <status>" and ends.
//   Under any other name ("update", "tessaly", "mirovan" in the launcher's tests): when
//   QOR_TOVRIN_STUB_ARGS names a file, appends one line to it, a JSON array of its name and its
//   arguments as received, and ends; otherwise prints "ready" and idles until it is ended, holding
//   the named guard QOR_TOVRIN_STUB_GUARD names while it runs (a copy that is hung or still starting).
#include "win32/msg/Messages.h"
#include "win32/sync/NamedGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The name it was started under: the copy's folder may be gone by now (the test that made it
    // ended), and /proc would then name the program "tovrin (deleted)".
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (name != QLatin1String("tovrin")) {
        const QString argumentsFile = qEnvironmentVariable("QOR_TOVRIN_STUB_ARGS");
        if (!argumentsFile.isEmpty()) {
            QJsonArray line{name};
            for (const QString &argument : app.arguments().mid(1))
                line.append(argument);
            QFile file(argumentsFile);
            if (file.open(QIODevice::Append))
                file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
            return 0;
        }
        win32::NamedGuard guard(qEnvironmentVariable("QOR_TOVRIN_STUB_GUARD"));
        if (!guard.name().isEmpty() && !guard.create()) {
            std::puts("guard taken");
            return 1;
        }
        std::puts("ready");
        std::fflush(stdout);
        // Ended by the test or the client; never outlives a forgotten test for long.
        QTimer::singleShot(120000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    const QStringList arguments = app.arguments().mid(1);
    const QString record = qEnvironmentVariable("QOR_TOVRIN_STUB_RECORD");
    if (!record.isEmpty()) {
        QFile file(record);
        if (file.open(QIODevice::Append))
            file.write(arguments.join(QLatin1Char(' ')).toUtf8() + '\n');
    }
    const QByteArray notice = qgetenv("QOR_TOVRIN_STUB_NOTICE");
    HWND master = 0;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("--masterhwnd=")))
            master = HWND(argument.mid(13).toUInt());
    }
    if (notice.isEmpty() || master == 0)
        return 0;
    QByteArray bytes = notice;
    const COPYDATASTRUCT data{0, DWORD(bytes.size()), bytes.data()};
    DWORD_PTR result = 0;
    const DWORD status = win32::SendMessageTimeout(master, WM_COPYDATA, 0, data, SMTO_NORMAL, 10000, &result);
    std::printf("sent %u\n", status);
    std::fflush(stdout);
    return status == ERROR_SUCCESS ? 0 : 1;
}
