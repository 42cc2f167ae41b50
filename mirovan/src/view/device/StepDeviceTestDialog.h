#pragma once
// The step-by-step device test: one device kind at a time (speaker, microphone, camera), a page
// per test state, two answer buttons, a result per device id, and a summary that offers a new
// test of what failed or changed. The same dialog tests the local devices, a remotely checked
// user's devices (remote mode: its controller mirrors that user, the answers come from there)
// and the local devices while an assistant drives the test (controlled by an assistant).
// Guided flow (not in a class): fixed order, dashed progress connectors, no close button; free
// flow (in a class): clickable tabs, an ok answer stays on the kind.
//
// The creator builds it with the controller and an anchor widget, calls initialize, runs exec
// and deletes it when exec returns. The class board's remote-check branch creates it in remote
// mode with inClassroom true; its request handler calls attachRemoteAssistant on an open dialog
// that isControlledByAssistant answers false for.
#include "model/StreamTypes.h"

#include <QDialog>
#include <QPointer>

class BackgroundDialog;
class DeviceController;
class DeviceStateView;
class DeviceTestStateView;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

class StepDeviceTestDialog : public QDialog
{
    Q_OBJECT
public:
    StepDeviceTestDialog(DeviceController *controller, bool inClassroom, QWidget *anchor);
    ~StepDeviceTestDialog() override;

    virtual void initialize();
    // 0 without showing when there is no main window or another modal dialog is open.
    int exec() override;

    DeviceController *deviceController() const { return controller; }
    bool isRemoteMode() const { return remoteMode; }
    bool isControlledByAssistant() const { return controlledByAssistant; }
    bool isInClassroom() const { return inClassroom; }
    int currentDeviceType() const { return deviceType; }
    int currentState() const { return state; }
    DeviceTestStateView *currentStateView() const { return stateView; }
    int cameraTestResult() const { return cameraResult; }
    int microphoneTestResult() const { return microphoneResult; }
    int speakerTestResult() const { return speakerResult; }
    bool isFinished() const { return finished; }
    // The tab of a kind (1, 2, 3); null when the kind is not tested.
    DeviceStateView *tab(int type) const;

    void attachRemoteAssistant();
    void unmuteCurrentDeviceToTest();
    void onDeviceAdded(int type, const QString &deviceId);
    void testDevice(int type);
    void onDeviceMuteChanged(int type, bool muted);
    void onDeviceNotFound(int type);
    void summarizeDeviceTest();

public slots:
    void close();

protected slots:
    void onDeviceTestException();
    void onDeviceTestOk();
    void onDeviceTestFinished();
    void onRetestDevice();
    void onTestNextDevice();
    void onDeviceNotNeedRetest();
    void onDeviceNeedRetest();
    void onSpeakerSelected();
    void onMicrophoneSelected();
    void onCameraSelected();
    void onSpeakerChanged(QString speakerId);
    void onMicrophoneChanged(QString micId);
    void onCameraChanged(QString cameraId);
    void onAudioMutedChanged(bool muted);
    void onVideoMutedChanged(bool muted);
    void onMicrophoneEnabled(bool enabled);
    void onSpeakerMuteChanged(bool muted);
    void onMicrophoneMuteChanged(bool muted);
    void onApplicationMuteChanged(bool muted);
    void onDeviceStateChanged(StreamDeviceType type, QString deviceId, StreamDeviceWorkingState workingState);
    void onCameraChangedByRemoteAsisstant(QString cameraId);
    void onMicrophoneChangedByRemoteAsisstant(QString micId);
    void onSpeakerChangedByRemoteAsisstant(QString speakerId);
    void onRemoteDevicesRefreshed();
    void onRemoteDevicesCheckClosed(QString actorId);
    void onRemoteCheckTypeChanged(StreamDeviceType type);
    void onRemoteDeviceTestResult(StreamDeviceType type, QString deviceId, int result);
    void onRemoteRetestDevice(StreamDeviceType type);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int firstDeviceType() const;
    int nextDeviceType() const;
    void checkCurrentDeviceState();
    void updateStateView();
    void updateActionButtons();
    void updateTabSelection();
    void updateTabResult(DeviceStateView *tab, const QString &deviceId);
    void updateTabResults();
    void setTabResult(int type, int result);
    void saveDeviceNames();
    void moveToCenter();
    void updateBackground(bool deferred);
    void startTest();
    // A device kind's id of the dialog, by reference.
    QString &idOf(int type);
    bool isCurrentFailing(int type) const;
    bool isKindMuted(int type) const;
    bool liftsSystemMutes() const;
    void report(int type, const QString &id, int testResult, int sdkResult);
    void changeRetestedKind();
    void selectOnPage(int type, const QString &deviceId);

    void createTitleBar();
    void createHeaderView();
    void createDeviceTabs(class QHBoxLayout *row);
    QLabel *createDashLine(class QHBoxLayout *row);
    void createCoreView();
    void createFooterView();
    QPushButton *createActionButton(const char *name, const char *textKey);
    void addNormalStateButtons(class QHBoxLayout *row);
    void addExceptionStateButtons(class QHBoxLayout *row);
    void addMutedStateButtons(class QHBoxLayout *row);
    void addFinishedStateButtons(class QHBoxLayout *row);

    QPointer<DeviceController> controller;
    bool inClassroom = false;
    QWidget *anchor = nullptr;
    bool remoteMode = false;
    bool controlledByAssistant = false;
    int deviceType = 0;
    int prevDeviceType = 0;
    int state = 0;
    int prevState = 0;
    QString cameraId;
    QString microphoneId;
    QString speakerId;
    QString noId; // what idOf answers for no kind
    int cameraResult = 0;
    int microphoneResult = 0;
    int speakerResult = 0;
    bool finished = false;

    BackgroundDialog *background = nullptr;
    QPushButton *closeButton = nullptr;
    QLabel *remoteLabel = nullptr;
    DeviceStateView *speakerTab = nullptr;
    DeviceStateView *microphoneTab = nullptr;
    DeviceStateView *cameraTab = nullptr;
    QLabel *speakerMicrophoneDash = nullptr;
    QLabel *microphoneCameraDash = nullptr;
    DeviceTestStateView *stateView = nullptr;
    QFrame *actionButtonFrame = nullptr;
    QFrame *coreView = nullptr;
    QFrame *footerView = nullptr;
    QVBoxLayout *mainLayout = nullptr;
};
