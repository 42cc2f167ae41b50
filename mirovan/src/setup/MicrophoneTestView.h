#pragma once
// The microphone section of the audio page: the microphone list, a live level bar read every
// 500 ms while shown, and an error line for a muted or unusable microphone.
#include "setup/QDeviceTestBase.h"

class QLabel;
class VolumeIndication;

class MicrophoneTestView : public QDeviceTestBase
{
    Q_OBJECT
public:
    explicit MicrophoneTestView(QWidget *parent = nullptr);
    ~MicrophoneTestView() override;

    VolumeIndication *levelIndication() const { return m_level; }
    QString errorText() const;
    void updateErrorUI(StreamDeviceStatus status);
    void enableSendStreamForAgora(bool enable);

public slots:
    void initView() override;
    void initData() override;
    void restartDeviceTest() override;
    void connecSignalsSlot() override;
    void disConnectSignalsSlot() override;
    void onDeviceStateChanged(StreamDeviceType deviceType, QString deviceId, StreamDeviceWorkingState state) override;
    void onDevicelistChanged(QString id);
    void slot_deviceSelectChanged(QString id) override;
    void onMicrophoneMuteChanged(bool muted);
    void slot_microphoneMuteChanged(bool muted);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    VolumeIndication *m_level = nullptr;
    int levelTimerId = 0;
    QLabel *errorLabel = nullptr;
    QMetaObject::Connection m_muteConnection;
};
