#pragma once
// The video page of the settings dialog: the live preview of the chosen camera (the media
// layer's device test drawn into the preview's native window while the page is visible), the
// camera list, a help icon and, for teachers, the mirror, rotation and render options. Mirror
// changes apply only once the business service has confirmed them (SetupManager). The base's,
// the device controller's and SetupManager's operations go by the names those classes give them
// (initView builds the page, restartDeviceTest restarts the preview).
#include "setup/QDeviceTestBase.h"

#include <QLabel>

class QPushButton;
class QRadioButton;

// A label the media layer draws into its native window while WA_PaintOnScreen is set: no Qt
// paint engine of its own (Qt paints it through the backing store when the attribute is clear).
class VideoShow : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    QPaintEngine *paintEngine() const override;

signals:
    void signal_paintevent();

protected:
    void paintEvent(QPaintEvent *event) override;
};

class VideoTestView : public QDeviceTestBase
{
    Q_OBJECT
public:
    explicit VideoTestView(QWidget *parent = nullptr);

    using QDeviceTestBase::onDevicelistChanged;

    VideoShow *preview() const { return m_preview; }
    void changeUI(StreamDeviceStatus status, const QString &cameraId);

public slots:
    void initView() override;
    void initData() override;
    void restartDeviceTest() override;
    void connecSignalsSlot() override;
    void disConnectSignalsSlot() override;
    void onDeviceStateChanged(StreamDeviceType deviceType, QString deviceId, StreamDeviceWorkingState state) override;
    void slot_deviceSelectChanged(QString deviceId) override;
    void slot_delayUpdateUI();
    void slot_audioMuteChanged(bool muted);
    void slot_MirrorClicked(bool checked);
    void slot_MirrorStudentClicked(bool checked);
    void slot_sendTeacherSetting(bool on);
    void slot_sendTeacherSettingStudentMirror(bool on);
    void slot_videoRotationClicked();
    void slot_localVideoRenderModeClicked(bool checked);
    // The list's choice by position; no control of the page is connected to it.
    void onDevicelistChanged(int index);
    // The beauty option, stored for the user; no control of the page is connected to it.
    void slot_beatutyClicked(bool checked);
    // The beauty option has no teacher setting to confirm: nothing to do.
    void slot_sendTeacherSettingBeauty(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stateDisplay(int display);
    void restartPreview();

    VideoShow *m_preview = nullptr;
    QRadioButton *m_mirror = nullptr;
    QRadioButton *m_studentMirror = nullptr;
    int m_delayedStart = 0;
    QPushButton *m_rotation = nullptr;
    QFrame *m_renderRow = nullptr;
    QRadioButton *m_render = nullptr;
    QMetaObject::Connection m_videoMuteConnection;
};
