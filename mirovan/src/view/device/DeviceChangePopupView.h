#pragma once
// A one-line hint balloon under a device list: how many devices of the kind there are, and to
// try another one. It closes, and deletes itself, when its window loses activation.
#include <QDialog>

class DeviceChangePopupView : public QDialog
{
public:
    explicit DeviceChangePopupView(QWidget *parent = nullptr);

    // deviceKey: the UI text key of the kind ("camera", "microphone", "speaker").
    void initView(const QString &deviceKey, int deviceCount);
    void showBelow(QWidget *anchor);

protected:
    // Hiding needs nothing beyond QDialog's own handling, so hideEvent is not overridden.
    bool event(QEvent *event) override;
};
