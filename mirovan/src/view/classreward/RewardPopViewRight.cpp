/*
 * Shows a frameless panel with five count buttons and turns a click into a reward for the online
 * users of the class. A click goes through rewardAll, which schedules the closing and passes the
 * button's number to AwardClass; that method applies a repeat guard, collects the user ids and
 * hands them to the teacher's board. shown_ goes false as soon as closing is scheduled, while the
 * window itself stays visible for another 300 ms. initUI must be called once before the first
 * show, since the constructor makes no buttons.
 */
#include "view/classreward/RewardPopViewRight.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"
#include "view/classboard/TeacherClassBoard.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

namespace {

// Minimum time between two accepted reward-all calls; a coarse timer measures it, so it is
// approximate.
const int kRepeatGuardMs = 2000;

const char kCountButtonStyle[] =
    "QPushButton{background-color:#ffffff;                                color: #343434; border-radius: 20px;"
    "font: normal; font-size:14px;font-family:\"Microsoft YaHei\";}"
    "QPushButton:hover{background-color:rgb(95,162,238); color: white; border-color:#56c8b4;}"
    "QPushButton:checked{background-color:#345391; color: white;border-color:#56c8b4;}";

} // namespace

RewardPopViewRight::RewardPopViewRight(QWidget *parent)
    : QFrame(parent, Qt::FramelessWindowHint | Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("RewardPopViewRight"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(208, 170);
    // The view filters its own events, which is how eventFilter below sees its deactivation and
    // close.
    installEventFilter(this);
}

void RewardPopViewRight::initUI()
{
    auto *tips = new QLabel(UISettings::instance()->getString(QStringLiteral("rewardAllTips")), this);
    tips->setObjectName(QStringLiteral("rewardAllTips"));
    tips->setStyleSheet(QStringLiteral(
        "QLabel{background-color:transparent;width: 163px; height: 15px; font-size: 14px; font: normal; "
        "font-family:\"Microsoft YaHei\"; line-height: 0px; letter-spacing: 0px; color: #ffffff;}"));
    tips->move(24, 24);
    tips->setFixedHeight(16);
    for (int i = 0; i < 5; ++i) {
        auto *button = new QPushButton(QString::number(i + 1), this);
        // Tests find the buttons by these names, rewardCount1 to rewardCount5.
        button->setObjectName(QStringLiteral("rewardCount%1").arg(i + 1));
        button->setFixedSize(40, 40);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setChecked(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QLatin1String(kCountButtonStyle));
        // Three buttons in the first row and two in the second, 60 pixels apart: i = 4 gives x =
        // 24 + 60 * 1 = 84 and y = 106.
        button->move(24 + 60 * (i % 3), i < 3 ? 52 : 106);
        connect(button, &QPushButton::clicked, this, &RewardPopViewRight::rewardAll);
    }
    shown_ = true;
}

void RewardPopViewRight::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Re-arms hideLater, which ignores calls while this is false.
    shown_ = true;
    setFocus();
}

bool RewardPopViewRight::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate) {
        hideLater();
        return true;
    }
    // The close event is announced but not consumed, so the widget still handles it and gets
    // hidden.
    if (watched == this && event->type() == QEvent::Close)
        emit signal_closed();
    return QFrame::eventFilter(watched, event);
}

void RewardPopViewRight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), 6, 6);
    painter.setPen(Qt::transparent);
    painter.fillPath(path, QColor(58, 69, 81, 178));
}

void RewardPopViewRight::timerEvent(QTimerEvent *event)
{
    // startTimer repeats until killed, so the first tick ends the guard and clears the id that
    // AwardClass checks.
    if (event->timerId() == guardTimerId_) {
        killTimer(guardTimerId_);
        guardTimerId_ = 0;
        return;
    }
    QFrame::timerEvent(event);
}

void RewardPopViewRight::hideLater()
{
    if (!shown_)
        return;
    // Cleared at once rather than when the window closes, so a click followed by a loss of
    // activation starts one countdown, not two.
    shown_ = false;
    // Passing the view as context drops the pending call if the view is destroyed within the 300
    // ms.
    QTimer::singleShot(300, this, [this] {
        emit NotificationCenter::instance()->signal_showPopWindow(this, false);
        close();
    });
}

void RewardPopViewRight::rewardAll()
{
    qDebug() << "RewardPopViewRight::rewardAll";
    // Runs before the count is checked, so the view closes after a click whatever the outcome.
    hideLater();
    // sender() is set only while a signal is invoking this slot; a direct call gets null, which
    // leads to count 0 and the early return.
    auto *button = qobject_cast<QPushButton *>(sender());
    const int count = button ? button->text().toInt() : 0;
    if (count <= 0) {
        qDebug() << "RewardPopViewRight::rewardAll count error,count:" << count;
        return;
    }
    AwardClass(count);
}

void RewardPopViewRight::AwardClass(int count)
{
    if (count <= 0) {
        qWarning() << "try to award but count <= 0";
        return;
    }
    // Tracked ahead of the guard, so refused repeats are reported as well.
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Reward_All_Click"),
                                                          {{QStringLiteral("reward_num"), QString::number(count)}});
    // A refused call does not extend the guard: after a reward at 0 ms, one at 1500 ms is refused
    // and one at 2500 ms is accepted.
    if (guardTimerId_ != 0) {
        hide();
        popTipDialog(UISettings::instance()->getString(QStringLiteral("classreward_too_frequency")));
        return;
    }
    guardTimerId_ = startTimer(kRepeatGuardMs, Qt::CoarseTimer);

    ClientContext *context = ClientContext::instance();
    const User *self = context ? context->getCurrentUser() : nullptr;
    QList<QString> ids;
    for (const User *user : UserManager::instance()->getUsers()) {
        // Without a current user nobody is left out as self, so the online check alone decides.
        if (!user || (self && user->getId() == self->getId()))
            continue;
        const UserState *state = UserManager::instance()->findUserState(user->getId());
        if (state && state->isOnline())
            ids.append(user->getId());
    }
    MainWindow *window = MainWindow::instance();
    ClassRoomPage *page = window ? window->classRoomPage() : nullptr;
    // The cast gives null for a board of another kind, and the method then ends without a reward
    // or a message.
    auto *board = page ? qobject_cast<TeacherClassBoard *>(page->classBoard()) : nullptr;
    if (!board)
        return;
    if (ids.isEmpty()) {
        showToast(EToastTipType(0), UISettings::instance()->getString(QStringLiteral("rewardNoAllStudents")), 5000);
        return;
    }
    board->playClassRewardList(ids, count);
}
