/*
 * Gives the page bar the edition's look and ties a teacher's bar to the user-operate switch. The
 * setup reads the switch's stored state once and then follows the notification signal. For any
 * other user the switch never reaches the bar.
 */
#include "view/pagecontrol/RyPageControlBar.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"

#include <QDebug>
#include <QPushButton>

RyPageControlBar::RyPageControlBar(const QString &containerId, QWidget *parent)
    : PagesControlBar(containerId, parent)
{
}

RyPageControlBar::~RyPageControlBar()
{
    qInfo() << "life-cycle:RyPageControlBar::~RyPageControlBar";
}

void RyPageControlBar::setup()
{
    PagesControlBar::setup();
    setStyleSheet(QStringLiteral("QFrame {background-color: rgba(58, 69, 81, 191); border-radius: 15px;} QToolTip "
                                 "{background-color:white; color: black;}"));
    // The role is read just this once, so the user has to be signed in before setup runs; no
    // context or no user counts as not a teacher.
    User *user = ClientContext::instance() ? ClientContext::instance()->getCurrentUser() : nullptr;
    if (user && user->isTeacher()) {
        connect(NotificationCenter::instance(), &NotificationCenter::signal_enable_user_operate, this,
                &RyPageControlBar::enableUserOperate);
        // The signal tells only of later changes, so a bar built while the switch is off must read
        // the stored flag to start out disabled.
        setEnabled(serializationCenter::instance()->isUserOperateEnabled());
    }
}

void RyPageControlBar::applyBackgroundAttribute()
{
    setAttribute(Qt::WA_TranslucentBackground, false);
}

QPushButton *RyPageControlBar::createButton(const QString &objectName, const QSize &size, const QString &icon,
                                            const QString &hoverIcon, const QString &toolTip)
{
    return makeButton(objectName, size, toolTip, editionButtonStyle(icon, hoverIcon));
}

void RyPageControlBar::enableUserOperate(bool enable)
{
    setEnabled(enable);
}
