// The client as the updater sees it, for tests. Every start appends a line to $FAKE_MIROVAN_RECORD
// with its arguments and its own file version. With "--check=auto" or "--check=manual" it
// registers "LMVWindow", starts the updater beside it for a check, and records the update notice
// it receives (answering $FAKE_MIROVAN_REPLY, 0 by default; $FAKE_MIROVAN_MASTERPID stands in for
// its process id on the updater's command line, $FAKE_MIROVAN_NOTIFY is passed as "--notify"); a notice that needs an update starts
// the upgrade beside it (unless $FAKE_MIROVAN_UPGRADE is 0) and ends this process, as the client does. With
// "--stay" it keeps running (a minute at most) until it is ended; any other start ends at once.
#include "win32/msg/MessageWindow.h"
#include "win32/process/Process.h"
#include "win32/sysinfo/FileVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int kGiveUpMs = 60000;

void record(QJsonObject line)
{
    line.insert(QStringLiteral("pid"), double(QCoreApplication::applicationPid()));
    line.insert(QStringLiteral("version"), win32::fileVersion(QCoreApplication::applicationFilePath()));
    QFile file(qEnvironmentVariable("FAKE_MIROVAN_RECORD"));
    if (file.open(QIODevice::Append))
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

QStringList updaterArguments(const QString &mode, const QString &action, HWND hwnd)
{
    QStringList extra;
    if (qEnvironmentVariableIsSet("FAKE_MIROVAN_NOTIFY"))
        extra.append(QStringLiteral("--notify=%1").arg(qEnvironmentVariable("FAKE_MIROVAN_NOTIFY")));
    return extra + QStringList{QStringLiteral("--mode=%1").arg(mode), QStringLiteral("--action=%1").arg(action),
            QStringLiteral("--guid=%1").arg(qEnvironmentVariable("FAKE_MIROVAN_GUID", QStringLiteral("0123456789abcdef0123456789abcdef"))),
            QStringLiteral("--masterpid=%1").arg(qEnvironmentVariable("FAKE_MIROVAN_MASTERPID", QString::number(QCoreApplication::applicationPid()))),
            QStringLiteral("--lang=%1").arg(qEnvironmentVariable("FAKE_MIROVAN_LANG", QStringLiteral("cn"))),
            QStringLiteral("--masterhwnd=%1").arg(hwnd)};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QJsonObject start;
    start.insert(QStringLiteral("event"), QStringLiteral("start"));
    start.insert(QStringLiteral("argv"), QJsonArray::fromStringList(app.arguments().mid(1)));
    record(start);

    QString mode;
    for (const QString &a : app.arguments().mid(1)) {
        if (a.startsWith(QLatin1String("--check=")))
            mode = a.mid(8);
    }
    if (mode.isEmpty()) {
        if (!app.arguments().contains(QStringLiteral("--stay")))
            return 0;
        QTimer::singleShot(kGiveUpMs, &app, &QCoreApplication::quit);
        return app.exec();
    }

    // Beside the client, unless the test names another folder's updater.
    const QString updater = qEnvironmentVariableIsSet("FAKE_MIROVAN_UPDATER")
                                ? qEnvironmentVariable("FAKE_MIROVAN_UPDATER")
                                : win32::companionProgramPath(QStringLiteral("tovrin.exe"));
    win32::MessageWindow *window = nullptr;
    window = new win32::MessageWindow(QStringLiteral("LMVWindow"), QStringLiteral("mirovan"),
                                      [&window, updater](MSG *msg, LRESULT *result) {
        if (msg->message != WM_COPYDATA)
            return false;
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
        // The updater writes the notice in the local 8-bit code page, as the client reads it.
        const QString text = QString::fromLocal8Bit(static_cast<const char *>(data->lpData), int(data->cbData));
        QJsonObject line;
        line.insert(QStringLiteral("event"), QStringLiteral("notice"));
        line.insert(QStringLiteral("dwData"), double(data->dwData));
        line.insert(QStringLiteral("text"), text);
        record(line);
        *result = qEnvironmentVariableIntValue("FAKE_MIROVAN_REPLY");
        const QJsonObject notice = QJsonDocument::fromJson(text.toUtf8()).object();
        if (notice.value(QStringLiteral("needUpdate")).toBool() && *result >= 0
            && qEnvironmentVariable("FAKE_MIROVAN_UPGRADE") != QLatin1String("0")) {
            const QString upgradeMode = notice.value(QStringLiteral("isManual")).toBool() ? QStringLiteral("manual")
                                                                                          : QStringLiteral("auto");
            win32::startDetached(updater, updaterArguments(upgradeMode, QStringLiteral("upgrade"), window->hwnd()));
        }
        // The answer travels back after this returns; the client ends a moment later, as the
        // real one does after its own prompt.
        QTimer::singleShot(500, qApp, &QCoreApplication::quit);
        return true;
    }, &app);
    // The check is this process's child: when it has ended, any notice has been handled.
    auto *check = new QProcess(&app);
    QObject::connect(check, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &app,
                     [] { QTimer::singleShot(500, qApp, &QCoreApplication::quit); });
    check->start(updater, updaterArguments(mode, QStringLiteral("checkupdate"), window->hwnd()));
    QTimer::singleShot(kGiveUpMs, &app, &QCoreApplication::quit);
    return app.exec();
}
