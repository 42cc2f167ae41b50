#pragma once
// The adapter of the OBS-based recorder "obs/lmvobs": it prepares the program's data folder,
// writes the capture configuration into "dynamic.ini" (announced by 1038), starts and stops the
// stream by its name, watches that the program comes up and publishes, restarts it when it dies
// or loses its microphone, and rotates push servers in a ring.
#include "adapter/recorderadapter/RecordAdapter.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class OBSRecordAdapter;

// The program does not come up (OBSTracker) or does not publish (OBSPublishTracker).
class OBSTracker : public QObject
{
    Q_OBJECT
public:
    OBSTracker(OBSRecordAdapter *adapter, int delayMs);
public slots:
    void track();

private:
    QPointer<OBSRecordAdapter> m_adapter;
};

class OBSPublishTracker : public QObject
{
    Q_OBJECT
public:
    OBSPublishTracker(OBSRecordAdapter *adapter, int delayMs);
public slots:
    void track();

private:
    QPointer<OBSRecordAdapter> m_adapter;
};

class OBSRecordAdapter : public RecordAdapter
{
    Q_OBJECT
public:
    OBSRecordAdapter();
    ~OBSRecordAdapter() override;

    void initialize() override;
    void uninitialize() override;
    void config(const QHash<QString, QString> &table) override;
    void setRecordMicrophone(const QString &id) override;
    void setRecordSpeaker(const QString &id) override;
    void startRecord(const QString &streamName, bool serverRecord) override;
    void stopRecord(bool quit) override;
    bool isRecording() const override;
    bool isRecorderRunning() const override;
    void enableMicRecord(bool on) override;
    void targetWindowResized() override;

    bool copyDataFiles();
    bool copyDataFile(const QString &source, const QString &folder, const QString &name, bool overwrite);
    void obsNotStarted();
    void obsNotPublished();
    void scheduleCheck();

    HWND recorderWindow() const { return m_recorderWnd; }
    QString dataPath() const { return m_dataPath; }
    bool usesDataPath() const { return m_useDataPath; }
    // The text "dynamic.ini" gets for a configuration (lines end with CR LF).
    static QByteArray dynamicIniText(const QHash<QString, QString> &table);

private slots:
    void findObsWindow();
    void pingObs();
    void notifyConfig();
    void nativeMessage(PMSG msg);
    void onNetworkReconnected();
    void obsFound();
    void startObs();
    void sendRecordMessage();
    void restartObsForMicError();
    void waitObsClosedToRestart();
    void tryAnotherRecordServer();

private:
    static QString programFolder();
    static HWND findWindow();
    void scheduleSearch();
    void post(UINT msg, LPARAM lParam) const;
    void setDevice(const QString &key, const QString &id, QString &stored, const char *log);
    void handleEvent(int code);

    HWND m_recorderWnd = 0;
    QString m_stream;
    bool m_initialized = false;
    HWND m_hostWnd = 0;
    bool m_failed = false;
    bool m_serverRecord = false;
    int m_networkFailures = 0;
    int m_micRestarts = 0;
    QTimer m_checkTimer;
    QTimer m_searchTimer;
    bool m_useDataPath = false;
    QString m_dataPath;
    QHash<QString, QString> m_config;
    std::unique_ptr<OBSTracker> m_startWatchdog;
    std::unique_ptr<OBSPublishTracker> m_publishWatchdog;
};
