// A recorder program for the tests: the shared entry with an adapter that writes each call it
// gets to the file named by QOR_RECORDER_PEER_JOURNAL, one line a call.
#include "RecordAdapter.h"
#include "RecorderMain.h"
#include "RecorderOptions.h"

#include "win32/sync/NamedGuard.h"

#include <QFile>
#include <QThread>

namespace {

class JournalAdapter : public recorder::RecordAdapter
{
public:
    using RecordAdapter::RecordAdapter;
    void initialize() override
    {
        m_initialized = true;
        const recorder::RecorderOptions &o = recorder::options();
        note(QStringLiteral("initialize sdkAppId=%1 signKey=%2 rate=%3 type=%4")
                 .arg(o.sdkAppId, o.signKey.isEmpty() ? QStringLiteral("none") : QStringLiteral("given"))
                 .arg(o.audioSampleRate)
                 .arg(o.businessType));
    }
    void uninitialize() override { note(QStringLiteral("uninitialize")); }
    void startCloudRecord(const QString &url, const QString &streamId) override
    {
        note(QStringLiteral("startCloudRecord %1 %2").arg(url, streamId));
        m_cloudRecording = true;
    }
    void stopCloudRecord() override
    {
        note(QStringLiteral("stopCloudRecord"));
        m_cloudRecording = false;
    }

private:
    static void note(const QString &line)
    {
        QFile journal(qEnvironmentVariable("QOR_RECORDER_PEER_JOURNAL"));
        if (journal.open(QIODevice::Append))
            journal.write(line.toUtf8() + '\n');
    }
};

} // namespace

int main(int argc, char **argv)
{
    recorder::RecorderProgram program;
    program.guardKey = QStringLiteral("ZegoWriter-C9B6BC96-DD50-2080-44FA-012B0F56AFD2");
    program.windowName = QStringLiteral("ZegoRMainWindow");
    program.logFolder = QStringLiteral("/zegoreclog");
    program.logPrefix = QStringLiteral("/zegor_");
    program.createAdapter = [](QObject *parent) { return new JournalAdapter(parent); };
    // A twin that hangs before it has a window: it holds the guard and does nothing more.
    if (qEnvironmentVariableIsSet("QOR_RECORDER_PEER_HANG")) {
        win32::NamedGuard guard(program.guardKey);
        if (!guard.create())
            return 3;
        QFile ready(qEnvironmentVariable("QOR_RECORDER_PEER_HANG"));
        ready.open(QIODevice::WriteOnly);
        ready.close();
        QThread::sleep(120);
        return 0;
    }
    return recorder::recorderMain(argc, argv, program);
}
