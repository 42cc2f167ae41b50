#pragma once
// What the recorder programs' tests share: the client's window that journals the events a
// recorder posts, and the text of a recorder's encrypted log files.
#include "MainWindow.h"
#include "TestSupport.h"
#include "utils/crypto/StringCipher.h"
#include "win32/msg/Messages.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

namespace recordertest {

// This process's windows stay in the runtime folder of its first window, so all its tests and
// the recorders they start share one.
inline QString sharedRuntimeDir()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("run"));
}

// Registered as "LMVWindow"; journals each 1041 with its wParam and lParam.
class HostWindow : public QWidget
{
public:
    explicit HostWindow(const QString &title = QStringLiteral("LMVWindow"))
    {
        setWindowTitle(title);
        hwnd = win32::registerWindow(this, QStringLiteral("LMVWindow"));
    }
    QList<QPair<WPARAM, LPARAM>> events;
    HWND hwnd = 0;

protected:
    bool nativeEvent(const QByteArray &type, void *message, long *result) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (type == "windows_generic_MSG" && msg->message == recorder::RECORDER_MSG_EVENT)
            events.append({msg->wParam, msg->lParam});
        return QWidget::nativeEvent(type, message, result);
    }
};

// The decoded lines of the log files in the folder whose names match the pattern.
inline QString logText(const QString &folder, const QString &pattern)
{
    QString all;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({pattern})) {
        const QByteArray bytes = qortest::readFile(dir.filePath(name));
        for (int pos = 0; pos + 4 <= bytes.size();) {
            const qint32 n = qFromBigEndian<qint32>(reinterpret_cast<const uchar *>(bytes.constData() + pos));
            all += aesDecryptQString(bytes.mid(pos + 4, n), defaultStringCipherKey());
            pos += 4 + n;
        }
    }
    return all;
}

} // namespace recordertest
