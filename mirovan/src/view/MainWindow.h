#pragma once
// The client's single classroom window (window class "LMVWindow"). The start page creates it
// hidden; it runs the join and leave flow of a class, shows the classroom page as its central
// widget, turns the companions' window messages into hub signals, checks disk, clock and display,
// and prompts for and starts updates. Widgets reach it through instance() to centre on it, parent
// popups and register their modal dialog. Main thread only.
#include "model/ClassEntry.h"
#include "model/LeaveFrom.h"
#include "win32/power/Power.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>

class CheckUpdateDialog;
class ClassEntry;
class ClassRoomPage;
class ConfirmDialog;
class WebKitView;
class SchedulePage;
class ScreenMask;
class SingleShootTimer;
class TransparentLayer;
class User;

// Fires once when the main window's modal dialog closes; the caller owns it.
class ModalDialogSignal : public QObject
{
    Q_OBJECT
signals:
    void signal_modalClosed();
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    enum ActivePage { ClassRoom = 0, StartPage = 1 };
    // How long a join waits for the class's local data before it goes on without it.
    static constexpr int kLocalDataTimeoutMs = 3000;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The process-wide main window: from the start of its constructor to exitApp or its destructor.
    static MainWindow *instance();

    void setSchedulePage(SchedulePage *page);
    SchedulePage *startPage() const;
    // The control page's hidden QtWebKit view, made once: when the start page has loaded, or by
    // a join before that.
    void createChannelWebView();
    ClassRoomPage *classRoomPage() const { return classRoomPage_; }
    // The classroom page's content (its class board); null outside a class.
    QWidget *classContentWidget() const;
    bool isFullScreen() const { return isFullScreen_; }
    bool isInClassRoom() const { return isInClassRoom_; }
    // The local data wait of the joins from now on (kLocalDataTimeoutMs); tests shorten it.
    void setLocalDataTimeoutMs(int milliseconds);

    // Window states: "full screen" is a fixed-size window over the work area, never the
    // platform's maximised state.
    void restore();
    void show();
    void showFullScreen();
    void showNormal();
    void showMaximized();
    void centerNormalRect();
    void switchPage(ActivePage page);

    void setupClassRoomPage();
    void destroyClassRoomPage();
    void create_transparent_layer();
    void clear_transparent_layer();
    // The transparent layer over the class that parents floating widgets; null between pages.
    QWidget *hostWidget() const;
    void maskScreen(bool show, const QString &message);
    ScreenMask *screenMask() const { return screenMask_; }

    void shareScreen();
    void unshareScreen();
    bool isSharingScreen() const { return isSharingScreen_; }

    // One modal dialog at a time: a dialog registers itself for the time it runs.
    void setModalDialog(QDialog *dialog);
    bool hasNoModalDialog() const;
    void closeModalDialog();
    QDialog *modalDialog() const;
    // A notifier of the open modal dialog's close, null while none is open; the caller owns it.
    ModalDialogSignal *modalDialogSignal();

    bool hasCheckUpdateDialog() const { return checkUpdateDialog_ != nullptr; }
    CheckUpdateDialog *checkUpdateDialog() const { return checkUpdateDialog_; }

    void forceClose(QCloseEvent *event, QWidget *widget);
    void exitClassRoom(eLeaveFrom reason);
    // Starts the updater for the upgrade; false (logged and reported) when it did not start.
    bool startUpgrade();

    // The updater program: its notices are believed only from a process running this file, and
    // the upgrade starts it. The companion "tovrin" beside the client unless set (tests).
    void setUpdaterPath(const QString &absolutePath) { updaterPath_ = absolutePath; }
    QString updaterPath() const { return updaterPath_; }

    virtual void showFindPartnerDialog();

