#pragma once
// The base of the settings dialog's device pages: the device list combo box, filling and
// selecting it, and the connections to the class's device controller that live while the page
// is shown.
#include "model/StreamTypes.h"

#include <QFrame>
#include <QMetaObject>

class DeviceController;
class qSetupCombobox;

class QDeviceTestBase : public QFrame
{
    Q_OBJECT
public:
    explicit QDeviceTestBase(QWidget *parent = nullptr);

    // Adds (name, id) entries for the positions present in both lists.
    void setDeviceList(const QStringList &ids, const QStringList &names);
    void setCurrentDeviceId(const QString &id);
    QString currentDeviceId() const;
    qSetupCombobox *deviceList() const { return m_deviceList; }

signals:
    void signal_deviceChanged(QString deviceId);

public slots:
    virtual void initView() {}
    virtual void initData() = 0;
    virtual void initDeviceCombobox();
    virtual void restartDeviceTest() = 0;
    virtual void connecSignalsSlot();
    virtual void disConnectSignalsSlot();
    virtual void onDevicelistChanged();
    virtual void onDeviceStateChanged(StreamDeviceType deviceType, QString deviceId, StreamDeviceWorkingState state) = 0;
    virtual void slot_deviceSelectChanged(QString deviceId) = 0;

protected:
    static DeviceController *devices();
    // The audio sections' rule for a device-state change of their kind (or of the whole set):
    // reloads the list on a device added, removed or set change, and gives in `chosen` the id the
    // list now selects when it differs from before (the placeholder as the empty id).
    bool selectionAfterDeviceChange(StreamDeviceType kind, StreamDeviceType deviceType, StreamDeviceWorkingState state,
                                    const QString &placeholder, QString &chosen);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    qSetupCombobox *m_deviceList = nullptr;

private:
    QMetaObject::Connection m_selectConnection;
    QMetaObject::Connection m_stateConnection;
};
