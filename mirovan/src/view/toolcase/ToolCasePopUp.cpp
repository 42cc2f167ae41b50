/*
 * Fills a popup with text buttons, one for each tool the current class offers, and passes each
 * click on as a NotificationCenter signal. initContent() asks the three static helpers, the user,
 * the class and the settings which tools apply, and makes the buttons through the virtual
 * createToolButton(). The slots hide the popup before they emit, so a directly connected receiver
 * runs with the tool list already out of the way. The helpers and several slots also serve
 * SmallClassToolcasePopup, so a change to them affects both popups.
 */
#include "view/toolcase/ToolCasePopUp.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"

#include <QToolButton>
#include <QVBoxLayout>

ToolCasePopUp::ToolCasePopUp(QWidget *parent)
    : BasePopupView(parent)
{
}

// Class modes 1, 2 and 4 have dice; any other value, such as 3, has none.
bool ToolCasePopUp::diceShown()
{
    const int mode = ClientContext::instance()->getClassMode();
    return mode == 1 || mode == 2 || mode == 4;
}

// Mode 2 qualifies outright, mode 4 unless its small-class mode is "largeGroupClass". Such a class
// therefore gets dice but no responder.
bool ToolCasePopUp::responderShown()
{
    ClientContext *context = ClientContext::instance();
    const int mode = context->getClassMode();
    return mode == 2 || (mode == 4 && context->getSmallClassMode() != QLatin1String("largeGroupClass"));
}

bool ToolCasePopUp::profileLists(const char *button)
{
    return Profile::getList(QStringLiteral("ui.controlBar.buttons")).contains(QString::fromLatin1(button));
}

// Does not set a height, unlike the small-class version, so whoever opens the popup has to size
// it. The order of the add() calls is the order on screen. With a null frame nothing is built.
void ToolCasePopUp::initContent(QWidget *centerFrame)
{
    if (!centerFrame)
        return;
    ClientContext *context = ClientContext::instance();
    // Has no parent yet; centerFrame takes it over in the last line of this method. A return added
    // in between would leave the inner frame without a layout around it.
    auto *outer = new QVBoxLayout();
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QFrame(centerFrame);
    inner->setObjectName(QStringLiteral("smallclasstoolpopview"));
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    inner->setStyleSheet(QStringLiteral("#smallclasstoolpopview {background-color: rgb(69,73,97);border-radius:10px;}"));
    outer->addWidget(inner);
    auto *list = new QVBoxLayout(inner);
    list->setSpacing(0);
    list->setContentsMargins(0, 0, 0, 0);
    list->addSpacing(4);

    // Passes an empty icon name, as this class's createToolButton() ignores it. The button gets
    // its parent when it is added to the list.
    auto add = [this, list](const char *name, const char *key, void (ToolCasePopUp::*slot)()) {
        QAbstractButton *button = createToolButton(QString::fromLatin1(name), QString(), QString::fromLatin1(key), true);
        connect(button, &QAbstractButton::clicked, this, slot);
        list->addStretch(1);
        list->addWidget(button);
    };
    const User *user = context->getCurrentUser();
    const ClassEntry *entry = context->getCurrentClass();
    if (profileLists("onlineTest"))
        add("onlineTestButton", "onlineTest", &ToolCasePopUp::slot_onOnlineTestBtnClicked);
    // Requires the profile entry, a teacher and class mode 3 together. The null check on user must
    // stay ahead of isTeacher(). Any backupMixStream value other than "true" keeps the button.
    if (profileLists("openLocalMedia") && user && user->isTeacher() && context->getClassMode() == 3
        && context->getConfigValue(QStringLiteral("backupMixStream")) != QLatin1String("true"))
        add("openLocalMediaButton", "openLocalMediaTip", &ToolCasePopUp::slot_onOpenLocalMediaBtnClicked);
    if (diceShown())
        add("dice", "dice", &ToolCasePopUp::slot_onDiceBtnClicked);
    if (responderShown())
        add("responder", "responder", &ToolCasePopUp::slot_onResponderBtnClicked);
    // The one tool added without a condition.
    add("timerCaption", "timerCaption", &ToolCasePopUp::slot_onTimerBtnClicked);
    if (entry && entry->isSameCityClass())
        add("NormalRedPacket", "NormalRedPacketCaption", &ToolCasePopUp::slot_onOpenNormalRedPacketBtnClicked);
    // Laid out in every class, not only with the red-packet button: without the layout the inner
    // frame keeps its natural size in the corner of the popup the explore bar has sized.
    list->addStretch(1);
    list->addSpacing(4);
    centerFrame->setLayout(outer);
}

// The icon name is left unnamed because these buttons show text alone. The button is returned
// without a parent, for the caller to place.
QAbstractButton *ToolCasePopUp::createToolButton(const QString &objectName, const QString &, const QString &textKey,
                                                 bool checkable)
{
    auto *button = new QToolButton();
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(96, buttonHeight);
    button->setText(UISettings::instance()->getString(textKey));
    button->setCheckable(checkable);
    // arg() fills the lowest-numbered marker first, so 96 goes into %2 and 34 into %3 although
    // there is no %1.
    button->setStyleSheet(QStringLiteral("QToolButton {background-color:transparent; border:none; "
                                         "color:#ffffff;}QToolButton:hover{background-color: "
                                         "#33DEE4FF;}QToolButton:checked{background-color:#33DEE4FF; "
                                         "border:none;}QToolButton:press{background-color:#33DEE4FF; border:none;}"
                                         "QToolButton { background-position:center; width: %2px; height:%3px;}")
                              .arg(96)
                              .arg(buttonHeight));
    return button;
}

void ToolCasePopUp::slot_onDiceBtnClicked()
{
    hide();
    emit NotificationCenter::instance()->signal_diceClicked();
}

void ToolCasePopUp::slot_onResponderBtnClicked()
{
    // Reported before the popup hides and the signal goes out; a test checks that order.
    SensorsReportManager::instance()->track(QStringLiteral("PC_Quickquestion_Click"));
    hide();
    emit NotificationCenter::instance()->signal_responderClicked();
}

void ToolCasePopUp::slot_onTimerBtnClicked()
{
    hide();
    emit NotificationCenter::instance()->signal_timerClicked();
}

void ToolCasePopUp::slot_onOnlineTestBtnClicked()
{
    hide();
    emit NotificationCenter::instance()->signal_onlineTest();
}

void ToolCasePopUp::slot_onOpenLocalMediaBtnClicked()
{
    hide();
    emit NotificationCenter::instance()->signal_openLocalMedia();
}

void ToolCasePopUp::slot_onOpenNormalRedPacketBtnClicked()
{
    hide();
    // Carries a fixed argument of 1, unlike the red-packet signal of the small-class popup, which
    // has none.
    emit NotificationCenter::instance()->signal_OpenNormalRedPacket(1);
}
