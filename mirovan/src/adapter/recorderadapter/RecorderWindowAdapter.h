#pragma once
// The one implementation of the adapters that drive a recorder program over the recorder window
// protocol (ZEGO, TRTC, the media SDK's recorder): start the program, find its window by title,
// feed it the start body, re-send it every check, forward device and record-type changes,
// restart the program when it dies or loses its microphone, rotate push servers, and watch that
// it comes up. The subclasses give the names, codes and command line that tell them apart.
#include "adapter/recorderadapter/RecordAdapter.h"

#include <QPointer>

#include <functional>
#include <QTimer>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class RecorderWindowAdapter;

// What differs between the window-protocol recorders.
struct RecorderProgramValues
{
    QString className;          // prefix of the log lines, e.g. "ZegoRecordAdapter"
    QString trackerName;        // "ZegoTracker"
    QString programFile;        // "zegowriter.exe", in the application folder
    QString windowTitle;        // "ZegoRMainWindow"
    QString reportWord;         // first word of the report events, "zegowriter"
    QString logWord;            // "zego" in "--zego network resumed"
    QString initCode, initEvent;         // key tips of initialize
    QString initDoneCode, initDoneEvent;
    QString foundCode, foundEvent;       // once per class join
    QString notStartedText;     // text of exception 6 from the watchdog
    QString serversExhaustedKey; // UI text key of exception 4
    QString findNullLog;        // "zegoWnd is null"
    QString reconnectLog;       // "--restart zego record"
    QString missingProgramLog;  // "-- zegoWriter.exe not found"
    // Names in the log lines, the window-protocol writers' by default: the methods' names and
    // the recorder's word ("--recorder failed", "recorder dead, restart it").
    QString findMethod = QStringLiteral("findRecorderWindow");
    QString pingMethod = QStringLiteral("pingRecorder");
    QString startMethod = QStringLiteral("startRecorder");
    QString micMethod = QStringLiteral("restartRecorderForMicError");
    QString notStartedMethod = QStringLiteral("recorderNotStarted");
    QString foundMethod;                                   // logged when set: "kmFound"
    QString recorderWord = QStringLiteral("recorder");
    QString pingFailedLog = QStringLiteral("recorder failed");
    QString trackedProgramWord = QStringLiteral("recorder"); // "-- killed, restart recorder once"
    bool (*foundReported)() = nullptr;
    void (*setFoundReported)() = nullptr;
    // The media SDK's recorder: no event reports, only events 1-4 and 100 handled, no record
    // type, a longer watchdog.
    bool mediaSdk = false;
};

// The one-shot watchdog of a started recorder that shows no window.
class RecorderTracker : public QObject
{
    Q_OBJECT
public:
    RecorderTracker(RecorderWindowAdapter *adapter, int delayMs);

public slots:
    void track();

private:
    QPointer<RecorderWindowAdapter> m_adapter;
};

class RecorderWindowAdapter : public RecordAdapter
{
    Q_OBJECT
public:
    explicit RecorderWindowAdapter(const RecorderProgramValues &values);
    ~RecorderWindowAdapter() override;

    void initialize() override;
    void uninitialize() override;
    void config(const QHash<QString, QString> &table) override;
    void setRecordMicrophone(const QString &id) override;
    void setRecordSpeaker(const QString &id) override;
    void setRecordType(const int type) override;
    void startRecord(const QString &streamName, bool serverRecord) override;
    void stopRecord(bool quit) override;
    bool isRecording() const override;
    bool isRecorderRunning() const override;
    void enableMicRecord(bool on) override;
    void targetWindowResized() override;

    // The watchdog found no window after its delay and could not end the program.
    void recorderNotStarted();
    void scheduleCheck();
    bool sendMessageToRecorder(HWND recorderWnd, HWND hostWnd, const COPYDATASTRUCT &data,
                               const QString &reportName, int timeoutMs);

    HWND recorderWindow() const { return m_recorderWnd; }
    HWND hostWindow() const { return m_hostWnd; }
    QString startBodyText() const { return m_startBodyText; }
    const RecorderProgramValues &values() const { return m_values; }
    // "x.exe" in the application folder, as this system names the program.
    static QString applicationProgramPath(const QString &programFile);
    // The values of an RTC SDK's "<word>writer" program ("zego", "trtc"), named after the word
    // and its class name ("Zego"), its three key-tip codes from firstCode on; the log texts and
    // the once-per-join flag are the caller's.
    static RecorderProgramValues writerProgramValues(const QString &word, const QString &name, int firstCode);
    // Whether a "<word>writer" program can start: it is in the application folder and its
    // settings are complete; else logged and reported ("<word>writer-not-exist", "-param-error").
    static bool writerReadyToStart(const QString &word, const std::function<bool()> &settingsComplete);

public slots:
    void findRecorderWindow();
    void pingRecorder();
    void onNativeMessage(PMSG msg);
    void onNetworkReconnected();
    void recorderFound();
    void startRecorder();
    bool sendRecordMessage();
    void sendUpdateMicMessage(QString micId);
    void sendUpdateSpeakerMessage(QString speakerId);
    void sendUpdateRecordTypeMessage(int type);
    void restartRecorderForMicError();
    void waitRecorderClosedToRestart();
    void tryAnotherRecordServer();

protected:
    // The program's arguments after "-lmv", "-datapath", the data folder.
    virtual QStringList programArguments() const = 0;
    QString programPath() const;

private:
    QString tag(const char *method) const;
    QString tag(const QString &method, const char *rest) const;
    void report(const QString &suffix) const;
    void scheduleSearch();
    void createTracker();
    void deleteTracker();
    HWND findWindow() const;
    bool postToRecorder(UINT msg, LPARAM lParam) const;
    bool sendText(UINT kind, const QString &text, const QString &reportName);
    void handleEvent(int code);
    void markFatal(int code, const QString &text);
    // Whether the message's sender owns the held recorder window.
    bool fromRecorder(const MSG *msg) const;

    const RecorderProgramValues m_values;
    HWND m_hostWnd = 0;
    HWND m_recorderWnd = 0;
    QString m_streamName;
    bool m_initialized = false;
    bool m_failed = false;
    bool m_serverRecord = false;
    bool m_startPending = false;
    // At most one check and one search are pending: single-shot timers of the adapter.
    QTimer m_checkTimer;
    QTimer m_searchTimer;
    int m_networkFailures = 0;
    int m_micRestarts = 0;
    QHash<QString, QString> m_config;
    QString m_startBodyText;
    QVariantMap m_startBody;
    std::unique_ptr<RecorderTracker> m_tracker;
};
