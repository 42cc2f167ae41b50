#pragma once
// A teacher's client in private folders with a host window "LMVWindow", the recorder peer
// installed under the names it plays, short timings, and a journal of what the relay announced.
#include "adapter/recorderadapter/RecordAdapter.h"
#include "adapter/recorderadapter/RecorderTimings.h"
#include "model/RunTimeState.h"
#include "tests/ContextFixture.h"
#include "tests/NativeHostWindow.h"

#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <QFile>
#include <QFileInfo>

namespace recordertest {

struct Exception
{
    int code;
    QString text;
};

class RecorderFixture : public contexttest::ContextFixture
{
protected:
    std::unique_ptr<NativeHostWindow> host;
    std::unique_ptr<QObject> receiver;
    QList<Exception> exceptions;
    int started = 0;
    int stopped = 0;
    QStringList servers;

    static QStringList peerNames() { return {"zegowriter", "trtcwriter", "kmrecorder", "lmvobs"}; }

    void SetUp() override
    {
        contexttest::ContextFixture::SetUp();
        // The window messages keep the runtime folder they first used: one for the process.
        static QTemporaryDir runtime;
        qputenv("QOR_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("QOR_RECPEER_JOURNAL", journalPath().toUtf8());
        // The OBS recorder's compatibility mark goes to this test's registry files.
        qputenv("XDG_CONFIG_HOME", temp->filePath(QStringLiteral("config")).toUtf8());
        for (const char *name : {"QOR_RECPEER_WINDOWLESS", "QOR_RECPEER_COPYDATA_SLEEP_MS", "QOR_RECPEER_IGNORE_QUIT"})
            qunsetenv(name);
        RecorderTimings &t = recorderTimings();
        t = RecorderTimings();
        t.windowSearchMs = 50;
        t.checkMs = 300;
        t.startWatchdogMs = 1500;
        t.mediaSdkWatchdogMs = 2500;
        t.publishWatchdogMs = 1500;
        t.closeWaitMs = 50;
        t.sendTimeoutMs = 1500;
        start();
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
        host = std::make_unique<NativeHostWindow>();
        receiver = std::make_unique<QObject>();
        RecordAdapterSignal *relay = RecordAdapter::signalObject();
        QObject::connect(relay, &RecordAdapterSignal::signal_recordException, receiver.get(),
                         [this](int code, const QString &text) { exceptions.append({code, text}); });
        QObject::connect(relay, &RecordAdapterSignal::signal_recordStarted, receiver.get(), [this] { ++started; });
        QObject::connect(relay, &RecordAdapterSignal::signal_recordStopped, receiver.get(), [this] { ++stopped; });
        QObject::connect(relay, &RecordAdapterSignal::signal_recordSeverChanged, receiver.get(),
                         [this](const QString &url) { servers.append(url); });
    }

    void TearDown() override
    {
        RecordAdapter::resetChoice();
        endPeers();
        receiver.reset();
        host.reset();
        contexttest::ContextFixture::TearDown();
        qunsetenv("XDG_CONFIG_HOME");
        recorderTimings() = RecorderTimings();
    }

    // The processes of a program started from this test's application folder (no one else's).
    QList<qint64> ownPeers(const QString &name) const
    {
        QList<qint64> own;
        for (qint64 pid : win32::findProcessesByName(name)) {
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().startsWith(appDir() + '/'))
                own.append(pid);
        }
        return own;
    }
    void endPeers() const
    {
        for (const QString &name : peerNames()) {
            for (qint64 pid : ownPeers(name))
                win32::terminateProcess(pid, name);
        }
    }
    static bool isRunning(qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(pid)); }

    QString journalPath() const { return temp->filePath(QStringLiteral("journal.txt")); }

    // The peer copied to the application folder as `relative` ("zegowriter", "obs/lmvobs").
    void installPeer(const QString &relative)
    {
        const QString target = appFile(relative);
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_TEST_BIN_DIR) + "/recorder-peer", target));
    }

    QStringList journal() const
    {
        return QString::fromUtf8(qortest::readFile(journalPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int journalCount(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : journal())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // Waits until `count` lines start with the prefix; returns the last of them.
    QString waitLine(const QString &prefix, int count = 1, int timeoutMs = 10000) const
    {
        QString last;
        qortest::waitUntil(
            [&] {
                int n = 0;
                for (const QString &line : journal()) {
                    if (line.startsWith(prefix)) {
                        ++n;
                        last = line;
                    }
                }
                return n >= count;
            },
            timeoutMs);
        return journalCount(prefix) >= count ? last : QString();
    }
    void setting(const char *key, const QString &value)
    {
        context()->setConfigValue(QString::fromLatin1(key), value);
    }
    void setInRoom(bool in) { context()->getRunTimeState()->setInRoom(in); }
    static HWND window(const char *title) { return win32::FindWindow(QString(), QString::fromLatin1(title)); }
    // Asks the peer behind the window to post an event to the client.
    static void askPeer(HWND peer, UINT request, LPARAM code = 0) { win32::PostMessage(peer, request, 0, code); }
    bool waitException(int count = 1, int timeoutMs = 10000)
    {
        return qortest::waitUntil([&] { return exceptions.size() >= count; }, timeoutMs);
    }
};

} // namespace recordertest
