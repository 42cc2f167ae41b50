/*
 * Builds a column of icon buttons for the current class and turns their clicks into signals on the
 * NotificationCenter. initContent() chooses the buttons from the class status, the gather setting,
 * screen sharing, the class mode and the profile, counts them, and fixes the popup's height from
 * that count. The X-space button is the exception among the clicks: it leaves this popup open and
 * shows a second one beside it. While that one is open, xRoomShown makes event() swallow the loss
 * of activation, until slot_XRoomClosed() clears the flag and hides this popup as well.
 */
#include "view/toolcase/SmallClassToolcasePopup.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/exploreframe/XRoomPopUp.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Without a main window this yields false, so the tools that are left out during sharing are then
// offered.
bool sharingScreen()
{
    const MainWindow *window = MainWindow::instance();
    return window && window->isSharingScreen();
}

// The setting must be exactly "1"; an unset value or "true" leaves the gather button out.
bool gatherEnabled()
{
    return ClientContext::instance()->getConfigValue(QStringLiteral("gatherEnable")) == QLatin1String("1");
}

} // namespace

SmallClassToolcasePopup::SmallClassToolcasePopup(QWidget *parent)
    : ToolCasePopUp(parent)
{
}

// Needs popupWidth_ to be set beforehand, because the buttons and the separator take it as their
// fixed width. A null frame leaves the popup without buttons and with its height untouched. The
// choice is made once, here: a later change of status or sharing does not alter a popup already
// built.
void SmallClassToolcasePopup::initContent(QWidget *centerFrame)
{
    if (!centerFrame)
        return;
    // The style sheet selects by this name, so the background and rounded corners stay on the
    // frame and do not pass to the buttons inside it.
    centerFrame->setObjectName(QStringLiteral("smallclasstoolpopview"));
    centerFrame->setStyleSheet(
        QStringLiteral("#smallclasstoolpopview {background-color: rgb(69,73,97);border-radius:10px;}"));
    auto *list = new QVBoxLayout(centerFrame);
    list->setSpacing(0);
    list->setContentsMargins(0, 0, 0, 0);
    list->addSpacing(4);
    int count = 0;

    // The slot parameter is generic because some slots belong to this class and others to
    // ToolCasePopUp. The button is created without a parent; adding it to the list, which is
    // already installed on centerFrame, hands it to that frame. count is captured by reference
    // since the height below depends on it.
    auto add = [this, list, &count](const char *name, const char *icon, const char *key, auto slot) {
        QAbstractButton *button =
            createToolButton(QString::fromLatin1(name), QString::fromLatin1(icon), QString::fromLatin1(key), true);
        connect(button, &QAbstractButton::clicked, this, slot);
        list->addStretch(1);
        list->addWidget(button);
        ++count;
    };

    const ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    // With no current class the status is 0, which matches neither branch: no button is added and
    // the height comes out as 8.
    const int status = entry ? entry->getStatus() : 0;
    if (status == 1) {
        if (gatherEnabled())
            add("massButton", "icon_ry_mass", "mass", &SmallClassToolcasePopup::slot_massClicked);
    } else if (status == 2) {
        if (!sharingScreen())
            add("xSpaceButton", "icon_ry_xspace", "xSpace", &SmallClassToolcasePopup::slot_xSpaceClicked);
        if (gatherEnabled())
            add("massButton", "icon_ry_mass", "mass", &SmallClassToolcasePopup::slot_massClicked);
        if (profileLists("onlineTest"))
            add("onlineTestButton", "icon_ry_onlinetest", "onlineTest", &ToolCasePopUp::slot_onOnlineTestBtnClicked);
        add("NormalRedPacket", "toolset_redbag_btn", "NormalRedPacketCaption",
            &SmallClassToolcasePopup::slot_redPacketClicked);
        // The line between the two groups is not counted as a button. Its single pixel comes out
        // of the spare pixel per button in the height formula.
        list->addStretch(1);
        auto *separatorRow = new QHBoxLayout();
        separatorRow->setContentsMargins(0, 0, 0, 0);
        separatorRow->addSpacing(0);
        auto *separator = new QLabel(centerFrame);
        separator->setObjectName(QStringLiteral("toolcaseSeparator"));
        separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        separator->setFixedSize(popupWidth_, 1);
        separator->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,38);"));
        separatorRow->addWidget(separator);
        list->addLayout(separatorRow);
        if (diceShown())
            add("dice", "toolset_dice_btn", "dice", &ToolCasePopUp::slot_onDiceBtnClicked);
        if (responderShown())
            add("responder", "toolset_responder_btn", "responder", &ToolCasePopUp::slot_onResponderBtnClicked);
        add("timerCaption", "toolset_timer_btn", "timerCaption", &ToolCasePopUp::slot_onTimerBtnClicked);
        // Left out during screen sharing, like the X-space button above.
        if (!sharingScreen())
            addRandomRollCallButton(list, count);
    }
    if (count > 0)
        list->addSpacing(4);
    // One spare pixel per button plus the 4 pixels above and below. Eight buttons give 35 * 8 + 8
    // = 288: 272 for the buttons, 8 for the margins, 1 for the separator and 7 for the stretches
    // to share.
    setFixedHeight((buttonHeight + 1) * count + 8);
}

