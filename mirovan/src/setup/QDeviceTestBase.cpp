/*
 * Gives the device sections their shared combo box and the signal path behind it. A changed index
 * calls onDevicelistChanged(), which emits signal_deviceChanged with the selected id; that signal
 * is queued to the subclass's slot_deviceSelectChanged(). The controller's state changes reach
 * onDeviceStateChanged() in the same queued way. The show and hide handlers make and drop these
 * two connections, while the combo box's own connection stays.
 */
#include "setup/QDeviceTestBase.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "setup/qSetupCombobox.h"
#include "utils/stylesheetreader/StyleSheetReader.h"

#include <QDebug>

QDeviceTestBase::QDeviceTestBase(QWidget *parent) : QFrame(parent)
{
}

// Null when there is no current class, so each caller checks it. It is asked for anew each time
// and not stored, because the class can change.
DeviceController *QDeviceTestBase::devices()
{
    return DeviceController::ofCurrentClass();
}

void QDeviceTestBase::initDeviceCombobox()
{
    if (!m_deviceList)
        return;
    m_deviceList->show();
    m_deviceList->setObjectName(QStringLiteral("devicelistCombox"));
    m_deviceList->setFixedSize(307, 40);
    // The unique connection lets this method run again without each index change being reported
    // twice.
    connect(m_deviceList, &qSetupCombobox::signal_currentIndexChanged, this, &QDeviceTestBase::onDevicelistChanged,
            Qt::UniqueConnection);
}

void QDeviceTestBase::setDeviceList(const QStringList &ids, const QStringList &names)
{
    if (!m_deviceList)
        return;
    m_deviceList->clear();
    // Stops at the shorter list: three ids with two names give two entries, and the third id is
    // left out.
    for (int i = 0; i < qMin(ids.size(), names.size()); ++i)
        m_deviceList->addItem(names.at(i), ids.at(i));
}

void QDeviceTestBase::setCurrentDeviceId(const QString &id)
{
    if (m_deviceList)
        m_deviceList->setCurrentData(id);
}

QString QDeviceTestBase::currentDeviceId() const
{
    return m_deviceList ? m_deviceList->currentData() : QString();
}

void QDeviceTestBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_deviceList)
        m_deviceList->setStyleSheet(
            StyleSheetReader::instance()->readFile(QStringLiteral(":/qss/scripts/setupdlg_combox.qss")));
    // A virtual call, so a subclass's extra connections are made here too.
    connecSignalsSlot();
}

void QDeviceTestBase::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    disConnectSignalsSlot();
}

void QDeviceTestBase::connecSignalsSlot()
{
    qDebug() << "QDeviceTestBase::connecSignalsSlot";
    // A show event can come without disConnectSignalsSlot() having run since the last one. Without
    // this call each choice would then be handled twice.
    disConnectSignalsSlot();
    // Queued so that the subclass reacts after the combo box has finished its own signal, not in
    // the middle of it.
    m_selectConnection = connect(this, &QDeviceTestBase::signal_deviceChanged, this,
                                 &QDeviceTestBase::slot_deviceSelectChanged, Qt::QueuedConnection);
    if (DeviceController *local = devices())
        m_stateConnection = connect(local, &DeviceController::signal_deviceStateChanged, this,
                                    &QDeviceTestBase::onDeviceStateChanged, Qt::QueuedConnection);
}

void QDeviceTestBase::disConnectSignalsSlot()
{
    qDebug() << "QDeviceTestBase::disConnectSignalsSlot";
    // Disconnecting a handle that was never connected, or is already disconnected, just returns
    // false.
    disconnect(m_selectConnection);
    disconnect(m_stateConnection);
}

void QDeviceTestBase::onDevicelistChanged()
{
    qDebug().noquote() << "QDeviceTestBase::onDevicelistChanged" << currentDeviceId();
    emit signal_deviceChanged(currentDeviceId());
}

bool QDeviceTestBase::selectionAfterDeviceChange(StreamDeviceType kind, StreamDeviceType deviceType,
                                                 StreamDeviceWorkingState state, const QString &placeholder,
                                                 QString &chosen)
{
    // Another kind's change is ignored: for the microphone section, an added speaker returns false
    // with no reload. A change of the whole set counts only in the general state.
    if (deviceType != kind && !(deviceType == StreamDeviceTypeAll && state == StreamDeviceWorkingStateGeneral))
        return false;
    // Read before initData(), which clears and refills the list.
    const QString before = currentDeviceId();
    if (state == StreamDeviceWorkingStateAdded || state == StreamDeviceWorkingStateRemoved
        || state == StreamDeviceWorkingStateGeneral)
        initData();
    chosen = currentDeviceId();
    if (chosen == before)
        return false;
    // Cleared after the comparison, so going from "a" to the placeholder still counts as a change
    // and gives true with an empty id.
    if (chosen == placeholder)
        chosen.clear();
    return true;
}
