// A recorder program for the recording control's tests. It plays the program whose name it is
// started under (zegowriter, trtcwriter, kmrecorder, lmvobs): registers that program's window,
// journals its command line and every message to the file in $QOR_RECPEER_JOURNAL, reads
// "dynamic.ini" on 1038, and on the tests' requests posts events to the client window:
//   1090 lParam=code   post 1041 with the code      1091   post 1044 (microphone error)
//   1092               post 1045 (published)        1093   post 1041 from a wrong window handle
// Behaviours by environment: QOR_RECPEER_WINDOWLESS (never registers a window),
// QOR_RECPEER_COPYDATA_SLEEP_MS (sleeps in WM_COPYDATA), QOR_RECPEER_IGNORE_QUIT (stays on 1040).
#include "win32/msg/MessageWindow.h"
#include "win32/msg/Messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

constexpr UINT kConfigChanged = 1038;
constexpr UINT kQuit = 1040;
constexpr UINT kEvent = 1041;
constexpr UINT kMicError = 1044;
constexpr UINT kPublished = 1045;
constexpr UINT kPostEvent = 1090;
constexpr UINT kPostMicError = 1091;
constexpr UINT kPostPublished = 1092;
constexpr UINT kPostFromWrongWindow = 1093;

void journal(const QString &line)
{
    QFile file(qEnvironmentVariable("QOR_RECPEER_JOURNAL"));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

QString argumentAfter(const QStringList &arguments, const QString &name)
{
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString role = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower();
    const QStringList arguments = app.arguments().mid(1);
    journal(QStringLiteral("start %1 %2").arg(QCoreApplication::applicationPid()).arg(arguments.join(QLatin1Char('|'))));

    QString className = role + QStringLiteral("Class");
    QString title;
    if (role == QLatin1String("zegowriter"))
        title = QStringLiteral("ZegoRMainWindow");
    else if (role == QLatin1String("trtcwriter"))
        title = QStringLiteral("TrtcRMainWindow");
    else if (role == QLatin1String("kmrecorder"))
        title = QStringLiteral("KMRMainWindow");
    else
        className = QStringLiteral("LMVOBSWindowClass");

    const QString handleText = argumentAfter(arguments, QStringLiteral("-hostHandle"));
    const QString dataPath = arguments.contains(QStringLiteral("-datapath"))
                                 ? argumentAfter(arguments, QStringLiteral("-datapath"))
                                 : QCoreApplication::applicationDirPath();
    const int copySleepMs = qEnvironmentVariableIntValue("QOR_RECPEER_COPYDATA_SLEEP_MS");
    const bool ignoreQuit = qEnvironmentVariableIsSet("QOR_RECPEER_IGNORE_QUIT");
    const auto host = [handleText] {
        return handleText.isEmpty() ? win32::FindWindow(QString(), QStringLiteral("LMVWindow")) : HWND(handleText.toUInt());
    };

    std::unique_ptr<win32::MessageWindow> window;
    const auto post = [&](UINT msg, WPARAM from, LPARAM lParam) {
        journal(QStringLiteral("event %1 %2").arg(msg).arg(lParam));
        win32::PostMessage(host(), msg, from, lParam);
    };
    const auto proc = [&](MSG *msg, LRESULT *result) {
        const HWND own = window ? window->hwnd() : 0;
        switch (msg->message) {
        case WM_COPYDATA: {
            const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
            QByteArray bytes(static_cast<const char *>(data->lpData), int(data->cbData));
            const bool terminated = bytes.endsWith('\0');
            if (terminated)
                bytes.chop(1);
            journal(QStringLiteral("copydata %1 %2 %3 %4")
                        .arg(data->dwData)
                        .arg(data->cbData)
                        .arg(terminated ? QStringLiteral("nul") : QStringLiteral("open"), QString::fromUtf8(bytes)));
            if (copySleepMs > 0)
                QThread::msleep(ulong(copySleepMs));
            *result = 1;
            return true;
        }
        case kConfigChanged: {
            QFile ini(dataPath + QStringLiteral("/dynamic.ini"));
            QByteArray text = ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray("<none>");
            text.replace("\r\n", "\\n");
            journal(QStringLiteral("post 1038 ini %1").arg(QString::fromUtf8(text)));
            return true;
        }
        case kQuit:
            journal(QStringLiteral("post 1040"));
            if (!ignoreQuit)
                QCoreApplication::quit();
            return true;
        case kPostEvent:
            post(kEvent, WPARAM(own), msg->lParam);
            return true;
        case kPostMicError:
            post(kMicError, WPARAM(own), 0);
            return true;
        case kPostPublished:
            post(kPublished, WPARAM(own), 0);
            return true;
        case kPostFromWrongWindow:
            post(kEvent, WPARAM(own) + 1000, msg->lParam);
            return true;
        default:
            if (msg->message <= WM_USER)
                return false;
            journal(QStringLiteral("post %1 %2").arg(msg->message).arg(msg->lParam));
            return true;
        }
    };
    if (!qEnvironmentVariableIsSet("QOR_RECPEER_WINDOWLESS"))
        window = std::make_unique<win32::MessageWindow>(className, title, proc);
    // A peer left behind by a failed test does not outlive it for long.
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    const int code = app.exec();
    journal(QStringLiteral("exit %1").arg(QCoreApplication::applicationPid()));
    return code;
}