// Puts its stretch after the button, not before it as the other entries do. It must raise count
// itself, or the popup would be fixed 35 pixels too short.
void SmallClassToolcasePopup::addRandomRollCallButton(QVBoxLayout *layout, int &count)
{
    QAbstractButton *button = createToolButton(QStringLiteral("randomRollcall"), QStringLiteral("toolset_randomrollcall_btn"),
                                               QStringLiteral("randomRollcall"), true);
    connect(button, &QAbstractButton::clicked, this, &SmallClassToolcasePopup::slot_onRandomRollCallBtnClicked);
    layout->addWidget(button);
    layout->addStretch(1);
    ++count;
}

// Differs from the base version in showing an icon and in following the popup's width instead of a
// fixed 96. The result has no parent, so the caller must put it into a layout or own it.
QAbstractButton *SmallClassToolcasePopup::createToolButton(const QString &objectName, const QString &iconName,
                                                           const QString &textKey, bool checkable)
{
    auto *button = new QPushButton();
    // Keeps a click from moving the keyboard focus to the button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(popupWidth_, buttonHeight);
    button->setCheckable(checkable);
    button->setText(UISettings::instance()->getString(textKey));
    button->setIcon(QIcon(QStringLiteral(":/icon/images/toolsetsubbtn/%1.png").arg(iconName)));
    button->setIconSize(QSize(24, 24));
    button->setStyleSheet(QStringLiteral(
        "QPushButton:hover{color: rgb(255, 255, 255); background-color: rgba(222, 228, 255,30%);}QPushButton "
        "{padding-left: 10px;text-align:left; color: rgb(224, 225, 236); background-color:transparent; "
        "border:none;}QToolTip{background-color:white;color:black;}"));
    return button;
}

// Returning true ends the handling here, so the base class does not learn of the deactivation.
// Without an open X-space popup the event goes on to it as usual.
bool SmallClassToolcasePopup::event(QEvent *event)
{
    // The X-space popup takes the focus: the tool case stays open meanwhile.
    if (event->type() == QEvent::WindowDeactivate && xRoomShown)
        return true;
    return ToolCasePopUp::event(event);
}

void SmallClassToolcasePopup::slot_xSpaceClicked()
{
    // Set before show(), because showing the other popup can already deactivate this one.
    xRoomShown = true;
    auto *popup = new XRoomPopUp(MainWindow::instance());
    popup->setPopupWidth(200);
    popup->setPopupHeight(292);
    popup->initPopupStyle();
    // Placed to the left with a gap of 3: at x = 600 and a width of 200 it lands at 397. If it
    // would reach below its parent, it is moved up until the bottom edges meet.
    int x = this->x() - popup->width() - 3;
    int y = this->y();
    const QWidget *parent = popup->parentWidget();
    if (parent && y + popup->height() > parent->height())
        y = parent->height() - popup->height();
    popup->move(x, y);
    popup->show();
    connect(popup, &BasePopupView::signal_popClose, this, &SmallClassToolcasePopup::slot_XRoomClosed);
    xRoom_ = popup;
}

void SmallClassToolcasePopup::slot_XRoomClosed()
{
    // Cleared before hiding, so that event() stops holding back deactivations once the X-space
    // popup is gone.
    xRoomShown = false;
    hide();
}

void SmallClassToolcasePopup::slot_massClicked()
{
    hide();
    emit NotificationCenter::instance()->signal_massClicked();
}

void SmallClassToolcasePopup::slot_redPacketClicked()
{
    // The signal goes out before the two reports here, whereas the roll call below reports first;
    // the tests fix this order for each tool.
    hide();
    emit NotificationCenter::instance()->signal_redPacketClicked();
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("77"), QStringLiteral("RedPacket_Click"), {}, 0,
                       QString());
    SensorsReportManager::instance()->track(QStringLiteral("PC_Redenvelope_Click"));
}

void SmallClassToolcasePopup::slot_onRandomRollCallBtnClicked()
{
    SensorsReportManager::instance()->track(QStringLiteral("PC_Randomcall_Click"));
    hide();
    emit NotificationCenter::instance()->signal_randomRollCall();
}
