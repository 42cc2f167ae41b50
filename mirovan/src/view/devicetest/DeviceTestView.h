#pragma once
// The window of the web device test: a frameless, always-on-top dialog holding the test page in
// a browser view, the native camera preview laid over the page's camera area, a title strip with
// the close button, and a translucent mask behind it over the window it was opened from.
// showView returns only when the window has closed and the test is cleaned up. The page calls
// the sixteen methods of its object "webAdapter" and is answered through window.deviceEM.
// Main thread only.
#include "model/StreamTypes.h"
#include "view/common/GlobalDragBar.h"

#include <QDialog>
#include <QLabel>
#include <QString>

class CaptureAdapter;
class CefWebAdapter;
class CefWebView;
class DeviceController;

// The camera preview; the media engine draws into it once it has been painted.
class DeviceTestVideoShow : public QLabel
{
    Q_OBJECT
public:
    explicit DeviceTestVideoShow(QWidget *parent);
    QPaintEngine *paintEngine() const override;

signals:
    void signal_paintevent();

public slots:
    void slot_paintevent();
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The title strip: looks transparent but takes the mouse.
class DeviceTestVideoShowContainer : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceTestVideoShowContainer(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The translucent black mask behind the window.
class DeviceTestMask : public QLabel
{
    Q_OBJECT
public:
    explicit DeviceTestMask(QWidget *parent);

public slots:
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class DeviceTestViewDragBar : public GlobalDragBar
{
    Q_OBJECT
public:
    explicit DeviceTestViewDragBar(QWidget *parent);
    void initUi() override;
    QToolButton *createCloseButton() override;
    QToolButton *closeButton() const { return closeButton_; }
};

class DeviceTestView : public QDialog
{
    Q_OBJECT
public:
    enum ShowPageType { StartPage = 0, InClass = 1 };
    enum TestKind { TestCamera = 0, TestMicrophone = 1, TestSpeaker = 2, TestNone = 3 };

    // Created on first use without parent; a closed window is forgotten, so the next call
    // makes a fresh one.
    static DeviceTestView *instance();
    // The window alive now, or null; never creates one.
    static DeviceTestView *existing();

    explicit DeviceTestView(QWidget *parent = nullptr);
    ~DeviceTestView() override;

    // Opens the test over the owner and returns once it has closed. url replaces the built-in
    // page when not empty.
    void showView(const QString &url, QWidget *owner, ShowPageType pageType);
    bool hasPageUrl() const { return !pageUrl.isEmpty(); }
    QString pageAddress() const { return pageUrl; }
    QString startType() const { return m_startType; }
    QString streamService() const { return m_streamService; }
    int testKind() const { return m_testKind; }
    bool isSpeakerPlaying() const { return speakerPlaying; }
    bool isPollTimerRunning() const { return pollTimer != 0; }
    DeviceTestVideoShow *preview() const { return videoShow; }
    DeviceTestVideoShowContainer *titleStrip() const { return container; }
    DeviceTestViewDragBar *dragBar() const { return m_dragBar; }
    CefWebView *webView() const { return view; }

    void moveShowVideo();
    void loadPage(const QString &url);
    QString unpackTestPage();
    QString AddPara(const QString &url);

    // The page contract: device lists, the kind under test and the work each kind starts.
    QString videoGetDeviceList();
    QString speakerGetDeviceList();
    QString microphoneGetDeviceList();
    void setCurrentChecking(const QString &kind);
    void clearTestStatus();

    // The system step's texts, as the page shows them.
    static QString systemText(const QString &systemName, const QString &kernelVersion, bool *supported);
    static QString ramText(double megabytes, bool *enough);
    // A text as a single-quoted script string that reaches the page unchanged.
    static QString scriptString(const QString &text);

    void notifyJslog(const QString &message);
    void notifyVideoDeviceStateChanged(const QString &deviceId, int state);
    void notifyVideoDeviceState(bool usable, const QString &message);
    void notifySpeakerDeviceStateChanged(const QString &deviceId, int state);
    void notifySpeakerDeviceState(bool usable, const QString &message);
    void notifySpeakerVolumeChanged(int volume);
    void notifyMicrophoneDeviceStateChanged(const QString &deviceId, int state);
    void notifyMicrophoneDeviceState(bool usable, const QString &message);
    void notifyMicrophoneVolumeChanged(int level);
    void notifySystemVersion(const QString &system, bool supported);
    void notifyCPUVersion(const QString &name, bool supported);
    void notifyRAM(const QString &memory, bool enough);
    void notifyAPPVersion(const QString &version, bool ok);

public slots:
    void CloseWindow();
    void resizeWindow(int width, int height);
    void slot_refreshClicked();

    void slot_videoDeviceChange(QString id);
    void slot_SpeakerPlay(bool bPlay);
    void slot_SpeakerDeviceChanged(QString id);
    void slot_SpeakerVolumeChanged(int volume);
    void slot_MicrophoneDeviceChanged(QString id);
    void slot_notifyAppLogApi(QString text);
    void slot_getSystemVersion();
    void slot_getCPUVersion();
    void slot_getRAM();
    void slot_getAPPVersion();
    void slot_deviceStateChanged(StreamDeviceType kind, QString deviceId, StreamDeviceWorkingState state);
    void slot_deviceError(int code, QString message);

signals:
    void signal_close();
    void signal_videoDeviceChange(QString id);
    void signal_SpeakerPlay(bool play);
    void signal_SpeakerDeviceChanged(QString id);
    void signal_SpeakerVolumeChanged(int volume);
    void signal_MicrophoneDeviceChanged(QString id);
    void signal_notifyAppLogApi(QString text);
    void signal_getSystemVersion();
    void signal_getCPUVersion();
    void signal_getRAM();
    void signal_getAPPVersion();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void initView();
    void registerPageMethods();
    QString fillDeviceList(const QStringList &ids, const QStringList &names, const QString &current) const;
    // Ends the running test, makes the kind the one under test and gives its device list.
    QString listDevices(int kind);
    void runVideoTest(bool start);
    void startInputTest(const QString &microphoneId, const QString &cameraId, QWidget *preview);
    void playSpeakerTest(bool play);
    void pollMicrophoneLevel();
    void pollSpeakerVolume();
    void startPollTimer();
    void stopPollTimer();
    void runScript(const QString &script);
    bool isZego() const;
    DeviceController *devices() const;

    CefWebView *view = nullptr;
    CefWebAdapter *adapter = nullptr;
    int m_testKind = TestNone;
    QString pageUrl;
    int pollTimer = 0;
    int lastMicrophoneLevel = 0;
    int lastSpeakerVolume = 0;
    bool speakerPlaying = false;
    DeviceTestVideoShow *videoShow = nullptr;
    QString m_startType;
    QString m_streamService;
    CaptureAdapter *cameraCapture = nullptr;
    DeviceTestVideoShowContainer *container = nullptr;
    DeviceTestViewDragBar *m_dragBar = nullptr;
};
