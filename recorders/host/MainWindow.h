#pragma once
// The recorder's only window, never shown in production: the host (the client's recording
// control) finds it by title, sends it copy-data commands and posts plain ones; the window turns
// them into adapter calls and posts the adapter's failures back to the host as message 1041. It
// watches the host window and closes the program when the host is gone.
#include "RecordAdapter.h"
#include "RecorderProgram.h"
#include "win32/Win32Types.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

namespace recorder {

enum RecorderMessage : UINT {
    RECORDER_CMD_TARGET_RESIZED = 1035,
    RECORDER_CMD_START_RECORD = 1036,
    RECORDER_CMD_STOP_RECORD = 1037,
    RECORDER_CMD_QUIT = 1040,
    RECORDER_MSG_EVENT = 1041,
    RECORDER_CMD_START_SERVER_RECORD = 1042,
    RECORDER_CMD_ENABLE_MIC = 1043,
    RECORDER_CMD_SET_MIC_DEVICE = 1050,
    RECORDER_CMD_SET_SPEAKER_DEVICE = 1051,
    RECORDER_CMD_SET_RECORD_TYPE = 1052,
};

enum RecorderEvent : int {
    RECORDER_EVT_INIT_SDK_FAILED = 100,
    RECORDER_EVT_PARAM_ERROR = 105,
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kHostCheckIntervalMs = 2000;
    static constexpr int kExitRoomWaitMs = 5000;

    MainWindow(const RecorderProgram &program, const QString &hostName, HWND hostHandle, QWidget *parent = nullptr);
    ~MainWindow() override;

    RecordAdapter *adapter() const { return m_adapter; }
    QString hostWindowTitle() const { return m_hostWindowTitle; }
    HWND hostWindow() const { return m_hostWindow; }
    bool hostCheckRunning() const { return m_hostCheckTimer > 0; }
    // How many watchdog checks have run.
    int hostChecks() const { return m_hostChecks; }

    // A start payload's members as text, as the setup reads them.
    static QHash<QString, QString> payloadValues(const QString &payload);
    // The encoder size for a captured area (at most 1280 wide, both sides multiples of 16).
    static QSize encodedSize(int width, int height);

signals:
    // The window was closed: the program ends.
    void signal_closed();

public slots:
    void onDeviceError(int errorCode, const QString &errorString);
    void onCaptureError(int errorCode);
    void onNetworkError();
    void onNetworkResumed();
    void onExitRoom();
    void onWaitTimeout();

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void processUserMessage(const MSG *msg);
    void processRecordMessage(const MSG *msg);
    void startCommand(HWND sender, bool publish, const QString &payload);
    bool setupCaptureFromMessage(const QString &payload);
    void doCommandStopRecord();
    void doCommandClose();
    void doCommandEnableMic(bool on);
    void stopCheckHostWindow();
    void postEvent(HWND target, int code);
    // Whether the message comes from the process that owns the host window.
    bool fromHost() const;

    QString m_hostWindowTitle;
    bool m_recording = false;
    QString m_streamId;
    HWND m_hostWindow = 0;
    bool m_publish = false;
    QString m_publishUrl;
    int m_hostCheckTimer = -1;
    int m_hostChecks = 0;
    QPointer<RecordAdapter> m_adapter;
    QTimer *m_waitTimer = nullptr;
};

} // namespace recorder
