#pragma once
// The base of the client's recorder adapters and the choice of recorder: at most one adapter
// exists, chosen from the settings "useZegoRecordFirst" and "privacyRecord" and the readiness of
// each recorder, with one switch to a backup recorder for the life of the process. Main thread.
#include "adapter/recorderadapter/RecordAdapterSignal.h"

#include "win32/Win32Types.h"

#include <QHash>
#include <QObject>
#include <QString>

class RecordAdapter : public QObject
{
    Q_OBJECT
public:
    RecordAdapter() = default;
    ~RecordAdapter() override;

    virtual void initialize() = 0;
    virtual void uninitialize() = 0;
    // The capture configuration: the recording manager's keys ("MicDevice", "BaseX", ...).
    virtual void config(const QHash<QString, QString> &table) = 0;
    virtual void setRecordMicrophone(const QString &id);
    virtual void setRecordSpeaker(const QString &id);
    virtual void setRecordType(const int type);
    virtual void startRecord(const QString &streamName, bool serverRecord) = 0;
    // quit: the recorder program ends as well.
    virtual void stopRecord(bool quit) = 0;
    // A recorder runs and a stream is being pushed.
    virtual bool isRecording() const = 0;
    // The recorder program's window is held.
    virtual bool isRecorderRunning() const = 0;
    virtual void enableMicRecord(bool on) = 0;
    virtual void targetWindowResized() = 0;
    virtual int recordType() const { return m_recordType; }

    QString microphoneId() const { return m_microphoneId; }
    QString speakerId() const { return m_speakerId; }

    // Makes the choice when no adapter exists; creates the adapter without initialising it.
    static void initRecordAdapter();
    static RecordAdapter *current();
    static RecordAdapterSignal *signalObject();
    // Replaces the current adapter by the backup one and initialises it; false once a switch was
    // made or tried, or when no backup recorder is ready.
    static bool changeToBackup();
    static bool isBackup();
    static bool useZegoRecordFirst();
    static bool privacyRecord();
    // One WM_COPYDATA to the recorder window (the host window as wParam, SMTO_NORMAL); a failure
    // is reported as reportName + "-send-error-timeout" or "-send-error-other-<error>".
    static bool sendMessageToRecorder(HWND recorderWnd, HWND hostWnd, const COPYDATASTRUCT &data,
                                      const QString &reportName, int timeoutMs);
    // A client setting; empty when absent or before the client context exists.
    static QString configValue(const char *key);
    // Forgets the adapter and the choice, as at process start (tests run many choices).
    static void resetChoice();

protected:
    QString m_microphoneId;
    QString m_speakerId;
    int m_recordType = -1;
};
