// An action gateway for the client's proxy tests: it journals its command line and each command
// to the file in $QOR_VANTORPEER_JOURNAL and shows "VTMainWindow" after $QOR_VANTORPEER_DELAY_MS.
// It answers command 5 with 2001 (data kind 5, "done:" and the payload), 11 with 2002 (success)
// and 14 with 2003 (failure), and ends on 2000. QOR_VANTORPEER_EXIT makes it exit at once,
// QOR_VANTORPEER_BLOCK_MS makes it sleep in every command.
#include "win32/msg/MessageWindow.h"
#include "win32/msg/Messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

void journal(const QString &line)
{
    QFile file(qEnvironmentVariable("QOR_VANTORPEER_JOURNAL"));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

void reply(WPARAM kind, ULONG_PTR dataKind, QByteArray text)
{
    const HWND client = win32::FindWindow(QString(), QStringLiteral("LMVWindow"));
    text.append('\0');
    COPYDATASTRUCT copy{};
    copy.dwData = dataKind;
    copy.cbData = DWORD(text.size());
    copy.lpData = text.data();
    win32::SendMessageTimeout(client, WM_COPYDATA, kind, copy, SMTO_BLOCK, 10000, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    journal(QStringLiteral("start %1").arg(app.arguments().mid(1).join(QLatin1Char('|'))));
    if (qEnvironmentVariableIsSet("QOR_VANTORPEER_EXIT"))
        return 0;
    const int blockMs = qEnvironmentVariableIntValue("QOR_VANTORPEER_BLOCK_MS");
    std::unique_ptr<win32::MessageWindow> window;
    const auto proc = [&](MSG *msg, LRESULT *result) {
        if (msg->message != WM_COPYDATA)
            return false;
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
        QByteArray bytes(static_cast<const char *>(data->lpData), int(data->cbData));
        const bool terminated = bytes.endsWith('\0');
        if (terminated)
            bytes.chop(1);
        const int command = int(data->dwData);
        journal(QStringLiteral("command %1 %2 %3").arg(command).arg(terminated ? "nul" : "open", QString::fromUtf8(bytes)));
        if (blockMs > 0)
            QThread::msleep(ulong(blockMs));
        *result = 1;
        // Replies go out after this send has returned, as the gateway's do.
        if (command == 5)
            QTimer::singleShot(0, [bytes] { reply(2001, 5, "done:" + bytes); });
        else if (command == 11)
            QTimer::singleShot(0, [] { reply(2002, 1, "note"); });
        else if (command == 14)
            QTimer::singleShot(0, [] { reply(2003, 0, "board"); });
        else if (command == 2000)
            QTimer::singleShot(0, &QCoreApplication::quit);
        return true;
    };
    QTimer::singleShot(qEnvironmentVariableIntValue("QOR_VANTORPEER_DELAY_MS"), [&] {
        window = std::make_unique<win32::MessageWindow>(QStringLiteral("VantorPeerClass"), QStringLiteral("VTMainWindow"), proc);
        journal(QStringLiteral("window"));
    });
    // A peer left behind by a failed test does not outlive it for long.
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    const int code = app.exec();
    journal(QStringLiteral("exit"));
    return code;
}
