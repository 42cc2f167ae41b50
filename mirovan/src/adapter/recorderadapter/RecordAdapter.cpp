/*
 * Picks the recorder for the process and holds the one adapter that drives it. initRecordAdapter
 * weighs two settings and the readiness of the recorders and fills a shared state; changeToBackup
 * later reads that state to replace the first choice, at most once. The first creates the adapter
 * without initialising it, while the second also calls initialize. The shared blocking send that
 * adapters use to reach a recorder window is here too.
 */
#include "adapter/recorderadapter/RecordAdapter.h"

#include "ClientContext.h"
#include "adapter/recorderadapter/OBSRecordAdapter.h"
#include "adapter/recorderadapter/TrtcRecordAdapter.h"
#include "adapter/recorderadapter/ZegoRecordAdapter.h"
#include "report/ReportFunctions.h"

#include "win32/msg/Messages.h"

#include <QDebug>

#include <memory>

namespace {

struct Choice
{
    // Null before the choice is made, when no recorder was ready, and after a switch that found no
    // ready backup.
    std::unique_ptr<RecordAdapter> current;
    // Remembers which branch the first choice took; changeToBackup goes by this and does not read
    // the setting again.
    bool zegoFirst = false;
    // True once the single switch is spent, be it at the first choice, by a later switch or by a
    // failed attempt at one.
    bool backup = false;
};

Choice &choice()
{
    static Choice state;
    return state;
}

void noReplay(const char *reason)
{
    qWarning() << reason;
    qWarning() << "RecordAdapter::init record fail, this class will no replay";
}

} // namespace

RecordAdapter::~RecordAdapter() = default;

QString RecordAdapter::configValue(const char *key)
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getConfigValue(QString::fromLatin1(key)) : QString();
}

void RecordAdapter::setRecordMicrophone(const QString &id)
{
    m_microphoneId = id;
}

void RecordAdapter::setRecordSpeaker(const QString &id)
{
    m_speakerId = id;
}

void RecordAdapter::setRecordType(const int type)
{
    m_recordType = type;
}

RecordAdapterSignal *RecordAdapter::signalObject()
{
    // Made on first use rather than before main, so it is never made ahead of Qt; kept to the end.
    static RecordAdapterSignal *relay = new RecordAdapterSignal();
    return relay;
}

RecordAdapter *RecordAdapter::current()
{
    return choice().current.get();
}

bool RecordAdapter::isBackup()
{
    return choice().backup;
}

// Just the text "1" turns the setting on; an absent setting or a missing client context gives an
// empty text and so counts as off.
bool RecordAdapter::useZegoRecordFirst()
{
    return configValue("useZegoRecordFirst") == QLatin1String("1");
}

bool RecordAdapter::privacyRecord()
{
    return configValue("privacyRecord") == QLatin1String("1");
}

// Destroys the adapter without calling uninitialize, so a recorder program that it started gets no
// quit command from here.
void RecordAdapter::resetChoice()
{
    Choice &state = choice();
    state.current.reset();
    state.zegoFirst = false;
    state.backup = false;
}

void RecordAdapter::initRecordAdapter()
{
    qInfo() << "RecordAdapter::initRecordAdapter";
    Choice &state = choice();
    // A repeated call keeps the existing adapter. If no recorder was ready the first time, current
    // is still null and the call chooses anew.
    if (state.current)
        return;
    const bool privacy = privacyRecord();
    if (useZegoRecordFirst()) {
        state.zegoFirst = true;
        if (ZegoRecordAdapter::isReadyToStart()) {
            qInfo() << "RecordAdapter::create zegoRecordAdapter";
            state.current = std::make_unique<ZegoRecordAdapter>();
            return;
        }
        // Set before the backup's own readiness is known: falling back here already uses up the
        // switch, so changeToBackup will refuse from now on.
        state.backup = true;
        if (!privacy) {
            qInfo() << "RecordAdapter::zego is not ready to start,change to backup:obs";
            state.current = std::make_unique<OBSRecordAdapter>();
        } else if (TrtcRecordAdapter::isReadyToStart()) {
            qInfo() << "RecordAdapter::zego is not ready to start,change to backup:trtc";
            state.current = std::make_unique<TrtcRecordAdapter>();
        } else {
            noReplay("RecordAdapter::is not ready to start,start trtc recorder fail");
        }
        return;
    }
    // The privacy setting rules out the OBS recorder, here and in each fallback. Without it OBS is
    // taken with no readiness test.
    if (!privacy) {
        qInfo() << "RecordAdapter::create obsRecordAdapter";
        state.current = std::make_unique<OBSRecordAdapter>();
        return;
    }
    if (TrtcRecordAdapter::isReadyToStart()) {
        qInfo() << "RecordAdapter::create TrtcRecordAdapter";
        state.current = std::make_unique<TrtcRecordAdapter>();
        return;
    }
    state.backup = true;
    qInfo() << "RecordAdapter::trtc is not ready to start,change to backup:zego";
    if (ZegoRecordAdapter::isReadyToStart()) {
        qInfo() << "RecordAdapter::create ZegoRecordAdapter";
        state.current = std::make_unique<ZegoRecordAdapter>();
    } else {
        noReplay("RecordAdapter::is not ready to start,start zego recorder fail");
    }
}