    // Tests: the free space in MB that the recording check sees; negative for the real one.
    static void setFreeSpaceOverride(qint64 mb);

signals:
    void signal_loaded();
    void signal_joinClassRoom(const ClassEntry *classEntry);
    void signal_windowMoved();
    void signal_windowStateChanged(Qt::WindowStates windowState);

public slots:
    void joinClassRoom(const ClassEntry *classEntry, bool rejoin);
    void joinClassRoom(const ClassEntry *classEntry);
    void leaveClassRoom(eLeaveFrom reason);
    void currentUserChanged();
    void exitApp();
    void minimize();
    void onMonitorDisplayChange(int width, int height, QPoint pos);
    void onMonitorDPIChange(int dpi);
    void activeClient(const ClassEntry *classEntry);
    void reenterClass();
    void StreamContextInitialFailed();
    void OnSetUpdateInfo(QString info);
    void onSetUpdateInfoForMac(QString info);
    void slot_directJoinFromWeb();

private slots:
    void reJoinCurrentClassRoom();
    void classRoomJoined();
    void classRoomLeft(eLeaveFrom leaveReason);
    void onWebViewEnableModal(bool enable);
    void onClassRoomReady();
    void checkDiskSpace();
    void oncheckLocalTime(QDateTime servertime);
    void onAcceptUpdate(bool need_cancel_button);
    void onRejectUpdate();
    void onNoUpdate();
    void closeUpdateDlg();
    void slot_onDisplayResolutionNotMatchExit();
    void slot_showUpdateNewArch();
    void desktopWorkAreaResized(int index);
    void slot_reportAbnormalLog(QString log);
    void slot_loadClassLocalDataFinished();
    void slot_loadClassLocalDataTimeOut(QString data);

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void joinClassroomAfterGetLocalData();
    void joinClassRoomForNormal(const ClassEntry *classEntry, const User *user);
    void joinClassRoomForLightWeight(const ClassEntry *classEntry, const User *user);
    void setupPageAndJoin();
    void slotEnterClassRoomStart();
    void slotLeavedClassRoom();
    void postLeaveClassRoom();
    void releasePowerHold();
    void getChannelServerAddress();
    void showUpdateInfoDialog();
    bool shouldShowUpdateDlg();
    bool isFromUpdater(qint64 senderPid) const;
    // exitApp: from now on the client has no main window.
    static void forgetInstance();
    static void streamContextFailedDialgCallback(ConfirmDialog *dialog, int result, void *userData);

    ClassRoomPage *classRoomPage_ = nullptr;
    QPointer<SchedulePage> schedulePage_;
    ScreenMask *screenMask_ = nullptr;
    bool isSharingScreen_ = false;
    bool isFullScreen_ = false;
    bool isReenterPending_ = false;
    bool isExiting_ = false;
    bool isInClassRoom_ = false;
    int reportResendTimerId_ = 0;
    int avQualityTimerId_ = 0;
    bool isOnJoin_ = false;
    bool isOnLeave_ = false;
    QString updateInfo_;
    bool needUpdate_ = false;
    bool isForceUpdate_ = false;
    QString targetVersion_;
    QString updateInfoContent_;
    QString updateMode_;
    CheckUpdateDialog *checkUpdateDialog_ = nullptr;
    QPointer<QDialog> modalDialog_;
    QList<QPointer<ModalDialogSignal>> modalDialogSignals_; // owned by their callers
    WebKitView *channelWebView_ = nullptr;
    int displayWidth_ = 0;
    int displayHeight_ = 0;
    QPoint displayPos_;
    QRect normalRect_;
    win32::HPOWERNOTIFY powerNotify_ = nullptr;     // the lid registration while in a class
    win32::HPOWERNOTIFY suspendNotify_ = nullptr;   // suspend and resume, for the window's life
    bool sessionNotify_ = false;                    // session lock and unlock, for the window's life
    QPointer<TransparentLayer> transparent_layer_;
    const ClassEntry *current_classEntry_ = nullptr;
    bool rejoin_ = false;
    SingleShootTimer *loadLocalDataTimer_ = nullptr;
    int localDataTimeoutMs_ = kLocalDataTimeoutMs;
    QString updaterPath_;
    bool deviceTestCloseHooked_ = false;
};
