// Test peer of the Windows layer. Modes:
//   sleep                   idle until killed
//   guard <name>            hold a named guard until killed
//   selfkill                try to end processes of its own name; print what happened
//   window <class> <title>  a registered widget answering the messages below
//   console <quit|stay>     prints "ctrl <type>" at each console control notice; quits with
//                           code 3 on the first, or stays
// Prints "ready" (and the window handle) once set up.
#include "win32/console/ConsoleCtrl.h"
#include "win32/msg/Messages.h"
#include "win32/process/Process.h"
#include "win32/sync/NamedGuard.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <cstdio>

namespace {

// Message numbers shared with the tests.
constexpr UINT kSleep = WM_USER + 1;    // sleeps lParam ms, answers 7
constexpr UINT kQuit = WM_USER + 2;     // posted: quit
constexpr UINT kCallBack = WM_USER + 3; // sends kAsked(lParam) to the window wParam, answers its reply + 1
constexpr UINT kRecord = WM_USER + 4;   // posted with lParam 1, 2, 3...: checks the order
constexpr UINT kReport = WM_USER + 5;   // answers misordered * 1000000 + received
constexpr UINT kRename = WM_USER + 6;   // sets the title "renamed-<lParam>"
constexpr UINT kAsked = WM_USER + 10;

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

class PeerWindow : public QWidget
{
protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<MSG *>(message);
        switch (msg->message) {
        case WM_COPYDATA: {
            // Answers dwData * 1000 + cbData and sends the bytes back to the window in wParam.
            const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
            *result = long(data->dwData * 1000 + data->cbData);
            if (msg->wParam != 0) {
                COPYDATASTRUCT back{data->dwData + 1, data->cbData, data->lpData};
                (void)win32::SendMessageTimeout(HWND(msg->wParam), WM_COPYDATA, 0, back, SMTO_BLOCK, 5000, nullptr);
            }
            return true;
        }
        case kSleep:
            QThread::msleep(ulong(msg->lParam));
            *result = 7;
            return true;
        case kQuit:
            QCoreApplication::quit();
            return true;
        case kCallBack: {
            DWORD_PTR reply = 0;
            const DWORD error = win32::SendMessageTimeout(HWND(msg->wParam), kAsked, 0, msg->lParam, SMTO_NORMAL,
                                                          3000, &reply);
            *result = error == ERROR_SUCCESS ? long(reply) + 1 : -long(error);
            return true;
        }
        case kRecord:
            if (msg->lParam != m_lastRecord + 1)
                ++m_misordered;
            m_lastRecord = msg->lParam;
            ++m_received;
            return true;
        case kReport:
            *result = m_misordered * 1000000 + m_received;
            return true;
        case kRename:
            setWindowTitle(QStringLiteral("renamed-%1").arg(msg->lParam));
            return true;
        default:
            return false;
        }
    }

private:
    long m_lastRecord = 0;
    long m_misordered = 0;
    long m_received = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("sleep")) {
        say("ready");
        return app.exec();
    }
    if (mode == QLatin1String("record")) {
        // record <file> <exit code> <arguments...>: the arguments one a line, then the exit.
        QFile out(args.value(1));
        if (out.open(QIODevice::WriteOnly))
            out.write(args.mid(3).join(QLatin1Char('\n')).toUtf8());
        return args.value(2).toInt();
    }
    if (mode == QLatin1String("guard")) {
        win32::NamedGuard guard(args.value(1));
        say(guard.create() ? "ready" : "exists");
        return app.exec();
    }
    if (mode == QLatin1String("selfkill")) {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const int ended = win32::terminateProcessesByName(self + QStringLiteral(".EXE"));
        const DWORD selfError = win32::terminateProcess(win32::currentProcessId());
        const bool foundSelf = win32::isProcessRunning(self) == win32::currentProcessId();
        say(QByteArray("ended ") + QByteArray::number(ended) + " self-error " + QByteArray::number(selfError)
            + " found-self " + (foundSelf ? "yes" : "no"));
        return 0;
    }
    if (mode == QLatin1String("console")) {
        const bool quit = args.value(1) == QLatin1String("quit");
        win32::SetConsoleCtrlHandler(&app, [quit](DWORD type) {
            say("ctrl " + QByteArray::number(type));
            if (quit)
                QCoreApplication::exit(3);
        });
        say("ready");
        return app.exec();
    }
    if (mode == QLatin1String("window")) {
        PeerWindow window;
        window.setWindowTitle(args.value(2));
        const HWND hwnd = win32::registerWindow(&window, args.value(1));
        say("ready " + QByteArray::number(hwnd));
        return app.exec();
    }
    say("unknown mode");
    return 2;
}