bool RecordAdapter::changeToBackup()
{
    Choice &state = choice();
    if (state.backup) {
        qInfo() << "RecordAdapter::changeToBackup:already backup recorder,return false";
        return false;
    }
    const bool privacy = privacyRecord();
    // By the time this runs the old adapter is gone, so current() stays null; marking the switch
    // as spent makes further calls return at once.
    const auto giveUp = [&state](const char *reason) {
        qWarning() << reason;
        qWarning() << "RecordAdapter::changeToBackup init record fail, this class will no replay";
        state.backup = true;
        return false;
    };
    if (state.zegoFirst) {
        if (!qobject_cast<ZegoRecordAdapter *>(state.current.get())) {
            qWarning() << "RecordAdapter::changeToBackup:zego recorder is first select,but recorderAdapter is null";
            return false;
        }
        // uninitialize has to come before the reset, as it is virtual and needs the complete
        // adapter to let go of its recorder.
        state.current->uninitialize();
        state.current.reset();
        if (privacy) {
            if (!TrtcRecordAdapter::isReadyToStart())
                return giveUp("RecordAdapter::changeToBackup:change to trtc,but is not ready to start");
            state.current = std::make_unique<TrtcRecordAdapter>();
            qInfo() << "RecordAdapter::changeToBackup:change to trtc";
        } else {
            state.current = std::make_unique<OBSRecordAdapter>();
            qInfo() << "RecordAdapter::changeToBackup:change to obs";
        }
    } else {
        const bool expected = privacy ? qobject_cast<TrtcRecordAdapter *>(state.current.get()) != nullptr
                                      : qobject_cast<OBSRecordAdapter *>(state.current.get()) != nullptr;
        if (!expected) {
            qWarning() << (privacy ? "RecordAdapter::changeToBackup:trtc recorder is first select,but trtc Recorder is null"
                                   : "RecordAdapter::changeToBackup:obs recorder is first select,but obsRecorder is null");
            return false;
        }
        state.current->uninitialize();
        state.current.reset();
        if (!ZegoRecordAdapter::isReadyToStart())
            return giveUp("RecordAdapter::changeToBackup:change to zego,but is not ready to start");
        state.current = std::make_unique<ZegoRecordAdapter>();
        qInfo() << "RecordAdapter::changeToBackup:change to zego";
    }
    // initialize returns nothing, so true means that a backup adapter was put in place, not that
    // its recorder came up.
    state.current->initialize();
    state.backup = true;
    return true;
}

bool RecordAdapter::sendMessageToRecorder(HWND recorderWnd, HWND hostWnd, const COPYDATASTRUCT &data,
                                          const QString &reportName, int timeoutMs)
{
    // The call waits for the recorder's answer up to timeoutMs, so the memory behind data has to
    // stay valid just until it returns.
    const DWORD error =
        win32::SendMessageTimeout(recorderWnd, WM_COPYDATA, WPARAM(hostWnd), data, SMTO_NORMAL, UINT(timeoutMs), nullptr);
    if (error == ERROR_SUCCESS)
        return true;
    // With reportName "x", a time-out gives "x-send-error-timeout" and error 5 gives
    // "x-send-error-other-5".
    const QString event = error == ERROR_TIMEOUT ? reportName + QStringLiteral("-send-error-timeout")
                                                 : reportName + QStringLiteral("-send-error-other-") + QString::number(error);
    reportRecordMessage(event);
    qWarning().noquote() << "RecordAdapter::sendMessageToRecorder fail:" + event;
    return false;
}
