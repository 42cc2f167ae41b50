/*
 * Runs a floating vertical button bar with a side panel that opens next to it, plus separate chat
 * and cloud box windows. setup() builds the parts once; after that NotificationCenter signals
 * decide through classStatusUpdated() which buttons show. m_panelState says what the side panel
 * holds: 0 nothing, 1 the courseware list, 3 the student ranking. The toggle methods switch
 * between these, and shrinkFrame() closes the open one. m_barFrame is resized first, and the
 * window takes over its width in dockToBoard(). While m_bStreamOpened is set, several actions show
 * a tip instead of running, so code that has to close things clears it first.
 */
#include "view/exploreframe/FloatExploreFrame.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/POpDocNavList.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/serialization/serializationCenter.h"
#include "view/classreward/RewardPopViewRight.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/chatviews/SmallClassChatView.h"
#include "view/cloudbox/CloudBoxFrame.h"
#include "view/common/frames/MoveableFrame.h"
#include "view/exploreframe/ImFrame.h"
#include "view/exploreframe/UserToolCasePopup.h"
#include "view/memberlist/StudentRankWebView.h"
#include "view/previewframe/SmallclassChangeLayoutBtn.h"
#include "view/toolcase/ToolCasePopUp.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace {

ClientContext *context()
{
    return ClientContext::instance();
}

const ClassEntry *currentClass()
{
    return context() ? context()->getCurrentClass() : nullptr;
}

const User *currentUser()
{
    return context() ? context()->getCurrentUser() : nullptr;
}

bool isTeacher()
{
    const User *user = currentUser();
    return user && user->isTeacher();
}

bool isAssistant()
{
    const User *user = currentUser();
    return user && user->isAssistant();
}

// Gives 0 without a context, which matches none of the modes tested in this code, so mode-specific
// parts stay off.
int classMode()
{
    return context() ? context()->getClassMode() : 0;
}

// The context is used without a null check because classMode() can only be 4 when there is one.
// Keep the mode test first.
bool isLargeGroupClass()
{
    return classMode() == 4 && context()->getSmallClassMode() == QLatin1String("largeGroupClass");
}

QString config(const QString &key)
{
    return context() ? context()->getConfigValue(key) : QString();
}

// Gives 0 without a class. Tests for status 1 or 2 then fail, but a test such as "not 3" passes,
// so pick the form of the test with that in mind.
int classStatus()
{
    const ClassEntry *entry = currentClass();
    return entry ? entry->getStatus() : 0;
}

QStringList buttonList()
{
    return Profile::getList(QStringLiteral("ui.controlBar.buttons"));
}

// The user-management popup's height: a row for each class-wide action the bar's list offers
// now (mute all, authorise all, reward all) and the panel's margin.
int userToolCaseHeight()
{
    // For example, in mode 3 with all three names listed, a class at status 2 counts three rows.
    // At any other status only mute all counts, which gives one row, and rowsHeld() may then raise
    // the number.
    const QStringList list = buttonList();
    const bool inClass = classStatus() == 2;
    int rows = 0;
    if (list.contains(QStringLiteral("muteAllAudio")) &&
        !(classMode() == 4 && config(QStringLiteral("smallClassMode")) == QLatin1String("super")))
        ++rows;
    if (list.contains(QStringLiteral("authorizeAll")) && inClass)
        ++rows;
    if (list.contains(QStringLiteral("rewardAll")) && inClass)
        ++rows;
    // Never lower than the buttons the popup holds (two authorise rows and the reward row), so
    // a class listing no mute-all does not clip one of them.
    return 8 + qMax(rows, UserToolCasePopup::rowsHeld(list, inClass)) * UserToolCasePopup::kRowHeight;
}

// The cast gives null when the current controller is of another class, as well as when there is no
// context, so callers test one pointer for both cases.
TeacherClassController *teacherController()
{
    return context() ? qobject_cast<TeacherClassController *>(context()->getClassController()) : nullptr;
}

QString text(const QString &key)
{
    return UISettings::instance()->getString(key);
}

MainWindow *mainWindow()
{
    return MainWindow::instance();
}

QWidget *hostWidget()
{
    MainWindow *window = mainWindow();
    return window ? window->hostWidget() : nullptr;
}

// The page address with the class, the user and the language in its query, each value encoded
// as a query item. The token travels only in the query, so logs show the address without it.
QString pageUrl(QString base, bool withLang)
{
    // The address is taken by value because this call changes it in place; it has to happen before
    // the address is parsed.
    adjustUrlLanguagePath(base);
    QUrl url(base);
    // Starts from the query the address already has, so configured items are kept. Without a class
    // or a user the items are still added, with empty values; only orgid is left out when the
    // class has no institution.
    QUrlQuery query(url);
    const ClassEntry *entry = currentClass();
    const User *user = currentUser();
    query.addQueryItem(QStringLiteral("lesson"), entry ? entry->getClassUniqueId() : QString());
    query.addQueryItem(QStringLiteral("token"), user ? user->getToken() : QString());
    query.addQueryItem(QStringLiteral("userid"), user ? user->getId() : QString());
    if (withLang) {
        const bool english = context() && context()->getLanguage() == QLatin1String("en");
        query.addQueryItem(QStringLiteral("lang"), english ? QStringLiteral("en") : QStringLiteral("zh"));
    }
    query.addQueryItem(QStringLiteral("pcnewarch"), QStringLiteral("1"));
    if (entry && entry->hasInstitution())
        query.addQueryItem(QStringLiteral("orgid"), QString::number(entry->getInstitutionId()));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// Meant for log lines only: the page itself is loaded with the full address, and this shortened
// copy must not be used for that.
QString withoutToken(const QString &address)
{
    QUrl url(address);
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("token"));
    url.setQuery(query);
    // The rest comes from the configuration and the class: cut and escaped as any outside text.
    return loggedMessage(url.toString());
}

// The placeholders are the icon name, the width and the height, filled in that order by three
// arg() calls in createToolButton().
const char kToolButtonStyle[] =
    "QToolButton:hover{background-color: rgba(222,228,255,50);border-radius:6px;}QToolButton {image: "
    "url(':/icon/images/%1.png'); background-color:transparent; border:none;}QToolButton:checked{background-color: "
    "rgba(222,228,255,50);border-radius:6px;}QToolButton:press{background-color: "
    "rgba(222,228,255,50);border-radius:6px;}QToolButton { background-position:center; width: %2px; height:%3px;} "
    "QToolTip{background-color:white;color:black;}";

// Takes only the icon name. It sets no size, so a restyled button keeps the 40 x 32 that
// createToolButton() fixed on the widget.
const char kRestyledButtonStyle[] =
    "QToolButton {image: url(':/icon/images/%1.png'); background-color:transparent; "
    "border:none;}QToolButton:hover{background-color: rgba(222,228,255,50);border-radius:6px;}QToolButton:checked{"
    "background-color: rgba(222,228,255,50);border-radius:6px;}QToolButton:press{background-color: "
    "rgba(222,228,255,50);border-radius:6px;}QToolButton { background-position:center; "
    "}QToolTip{background-color:white;color:black;}";

} // namespace

// The translucent background lets the rounded left corners of the control bar show what lies
// behind the window. The second flag of setTopLevelWindow() is the on-top state, which
// setFloatFrameOnTop() changes later.
FloatExploreFrame::FloatExploreFrame(QWidget *parent)
    : FrameBase(parent)
{
    setObjectName(QStringLiteral("floatExploreFrame"));
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, false);
}

// The chat window is created on the host widget and not on this frame, so it is closed and
// released here. deleteLater() leaves the deletion to the event loop, after events already being
// handled for that window.
FloatExploreFrame::~FloatExploreFrame()
{
    if (m_slideTimer)
        m_slideTimer->stop();
    if (m_chatWindow) {
        m_chatWindow->close();
        m_chatWindow->deleteLater();
    }
}

// Builds the bar, the hidden side panel and the extra windows, and only then connects the
// notifications, so the slots find their widgets in place. The isSetup flag keeps a second call
// from building and connecting everything again.
void FloatExploreFrame::setup()
{
    qDebug() << "FloatExploreFrame::setup";
    if (isSetup) {
        qDebug() << "FloatExploreFrame::setup:already setup,ret";
        return;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("QToolTip {background-color:white; color: black;}"));

    // m_barFrame is a plain child without a layout around it. That is what lets the slide move it
    // freely inside the window, and it is also why resizeEvent() has to copy the height by hand.
    m_barFrame = new QFrame(this);
    m_barFrame->setGeometry(0, 0, barWidth, height());
    auto *row = new QHBoxLayout(m_barFrame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_controlBar = setupControlBar();

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A strip one pixel high at first; setTopSpacerHeight() changes it to push the buttons down.
    m_topSpacer = new QFrame;
    m_topSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_topSpacer->setFixedHeight(1);
    column->addWidget(m_topSpacer, 0);
    if (m_controlBar)
        column->addWidget(m_controlBar, 0, Qt::AlignVCenter);
    row->addLayout(column);

    m_sidePanel = new QFrame(this);
    m_sidePanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_sidePanel->hide();
    row->addWidget(m_sidePanel);
    auto *panelColumn = new QVBoxLayout(m_sidePanel);
    panelColumn->setSpacing(0);
    panelColumn->setContentsMargins(0, 0, 0, 0);

    // Chat window, unread counter and chat click are tied to modes 2 and 4. In other modes
    // m_chatWindow is not created here, so the code below tests it before use.
    const int mode = classMode();
    const bool chatModes = mode == 2 || mode == 4;
    if (chatModes)
        createChatWindow();
    createCloudBoxWindow();

    if (isStudentRankEnabled()) {
        m_rankPanel = new QFrame;
        m_rankPanel->hide();
        m_rankPanel->setStyleSheet(UISettings::instance()->getBackground(QStringLiteral("floatExploreFrame")));
        m_rankPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        panelColumn->addWidget(m_rankPanel);
        auto *rankColumn = new QVBoxLayout(m_rankPanel);
        rankColumn->setContentsMargins(20, 20, 20, 20);
        // The parent given here is temporary: adding the frame to rankColumn moves it under
        // m_rankPanel, so it is shown and hidden with that panel.
        m_studentRankFrame = new StudentRankFrame(m_barFrame);
        m_studentRankFrame->setStyleSheet(QStringLiteral("border-radius: 4px"));
        m_studentRankFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        rankColumn->addWidget(m_studentRankFrame);
    }

    setFixedWidth(barWidth);

    // Has to come after createChatWindow(), which sets m_imController. Without a channel at this
    // point the unread numbers are not followed.
    if (chatModes && m_imController && m_imController->channel())
        connect(m_imController->channel().data(), &ChatwebChannel::sigImUnreadMsgNumChanged, this,
                &FloatExploreFrame::slotImUnreadMsgChanged);

    m_slideTimer = new QTimer(this);
    m_slideTimer->setInterval(slideTickMs);
    connect(m_slideTimer, &QTimer::timeout, this, &FloatExploreFrame::singleStepMove);

    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub, &NotificationCenter::signal_classStatusUpdated, this, &FloatExploreFrame::classStatusUpdated);
    connect(hub, &NotificationCenter::signal_classEnd, this, &FloatExploreFrame::classEnd);
    connect(hub, &NotificationCenter::signal_classStarted, this, &FloatExploreFrame::classStarted);
    if (chatModes)
        connect(hub, &NotificationCenter::signal_ChatBtnClicked, this, &FloatExploreFrame::slot_ChatBtnClicked);
    connect(hub, &NotificationCenter::signal_LargeClassSignInViewVisible, this,
            &FloatExploreFrame::slot_largeClassSignInViewVisible);
    connect(hub, &NotificationCenter::signal_unmuteActor, this, &FloatExploreFrame::slot_unmuteActor);
    connect(hub, &NotificationCenter::signal_muteAllAudio, this, &FloatExploreFrame::toggleMuteAllAudio);
    connect(hub, &NotificationCenter::signal_authorizeAll, this, &FloatExploreFrame::toggleAuthorizeAll);
    connect(hub, &NotificationCenter::signal_rewardAll, this, &FloatExploreFrame::toggleAwardPartialUser);

    // The signal reports later changes only. The stored state is therefore read once as well, so
    // that a frame built while the class is at status 1 or 2 starts out enabled or disabled
    // correctly.
    if (isTeacher()) {
        connect(hub, &NotificationCenter::signal_enable_user_operate, this, &FloatExploreFrame::enableUserOperate);
        const int status = classStatus();
        if ((status == 1 || status == 2) && serializationCenter::instance())
            setEnabled(serializationCenter::instance()->isUserOperateEnabled());
    }
    isSetup = true;
}

// Puts back the filter that reset() takes off. Without it eventFilter() does not see the resizes
// of the cloud box window and its background frame keeps the old size.
void FloatExploreFrame::watchCloudBoxWindow()
{
    if (!m_cloudBoxWindow)
        return;
    m_cloudBoxWindow->removeEventFilter(this);
    m_cloudBoxWindow->installEventFilter(this);
}

// Returns the frame to its state between classes without destroying any window, so setup() does
// not have to run again. The filter on the cloud box window stays off until watchCloudBoxWindow()
// is called.
void FloatExploreFrame::reset()
{
    qDebug() << "FloatExploreFrame::reset";
    if (m_cloudBoxWindow)
        m_cloudBoxWindow->removeEventFilter(this);
    if (m_chatWindow) {
        m_chatWindow->resetImFrame();
        m_chatWindow->hide();
    }
    if (m_controlBar)
        m_controlBar->show();
    if (m_toolCasePopup)
        m_toolCasePopup->hide();
    if (m_userToolCasePopup)
        m_userToolCasePopup->hide();
    // Cleared before onHideCloudbox(), which would otherwise show the stream tip and leave the
    // window open.
    m_bStreamOpened = false;
    onHideCloudbox();
    keepOpenOnDeactivate = false;
}

// If this frame itself lies under the host widget, a window can be listed twice. The callers only
// set an opacity, so a repeat changes nothing.
QList<QWidget *> FloatExploreFrame::studentGroupWindows() const
{
    QList<QWidget *> windows = findChildren<QWidget *>(QStringLiteral("studentGroupDialog"));
    // The dock opens its student group window on the main window's host widget, not on itself.
    if (QWidget *host = hostWidget())
        windows += host->findChildren<QWidget *>(QStringLiteral("studentGroupDialog"));
    return windows;
}

// Makes the windows transparent instead of hiding them, so they still count as visible.
// fadeInWindows() relies on that: it uses the same isVisible() test to find the windows to bring
// back.
void FloatExploreFrame::fadeOutWindows()
{
    for (QWidget *groups : studentGroupWindows())
        groups->setWindowOpacity(0);
    if (m_chatWindow && m_chatWindow->isVisible())
        m_chatWindow->setWindowOpacity(0);
    if (m_cloudBoxWindow && m_cloudBoxWindow->isVisible())
        m_cloudBoxWindow->setWindowOpacity(0.01);
}

void FloatExploreFrame::fadeInWindows()
{
    for (QWidget *groups : studentGroupWindows())
        groups->setWindowOpacity(1);
    if (m_chatWindow && m_chatWindow->isVisible())
        m_chatWindow->setWindowOpacity(1);
    if (m_cloudBoxWindow && m_cloudBoxWindow->isVisible())
        m_cloudBoxWindow->setWindowOpacity(1);
}

// Looks the button up by object name and does nothing when the bar was built without it, so
// callers need not know which buttons exist for the role and mode. setChecked() does not emit
// clicked, so no click slot runs.
void FloatExploreFrame::checkButton(const QString &objectName, bool checked)
{
    if (auto *button = findChild<QAbstractButton *>(objectName))
        button->setChecked(checked);
}

// Called at the start of most button actions, so that one popup is gone before another thing
// opens. The popups are hidden but not deleted here.
void FloatExploreFrame::hidePopups()
{
    if (m_toolCasePopup)
        m_toolCasePopup->hide();
    if (m_userToolCasePopup)
        m_userToolCasePopup->hide();
    if (saveBoardPopup)
        saveBoardPopup->hide();
    if (m_rewardPopup)
        m_rewardPopup->hide();
}

void FloatExploreFrame::setTopSpacerHeight(int height)
{
    if (m_topSpacer)
        m_topSpacer->setFixedHeight(height);
}

void FloatExploreFrame::setLayoutSwitchVisible(bool visible)
{
    if (m_layoutSwitchButton)
        m_layoutSwitchButton->setVisible(visible);
}

// The flag is passed on inverted: sixSeats true calls setLayoutText(false).
void FloatExploreFrame::setLayoutSwitchText(bool sixSeats)
{
    if (m_layoutSwitchButton)
        m_layoutSwitchButton->setLayoutText(!sixSeats);
}

void FloatExploreFrame::setChatWindowOnTop(bool onTop)
{
    if (m_chatWindow)
        m_chatWindow->setTopLevelWindow(true, onTop);
}

// Qt hides a window whose flags change, so the visible state is read before the call and restored
// after it. A hidden frame stays hidden.
void FloatExploreFrame::setFloatFrameOnTop(bool onTop)
{
    // New window flags re-create the native window hidden.
    const bool shown = isVisible();
    setTopLevelWindow(true, onTop);
    if (shown)
        show();
}

bool FloatExploreFrame::hasChatButton() const
{
    return buttonList().contains(QStringLiteral("message"));
}

// Needs both the button in the configured list and the "partial" small class mode. setup() and
// setupControlBar() ask the same question, so the ranking button and its panel are either both
// built or both left out.
bool FloatExploreFrame::isStudentRankEnabled() const
{
    return buttonList().contains(QStringLiteral("studentRank")) &&
           config(QStringLiteral("smallClassMode")) == QLatin1String("partial");
}

// Reads the current class from the context and not the entry a signal carries. Class type 2,
// status 2 and a teacher are all required.
bool FloatExploreFrame::canSignIn() const
{
    const ClassEntry *entry = currentClass();
    return entry && entry->getClassType() == 2 && entry->getStatus() == 2 && isTeacher();
}

// Hides the whole bar when none of its buttons is shown, so that no empty coloured strip is left.
// Call it after changing the visibility of buttons.
void FloatExploreFrame::updateControlBarVisibility()
{
    if (!m_controlBar || !m_controlBar->layout())
        return;
    QLayout *layout = m_controlBar->layout();
    bool anyShown = false;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // while the bar is hidden, and the bar could then not come back.
        if (widget && !widget->isHidden())
            anyShown = true;
    }
    m_controlBar->setVisible(anyShown);
}

bool FloatExploreFrame::isSlideRunning() const
{
    return m_slideTimer && m_slideTimer->isActive();
}

// ---- buttons ---------------------------------------------------------------------------------

QToolButton *FloatExploreFrame::createToolButton(const QString &objectName, const QString &iconName,
                                                 const QString &textKey, bool checkable)
{
    auto *button = new QToolButton;
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(40, 32);
    button->setToolTip(text(textKey));
    button->setCheckable(checkable);
    // The filter makes the Return key click the button, see eventFilter().
    button->installEventFilter(this);
    button->setStyleSheet(QString::fromLatin1(kToolButtonStyle).arg(iconName).arg(40).arg(32));
    return button;
}

// Changes an existing button in place and leaves its connections alone. Passing false for
// checkable also drops a checked state the button had.
void FloatExploreFrame::restyleToolButton(const QString &objectName, const QString &iconName, const QString &textKey,
                                          bool checkable)
{
    auto *button = findChild<QToolButton *>(objectName);
    if (!button)
        return;
    button->setToolTip(text(textKey));
    button->setCheckable(checkable);
    button->setStyleSheet(QString::fromLatin1(kRestyledButtonStyle).arg(iconName));
}

// Decides by role, mode, status and the configured list which buttons exist at all. Later status
// changes only show or hide what was created here, since classStatusUpdated() finds buttons by
// object name and skips missing ones. A button left out here therefore stays missing for the life
// of the bar.
QFrame *FloatExploreFrame::setupControlBar()
{
    auto *bar = new QFrame(m_barFrame);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    bar->setFixedWidth(barWidth);
    bar->setStyleSheet(QStringLiteral("QFrame {background-color: rgba(59,63,82,255);border-top-left-radius:10px;"
                                      "border-bottom-left-radius:10px;}"));
    auto *column = new QVBoxLayout(bar);
    column->setSpacing(10);
    const QStringList list = buttonList();
    const bool teacher = isTeacher();
    const bool assistant = isAssistant();
    const int mode = classMode();
    const int status = classStatus();
    const ClassEntry *entry = currentClass();
    auto add = [&](QWidget *button) { column->addWidget(button, 0, Qt::AlignHCenter); };
    auto has = [&](const char *name) { return list.contains(QString::fromLatin1(name)); };

    // An assistant gets this button unless the class is at status 3 while the bar is built; a
    // teacher gets it at any status.
    if ((mode == 2 || mode == 4) && ((assistant && status != 3) || teacher)) {
        m_layoutSwitchButton = new SmallclassChangeLayoutBtn(nullptr);
        m_layoutSwitchButton->initButton(50, 60, teacher);
        connect(m_layoutSwitchButton, &SmallclassChangeLayoutBtn::signal_pageClick, this,
                &FloatExploreFrame::onChangeLayoutClicked);
        add(m_layoutSwitchButton);
        // Set after the button is in the column, because showing a widget without a parent would
        // open it as a window of its own. The teacher's button starts hidden and appears when
        // classStatusUpdated() reports status 2.
        m_layoutSwitchButton->setVisible(!teacher);
    }
    if (teacher && has("muteAllAudio") && mode == 4) {
        QToolButton *button = createToolButton(QStringLiteral("muteAllAudioButton"),
                                               QStringLiteral("icon_ry_all_audio_muted_new"),
                                               QStringLiteral("muteAllAudio"), true);
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::toggleMuteAllAudio);
        add(button);
    }
    if (teacher && (has("authorizeAll") || has("rewardAll"))) {
        QToolButton *button = createToolButton(QStringLiteral("userMarButton"), QStringLiteral("icon_ry_user_mgr"),
                                               QStringLiteral("userMarTip"), false);
        connect(button, SIGNAL(clicked(bool)), this, SLOT(slot_onClickUserToolCaseBtn(bool)));
        add(button);
        // Hidden until classStatusUpdated() reports status 2. The same holds for the ranking and
        // toolcase buttons below.
        button->hide();
    }
    if (teacher && has("cloudbox")) {
        QToolButton *button = createToolButton(QStringLiteral("cloudboxButton"), QStringLiteral("icon_ry_cloudbox"),
                                               QStringLiteral("openPPT"), false);
        connect(button, SIGNAL(clicked(bool)), this, SLOT(toggleCloudbox()));
        add(button);
    }
    if (teacher && has("docmgr")) {
        QToolButton *button = createToolButton(QStringLiteral("docmgrButton"), QStringLiteral("icon_ry_coursewaremgr"),
                                               QStringLiteral("manageCourseware"), true);
        connect(button, SIGNAL(clicked(bool)), this, SLOT(toggleCoursewareMgr()));
        add(button);
    }
    // Not driven by the configured list, unlike most of its neighbours: mode 4, a teacher, and a
    // class that is neither a same-city class nor tied to an institution are enough.
    if (teacher && mode == 4 && entry && !entry->isSameCityClass() && !entry->hasInstitution()) {
        QToolButton *button = createToolButton(QStringLiteral("studentGroupButton"),
                                               QStringLiteral("icon_ry_student_group"), QStringLiteral("StudentList"),
                                               false);
        // The dock provides the slot; the plain bar has none to call.
        if (metaObject()->indexOfSlot("slot_studentGroupBtnClicked()") >= 0)
            connect(button, SIGNAL(clicked(bool)), this, SLOT(slot_studentGroupBtnClicked()));
        add(button);
    }
    if (isStudentRankEnabled()) {
        QToolButton *button = createToolButton(QStringLiteral("studentRankButton"),
                                               QStringLiteral("icon_ry_student_rank"), QStringLiteral("studentRank"),
                                               true);
        connect(button, SIGNAL(clicked(bool)), this, SLOT(toggleStudentRank()));
        add(button);
        button->hide();
    }
    if (teacher) {
        QToolButton *button = createToolButton(QStringLiteral("signInButton"), QStringLiteral("icon_ry_student_signIn"),
                                               QStringLiteral("largeClassSignIn"), true);
        connect(button, SIGNAL(clicked(bool)), this, SLOT(onSignIn()));
        add(button);
    }
    if (teacher && has("shareScreen")) {
        QToolButton *button = createToolButton(QStringLiteral("shareScreenButton"), QStringLiteral("share_screen_ico"),
                                               QStringLiteral("shareScreen"), false);
        connect(button, SIGNAL(clicked(bool)), this, SLOT(onShareScreen()));
        add(button);
    }
    const User *user = currentUser();
    const bool student = user && user->isStudent();
    // Assistants do not get this button. In mode 4 only the teacher does, and in mode 3 students
    // are left out; in the other modes teachers and students both have it when it is listed.
    if (has("saveblackboard") && !assistant && !(mode == 4 && !teacher) && (mode != 3 || !student)) {
        QToolButton *button = createToolButton(QStringLiteral("saveblackboard"), QStringLiteral("save_blackboard"),
                                               QStringLiteral("saveBlackBoardTip"), false);
        connect(button, SIGNAL(clicked(bool)), this, SLOT(slot_saveBlackBoard()));
        add(button);
    }
    // In mode 4 only a teacher gets the button. Its unread label is created in the same branch, so
    // m_unreadLabel is missing whenever the button is, and slotImUnreadMsgChanged() has to allow
    // for that.
    if (has("message") && status != 3 && !(mode == 4 && !teacher)) {
        QToolButton *button = createToolButton(QStringLiteral("messageButton"), QStringLiteral("icon_ry_chat"),
                                               QStringLiteral("message"), false);
        connect(button, SIGNAL(clicked(bool)), this, SLOT(onChat()));
        add(button);
        m_unreadLabel = new QLabel;
        m_unreadLabel->setObjectName(QStringLiteral("unreadChatMsgLabel"));
        m_unreadLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_unreadLabel->setAttribute(Qt::WA_TranslucentBackground, false);
        m_unreadLabel->setFixedHeight(16);
        m_unreadLabel->setMinimumWidth(24);
        m_unreadLabel->setStyleSheet(QStringLiteral(
            "#unreadChatMsgLabel { border-radius:8px; background-color: "
            "#ff4d44;color:white;font-size:10px;padding-left:2px;padding-right:2px;}"));
        m_unreadLabel->setAlignment(Qt::AlignCenter);
        m_unreadLabel->hide();
        // The button gets a layout of its own so that the badge sits in its top right corner and
        // moves with it.
        auto *badgeRow = new QHBoxLayout(button);
        badgeRow->setSpacing(0);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        badgeRow->addWidget(m_unreadLabel, 0, Qt::AlignRight | Qt::AlignTop);
    }
    if (teacher) {
        QToolButton *button = createToolButton(QStringLiteral("toolcase"), QStringLiteral("toolsetsubbtn/toolset_btn"),
                                               QStringLiteral("toolcase"), true);
        connect(button, SIGNAL(clicked(bool)), this, SLOT(slot_onClickToolCaseBtn(bool)));
        add(button);
        button->hide();
        button->setChecked(false);
    }
    // Counts the buttons created, including hidden ones, so this hides only a bar with nothing in
    // it. Bars whose buttons are all hidden are handled by updateControlBarVisibility().
    if (column->count() == 0)
        bar->hide();
    return bar;
}

// Icon and tooltip name what the next click does: while all are muted the button offers to unmute.
// The button is also made non-checkable here, so after the first update only the icon tells the
// state.
void FloatExploreFrame::updateMuteAllButton()
{
    TeacherClassController *controller = teacherController();
    if (!controller)
        return;
    if (controller->isMuteAll())
        restyleToolButton(QStringLiteral("muteAllAudioButton"), QStringLiteral("icon_ry_all_audio_unmuted_new"),
                          QStringLiteral("unmuteAllAudio"), false);
    else
        restyleToolButton(QStringLiteral("muteAllAudioButton"), QStringLiteral("icon_ry_all_audio_muted_new"),
                          QStringLiteral("muteAllAudio"), false);
}

// Reached from the bar button, from signal_muteAllAudio and from slot_unmuteActor(). Without a
// teacher controller it does nothing.
void FloatExploreFrame::toggleMuteAllAudio()
{
    qDebug() << "FloatExploreFrame::toggleMuteAllAudio:";
    TeacherClassController *controller = teacherController();
    if (!controller)
        return;
    // Unmuting is refused with a tip only when all four conditions hold: the older screen share,
    // everyone muted, a share running and the speaker mixed in. The context needs no null check,
    // as the controller was obtained through it.
    if (!context()->isNewScreenShare() && controller->isMuteAll() && controller->isScreenSharing() &&
        controller->isMixSpeaker()) {
        popTipDialogWithKey(QStringLiteral("ShareScreenCannotMuteTipsText"), true, mainWindow());
        return;
    }
    controller->toggleMuteAllAudio();
    // Has to follow the toggle, because it reads the new state back from the controller.
    updateMuteAllButton();
}

// Only the id "all" is handled here; the id of a single user is ignored.
void FloatExploreFrame::slot_unmuteActor(QString &id)
{
    if (id == QLatin1String("all"))
        toggleMuteAllAudio();
}

// The limit is checked only while not everyone is authorised yet. Once all are, the request goes
// straight to the controller.
void FloatExploreFrame::toggleAuthorizeAll(bool authorize)
{
    qDebug() << "FloatExploreFrame::toggleAuthorizeAll:";
    TeacherClassController *controller = teacherController();
    if (!controller)
        return;
    if (!controller->isAllAuthorized()) {
        const int max = controller->getMaxAuthNumber();
        const int present = UserManager::instance() ? UserManager::instance()->getOnlineStudentIds().size() : 0;
        // With a limit of 6 and 8 students online the tip is shown with the number 6 and nobody is
        // authorised. With 6 online the request goes through, since only a smaller limit stops it.
        if (max < present) {
            QString tip = text(QStringLiteral("authMaxNumberTip"));
            // The fallback keeps a %1 in the text, so arg() below still has a place for the limit
            // when the string is not configured.
            if (tip.isEmpty())
                tip = QStringLiteral("error:%1");
            popTipDialog(tip.arg(max), true, mainWindow());
            return;
        }
    }
    controller->setAuthorizeAllUsers(authorize);
}

void FloatExploreFrame::onRevokeAuthorizeAllUsers()
{
    if (TeacherClassController *controller = teacherController())
        controller->resetAuthorizeAll();
}

void FloatExploreFrame::toggleAwardPartialUser()
{
    qDebug() << "FloatExploreFrame::toggleAwardPartialUser.";
    hidePopups();
    if (m_rewardPopup && m_rewardPopup->isShown()) {
        m_rewardPopup->hideLater();
        return;
    }
    // Created on first use and kept for later, so the closed signal is connected only once.
    if (!m_rewardPopup) {
        m_rewardPopup = new RewardPopViewRight(mainWindow());
        m_rewardPopup->initUI();
        connect(m_rewardPopup, &RewardPopViewRight::signal_closed, this, &FloatExploreFrame::onRewardPopClosed);
    }
    const bool largeGroup = isLargeGroupClass();
    // A large group class anchors the popup to rewardAllButton, other classes to the user
    // management button. When the button is not found the popup is not shown, but the click is
    // still reported.
    QWidget *anchor = findChild<QWidget *>(largeGroup ? QStringLiteral("rewardAllButton") : QStringLiteral("userMarButton"));
    if (anchor) {
        const QPoint p = anchor->mapToGlobal(QPoint(0, 0));
        const int columnWidth = m_controlBar ? m_controlBar->width() : barWidth;
        // Puts the popup left of the bar with one pixel of overlap. With a 40 wide button at x
        // 1000 in the middle of a 50 wide column, and a popup 200 wide, x is 1000 + 20 - 200 - 25
        // + 1 = 796. The popup then ends at pixel 995, which is the first pixel of the column.
        const int x = p.x() + anchor->width() / 2 - m_rewardPopup->width() - columnWidth / 2 + 1;
        m_rewardPopup->move(x, p.y() - 14);
        // Set before show(): the popup can take the activation from this window, and event() would
        // then close the open panel.
        keepOpenOnDeactivate = true;
        m_rewardPopup->show();
    }
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("58"), QStringLiteral("reward_all"), {}, 0,
                       QStringLiteral("click_reward_all"));
}

void FloatExploreFrame::onRewardPopClosed()
{
    keepOpenOnDeactivate = false;
}

void FloatExploreFrame::closeUnusedWnd()
{
    if (m_rewardPopup)
        m_rewardPopup->hideLater();
}

// Shared first step of both tool popups. It returns true when the caller should build and show its
// popup, and has then already checked the button. Both popups use the one toolCasePopupShown flag,
// so a click on either button while the flag is set only clears it.
bool FloatExploreFrame::startToolCaseClick(const QString &button)
{
    hidePopups();
    qDebug() << "FloatExploreFrame::slot_onClickToolCaseBtn";
    // The popup closed by this very click (it lost the focus to the button) is not reopened.
    if (toolCasePopupShown) {
        toolCasePopupShown = false;
        return false;
    }
    qDebug() << "FloatExploreFrame::slot_onClickToolCaseBtn create";
    checkButton(button, true);
    return true;
}

// A height of 0 or less leaves the height the popup has by itself. Size and style are set before
// showPopUp(), and the flag is set last, for the next call of startToolCaseClick() to read.
void FloatExploreFrame::showToolCasePopup(BasePopupView *popup, int width, int height, const QString &anchor,
                                          int offsetX, int offsetY)
{
    popup->setPopupWidth(width);
    if (height > 0)
        popup->setPopupHeight(height);
    popup->initPopupStyle();
    popup->showPopUp(findChild<QWidget *>(anchor), PopUpLeft, offsetX, offsetY);
    toolCasePopupShown = true;
}

void FloatExploreFrame::slot_onClickToolCaseBtn(bool)
{
    if (!startToolCaseClick(QStringLiteral("toolcase")))
        return;
    m_toolCasePopup = new ToolCasePopUp(mainWindow());
    // Queued, so that a close signalled from within hidePopups() does not clear toolCasePopupShown
    // before startToolCaseClick() has read it. With a direct call the same click could open the
    // popup again.
    connect(m_toolCasePopup.data(), &BasePopupView::signal_popClose, this, &FloatExploreFrame::slot_onHideToolCaseBtn,
            Qt::QueuedConnection);
    const int mode = classMode();
    // Height and vertical offset belong together and depend on the mode: 76 and 2 by default, 110
    // and -34 for a large group class, 144 and -34 for the other classes of modes 2 and 4.
    int height = 76;
    int offset = 2;
    if (mode == 4 && isLargeGroupClass()) {
        height = 110;
        offset = -34;
    } else if (mode == 2 || mode == 4) {
        height = 144;
        offset = -34;
    }
    // The local media entry adds 34 to the height and moves the popup up by half of that. In mode
    // 3 this gives 76 + 34 = 110 and 2 - 17 = -15.
    if (buttonList().contains(QStringLiteral("openLocalMedia")) && isTeacher() && mode == 3 &&
        config(QStringLiteral("backupMixStream")) != QLatin1String("true")) {
        height += 34;
        offset -= 17;
    }
    showToolCasePopup(m_toolCasePopup, 96, height, QStringLiteral("toolcase"), -12, offset);
}

// Brings the button and the flag back together. If the flag stayed set, the next click would be
// swallowed by startToolCaseClick().
void FloatExploreFrame::slot_onHideToolCaseBtn()
{
    qDebug() << "FloatExploreFrame::slot_onHideToolCaseBtn";
    checkButton(QStringLiteral("toolcase"), false);
    toolCasePopupShown = false;
}

void FloatExploreFrame::slot_onClickUserToolCaseBtn(bool)
{
    if (!startToolCaseClick(QStringLiteral("userMarButton")))
        return;
    m_userToolCasePopup = new UserToolCasePopup(mainWindow());
    connect(m_userToolCasePopup.data(), &BasePopupView::signal_popClose, this,
            &FloatExploreFrame::slot_onHideUserToolCaseBtn, Qt::QueuedConnection);
    // The height is worked out anew for each click, as the rows depend on the class status at that
    // moment.
    showToolCasePopup(m_userToolCasePopup, 120, userToolCaseHeight(), QStringLiteral("userMarButton"), -12, 2);
}

void FloatExploreFrame::slot_onHideUserToolCaseBtn()
{
    qDebug() << "FloatExploreFrame::slot_onHideToolCaseBtn";
    checkButton(QStringLiteral("userMarButton"), false);
    toolCasePopupShown = false;
}

// signInShown covers the time between the request and the answer of the sign-in view, so repeated
// clicks do not send the request again. Each click flips a checkable button, which is why it is
// set to checked again even when nothing else happens.
void FloatExploreFrame::onSignIn()
{
    hidePopups();
    if (signInShown) {
        checkButton(QStringLiteral("signInButton"), true);
        return;
    }
    signInShown = true;
    emit NotificationCenter::instance()->signal_LargeClassSignIn();
    checkButton(QStringLiteral("signInButton"), true);
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("83"), QStringLiteral("Roll_call"), {}, 0,
                       QStringLiteral("Roll_call"));
}

// Any answer from the view, shown or hidden, ends the waiting started in onSignIn(). The button
// then simply mirrors whether the view is visible.
void FloatExploreFrame::slot_largeClassSignInViewVisible(bool visible)
{
    checkButton(QStringLiteral("signInButton"), visible);
    signInShown = false;
}

void FloatExploreFrame::popStreamOpenedTip()
{
    popTipDialog(text(QStringLiteral("openstreamTip")), true, this);
}

// An open stream stops the action with a tip, and a share already running stops it silently after
// the popups are closed. The bar is changed first and signal_shareScreen goes out last.
void FloatExploreFrame::onShareScreen()
{
    qDebug() << "FloatExploreFrame::onShareScreen";
    if (m_bStreamOpened) {
        popStreamOpenedTip();
        checkButton(QStringLiteral("shareScreenButton"), false);
        return;
    }
    hidePopups();
    ClassController *controller = context() ? context()->getClassController() : nullptr;
    if (controller && controller->isScreenSharing())
        return;
    setScreenSharing(true);
    emit signal_shareScreen();
}

void FloatExploreFrame::onUnShareScreen()
{
    setScreenSharing(false);
}

// Adapts the bar to the start or end of a screen share and does not run the share itself. Outside
// status 1 and 2 it leaves the bar as it is.
void FloatExploreFrame::setScreenSharing(bool sharing)
{
    const int status = classStatus();
    if (status != 1 && status != 2)
        return;
    // A running co-host link-up of the large class keeps the share from starting, unless the
    // teacher's backup mix carries the share beside it.
    const ClassEntry *entry = currentClass();
    const User *user = currentUser();
    const ClassController *controller = context() ? context()->getClassController() : nullptr;
    const bool backupMix = config(QStringLiteral("backupMixStream")) == QLatin1String("true") && user &&
                           !user->isStudent();
    if (sharing && classMode() == 3 && entry && entry->needLianMai() && !backupMix && controller &&
        controller->isStreamTalking())
        return;
    // Mode 3 hides only the share button and keeps the rest of the bar and the cloud box window
    // usable during the share.
    if (classMode() == 3) {
        if (QWidget *share = findChild<QWidget *>(QStringLiteral("shareScreenButton")))
            share->setVisible(!sharing);
        return;
    }
    // In the other modes these buttons disappear during the share and are shown again afterwards.
    // Names without a button on this bar are skipped.
    static const char *const names[] = {"snapShotButton",    "cloudboxButton",    "docmgrButton",  "onlineTestButton",
                                        "shareScreenButton", "studentRankButton", "saveblackboard"};
    for (const char *name : names) {
        if (QWidget *button = findChild<QWidget *>(QString::fromLatin1(name)))
            button->setVisible(!sharing);
    }
    onHideCloudbox();
}

// The button checks for an open stream first; requestSaveBoard() has no such check, so other
// callers of it are not stopped by a stream.
void FloatExploreFrame::slot_saveBlackBoard()
{
    qDebug().noquote() << "FUN:"
                       << "FloatExploreFrame::slot_saveBlackBoard"
                       << " LINE:" << __LINE__ << " m_bStreamOpened:" << m_bStreamOpened;
    if (m_bStreamOpened) {
        popStreamOpenedTip();
        checkButton(QStringLiteral("saveblackboard"), false);
        return;
    }
    requestSaveBoard();
}

// Takes one of three ways: a student, or anyone in an experience lesson, sends the save signal at
// once; a teacher gets the popup beside the button; any other user gets nothing. The popup is
// built on first use and then reused.
void FloatExploreFrame::requestSaveBoard()
{
    hidePopups();
    const User *user = currentUser();
    if (!user)
        return;
    const ClassEntry *entry = currentClass();
    if (user->isStudent() || (entry && entry->isExperienceLesson())) {
        emit NotificationCenter::instance()->signal_saveBlackBoard();
        return;
    }
    if (!user->isTeacher())
        return;
    if (!saveBoardPopup) {
        auto *popup = new SaveBlackboradPopView(mainWindow());
        popup->init();
        connect(popup, &SaveBlackboradPopView::signal_hide, this, &FloatExploreFrame::signal_saveBoardPopupHidden);
        saveBoardPopup = popup;
    }
    QWidget *anchor = findChild<QWidget *>(QStringLiteral("saveblackboard"));
    qDebug() << "FloatExploreFrame::requestSaveBoard: popup" << (anchor != nullptr);
    if (anchor)
        saveBoardPopup->showPopView(true, anchor);
}

void FloatExploreFrame::onOpenLocalMedia()
{
    emit NotificationCenter::instance()->signal_openLocalMedia();
}

// Routes the unread number either to the rest of the program by signal or to the badge on this
// bar. It also serves as the way to clear the count: onChat() calls it with 0.
void FloatExploreFrame::slotImUnreadMsgChanged(int num)
{
    if (!m_imController) {
        qDebug() << "FloatExploreFrame::slotImUnreadMsgChanged:error-imController is null";
        return;
    }
    ChatwebChannel *channel = m_imController->channel().data();
    const int mode = classMode();
    const QString smallMode = config(QStringLiteral("smallClassMode"));
    // True for everyone but the teacher. A teacher's number goes out by signal in mode 2, and in
    // mode 4 unless the class is partial, super or a large group class; otherwise it goes to the
    // badge.
    const bool outsideCount = !isTeacher() || mode == 2 ||
                              (mode == 4 && smallMode != QLatin1String("partial") && smallMode != QLatin1String("super") &&
                               !isLargeGroupClass());
    // Without a chat window the chat counts as shown, so the number is cleared and not displayed.
    const bool chatShown = !m_chatWindow || m_chatWindow->isVisible();
    if (outsideCount) {
        if (num < 0)
            num = 0;
        if (chatShown || num < 1) {
            emit NotificationCenter::instance()->signal_unreadMsgChanged(0);
            if (channel)
                channel->resetUnreadMsgNum();
        } else {
            emit NotificationCenter::instance()->signal_unreadMsgChanged(num);
        }
        return;
    }
    // Without a badge the number becomes 0, which leads into the clearing branch below. The lines
    // after that branch can therefore use m_unreadLabel without a test.
    if (num < 0 || !m_unreadLabel)
        num = 0;
    if (chatShown || num < 1) {
        if (m_unreadLabel) {
            if (channel)
                channel->resetUnreadMsgNum();
            m_unreadLabel->clear();
            m_unreadLabel->hide();
        }
        return;
    }
    // 7 is shown as "7" and 99 as "99", while 100 and above are shown as "99+", which keeps the
    // badge narrow.
    m_unreadLabel->setText(num < 100 ? QStringLiteral("%1").arg(num) : QStringLiteral("%1+").arg(99));
    m_unreadLabel->show();
}

// Runs when the chat window reports that it was hidden. The count is reset first, so the number
// sent afterwards is the one left after the reset. The false flag marks the hiding; onChat() sends
// true when it shows the window.
void FloatExploreFrame::onResetUnReadMsg()
{
    if (!m_imController || !m_imController->channel()) {
        qDebug() << "FloatExploreFrame::onResetUnReadMsg:error:imController is null";
        return;
    }
    ChatwebChannel *channel = m_imController->channel().data();
    channel->resetUnreadMsgNum();
    channel->onSendUnreadMessage(channel->getUnreadMsgNum(), false);
}

void FloatExploreFrame::onChangeLayoutClicked()
{
    qDebug() << "FloatExploreFrame::onChangeLayoutClicked";
    emit NotificationCenter::instance()->signal_switchLayout();
}

void FloatExploreFrame::enableUserOperate(bool enabled)
{
    setEnabled(enabled);
}

// ---- class state -------------------------------------------------------------------------------

void FloatExploreFrame::classStatusUpdated(const ClassEntry *classEntry)
{
    // Without an entry the buttons keep the state of the last update. The work is to show or hide,
    // per status, the buttons that setupControlBar() created.
    if (!classEntry)
        return;
    const int status = classEntry->getStatus();
    const bool open = status != 3 && status != 4;
    const bool teacher = isTeacher();
    auto show = [this](const char *name, bool visible) {
        if (QWidget *widget = findChild<QWidget *>(QString::fromLatin1(name)))
            widget->setVisible(visible);
    };
    // These are changed for the teacher only. An assistant's layout button is therefore not
    // touched here, and classEnd() hides it separately.
    if (teacher) {
        show("muteAllAudioButton", open);
        show("userMarButton", status == 2);
        show("cloudboxButton", open);
        show("docmgrButton", open);
        show("onlineTestButton", status == 2);
        show("shareScreenButton", status == 2);
        show("toolcase", status == 2);
        setLayoutSwitchVisible(status == 2);
        show("studentGroupButton", status == 2);
    }
    show("studentRankButton", status == 2);
    show("signInButton", canSignIn());
    show("saveblackboard", status == 1 || status == 2);
    show("signIn", canSignIn());
    if (classMode() == 1)
        show("snapShotButton", open);
    // Runs after the buttons have their new state, since it looks at them to decide about the bar.
    // Activating the layout then places the remaining buttons at once instead of at the next pass
    // of the event loop.
    updateControlBarVisibility();
    if (m_barFrame && m_barFrame->layout())
        m_barFrame->layout()->activate();
}

void FloatExploreFrame::classStarted(const ClassEntry *classEntry)
{
    if (classEntry)
        classStatusUpdated(classEntry);
}

// Panels and cloud box are closed only at status 3. For any other status the call is an ordinary
// status update.
void FloatExploreFrame::classEnd(const ClassEntry *classEntry)
{
    if (!classEntry)
        return;
    if (classEntry->getStatus() == 3) {
        shrinkFrame();
        onHideCloudbox();
        // Done here for every role, because classStatusUpdated() hides this button for the teacher
        // only.
        setLayoutSwitchVisible(false);
    }
    classStatusUpdated(classEntry);
}

// Empties the web pages when the teacher leaves, so that the next class does not start with the
// old content. The ranking is cleared only if slot_ClassboardReady() had loaded it.
void FloatExploreFrame::slot_ClassLeave(const ClassEntry *classEntry, eLeaveFrom)
{
    if (!classEntry || !isTeacher())
        return;
    if (m_cloudBoxFrame)
        m_cloudBoxFrame->loadBlank();
    if (m_studentRankFrame && rankPageLoaded) {
        m_studentRankFrame->clearPage();
        rankPageLoaded = false;
    }
    // Must come before the two calls below: with the flag still set, both the cloud box window and
    // an open courseware panel would stay and only the tip would appear.
    m_bStreamOpened = false;
    onHideCloudbox();
    shrinkFrame();
}

// Opens the chat only when the configured list has the message button; onChat() itself does not
// check this.
void FloatExploreFrame::showMessageFrame()
{
    if (hasChatButton())
        onChat();
}

// ---- panels ------------------------------------------------------------------------------------

int FloatExploreFrame::resizeBarFrame(int panelWidth)
{
    // Returns the old width minus the new one, so growth is negative: from 50 to 350 gives -300.
    // startSlide() takes the value as the distance to move, and negative means to the left.
    const int before = m_barFrame->width();
    m_barFrame->setFixedWidth(barWidth + panelWidth);
    return before - (barWidth + panelWidth);
}

// Moves the bar frame by delta in timer steps, and goes straight to the end state for short
// durations or a positive delta. Zero means the frame already has the right width, so there is
// nothing to move or dock. The frame is disabled during the slide to keep clicks from starting
// another one.
void FloatExploreFrame::startSlide(int delta, int duration)
{
    if (delta == 0)
        return;
    if (duration <= 50 || delta > 0) {
        finishSlide();
        return;
    }
    setEnabled(false);
    if (m_controlBar)
        m_controlBar->setEnabled(false);
    m_slideRemaining = delta;
    // The share of the distance for one tick. With a 10 ms tick, -300 over 200 ms gives -15 a
    // step. A very short distance such as -10 gives -0.5, cut to 0, and the next lines raise it to
    // one pixel so that the slide can end.
    m_slideStep = static_cast<int>(static_cast<double>(delta) * slideTickMs / duration);
    if (m_slideStep == 0)
        m_slideStep = delta > 0 ? 1 : -1;
    m_slideTimer->start();
}

// Counts the remaining distance down and ends once it reaches or passes zero. With -100 left and a
// step of -30 the rest goes -70, -40, -10 and then 20: three ticks move the frame and the fourth
// finishes. The last tick does not move by a step, as finishSlide() sets the final place.
void FloatExploreFrame::singleStepMove()
{
    m_slideRemaining -= m_slideStep;
    const bool crossed = (m_slideRemaining > 0 && m_slideStep < 0) || (m_slideRemaining < 0 && m_slideStep > 0) ||
                         m_slideRemaining == 0;
    if (crossed) {
        finishSlide();
        // finishSlide() leaves the timer running and the frame disabled, so both calls are needed
        // here.
        stopSlide();
        return;
    }
    m_barFrame->move(m_barFrame->x() + m_slideStep, m_barFrame->y());
}

void FloatExploreFrame::stopSlide()
{
    m_slideTimer->stop();
    if (m_controlBar)
        m_controlBar->setEnabled(true);
    setEnabled(true);
}

void FloatExploreFrame::finishSlide()
{
    m_slideRemaining = 0;
    m_slideStep = 0;
    // The slide moved the frame left inside the old width; with the window at its new width the
    // column and the panel stand fully inside it again.
    m_barFrame->move(0, m_barFrame->y());
    dockToBoard();
}

// Copies the width of m_barFrame to the window and then lets the class page place the window
// again. The page is asked only if this frame is the one it currently uses, so a frame that has
// been replaced does not move the new one.
void FloatExploreFrame::dockToBoard()
{
    setFixedWidth(m_barFrame->width());
    MainWindow *window = mainWindow();
    if (window && window->classRoomPage() && window->classRoomPage()->floatExploreFrame() == this)
        window->classRoomPage()->dockFloatExploreFrame();
}

// The one way back to the bare bar, used by both panel buttons. It sets width, position and
// m_panelState together; the caller resets the checked state of its own button.
void FloatExploreFrame::collapsePanels()
{
    // Closing the panels ends a running slide: its steps left would move the column out of the
    // narrowed window, and the bar would stay disabled until they ran out.
    if (isSlideRunning()) {
        m_slideRemaining = 0;
        m_slideStep = 0;
        stopSlide();
    }
    m_barFrame->setFixedWidth(barWidth);
    m_sidePanel->hide();
    if (m_docNavList)
        m_docNavList->hide();
    if (m_rankPanel)
        m_rankPanel->hide();
    m_barFrame->move(0, 0);
    m_panelState = 0;
    dockToBoard();
}

// The list belongs to the document manager, which may hand out a different one than last time. An
// outdated list is taken out of the layout before the new one goes in. Without a list the panel
// opens empty, and the next opening asks again.
void FloatExploreFrame::attachDocNavList()
{
    POpDocNavList *list = MutiDocManager::instance()->docNavList();
    auto *layout = m_sidePanel->layout();
    if (list != m_docNavList && m_docNavList)
        layout->removeWidget(m_docNavList);
    if (list != m_docNavList || !m_docNavList) {
        m_docNavList = list;
        if (list) {
            layout->addWidget(list);
            // The unique connection matters when the manager returns to a list used before: taking
            // it out of the layout did not disconnect it, and a second connection would run the
            // slot twice.
            connect(list, &POpDocNavList::signal_didHide, this, &FloatExploreFrame::onDocNavListHidden,
                    Qt::UniqueConnection);
        }
    }
    if (auto *held = qobject_cast<POpDocNavList *>(m_docNavList.data()))
        held->refresh();
}

// Opens the courseware panel, or closes it if it is already open. The button's checked state is
// set explicitly on each way out after the stream check, since the method is also called from
// shrinkFrame() and onDocNavListHidden(), where no click has flipped the button.
void FloatExploreFrame::toggleCoursewareMgr()
{
    qDebug() << "FloatExploreFrame::toggleCoursewareMgr:" << m_panelState;
    // The bar frame and the side panel exist only once set up.
    if (!isSetup)
        return;
    if (m_bStreamOpened) {
        popStreamOpenedTip();
        checkButton(QStringLiteral("docmgrButton"), false);
        return;
    }
    hidePopups();
    if (m_panelState == 1) {
        collapsePanels();
        checkButton(QStringLiteral("docmgrButton"), false);
        return;
    }
    // The returned distance is not used because this panel opens without a slide; finishSlide()
    // below brings the window to the new width at once.
    resizeBarFrame(coursewarePanelWidth);
    if (m_panelState == 3) {
        if (m_rankPanel)
            m_rankPanel->hide();
        // The side panel is already showing when it held the ranking, so only its content and the
        // buttons change.
        checkButton(QStringLiteral("studentRankButton"), false);
    } else {
        m_sidePanel->show();
    }
    attachDocNavList();
    if (m_docNavList)
        m_docNavList->show();
    finishSlide();
    checkButton(QStringLiteral("docmgrButton"), true);
    m_panelState = 1;
}

void FloatExploreFrame::onDocNavListHidden()
{
    qDebug().noquote() << "FUN:"
                       << "FloatExploreFrame::onDocNavListHidden"
                       << " LINE:" << __LINE__;
    if (m_bStreamOpened) {
        popStreamOpenedTip();
        return;
    }
    // Only an open courseware panel closes: the list also hides when the ranking replaces it.
    if (m_panelState == 1)
        toggleCoursewareMgr();
}

// Works like toggleCoursewareMgr(), but slides open and does not look at m_bStreamOpened.
void FloatExploreFrame::toggleStudentRank()
{
    qDebug() << "FloatExploreFrame::toggleStudentRank:" << m_panelState;
    // The bar frame and the side panel exist only once set up.
    if (!isSetup)
        return;
    hidePopups();
    if (m_panelState == 3) {
        collapsePanels();
        checkButton(QStringLiteral("studentRankButton"), false);
        return;
    }
    const int delta = resizeBarFrame(rankPanelWidth);
    if (m_panelState == 1) {
        if (m_docNavList)
            m_docNavList->hide();
        if (m_rankPanel)
            m_rankPanel->show();
        // Replacing the courseware list uses 60 percent of the normal duration, as the side panel
        // is already open.
        startSlide(delta, static_cast<int>(m_slideDuration * 0.6));
        checkButton(QStringLiteral("docmgrButton"), false);
    } else {
        m_sidePanel->show();
        if (m_rankPanel)
            m_rankPanel->show();
        startSlide(delta, m_slideDuration);
    }
    checkButton(QStringLiteral("studentRankButton"), true);
    m_panelState = 3;
}

// Closes an open panel through the toggle of that panel, so that button, state and width stay in
// step. While a stream is open the courseware panel stays and the tip appears instead. With no
// panel open, only a visible save popup is placed at its button again.
void FloatExploreFrame::shrinkFrame()
{
    if (m_panelState == 1)
        toggleCoursewareMgr();
    else if (m_panelState == 3)
        toggleStudentRank();
    QWidget *anchor = findChild<QWidget *>(QStringLiteral("saveblackboard"));
    if (saveBoardPopup && saveBoardPopup->isVisible() && anchor)
        saveBoardPopup->showPopView(true, anchor);
}

// Does nothing when the ranking panel was not built. rankPageLoaded tells slot_ClassLeave() that
// there is a page to clear.
void FloatExploreFrame::slot_ClassboardReady()
{
    if (!currentClass() || !m_studentRankFrame)
        return;
    const QString url = pageUrl(config(QStringLiteral("studentRankUrl")), true);
    qDebug().noquote() << "FloatExploreFrame::StudentRankUrl" << withoutToken(url);
    m_studentRankFrame->loadUrl(url);
    rankPageLoaded = true;
}

// Loads the cloud box page for a teacher only. The window stays hidden; toggleCloudbox() shows it.
void FloatExploreFrame::slot_UnfinishedClassJoin(const ClassEntry *classEntry)
{
    if (!classEntry || !isTeacher() || !m_cloudBoxFrame)
        return;
    HostUrlCenter *hosts = HostUrlCenter::instance();
    const QString url = pageUrl(hosts ? hosts->getUrl(QStringLiteral("cloudboxUrl")) : QString(), false);
    qDebug().noquote() << "FloatExploreFrame::CloudUrl" << withoutToken(url);
    m_cloudBoxFrame->openUrl(url);
}

// True only if the whole window fits. Without a parent it also returns true, so that the callers
// do not try to place a window with nothing to measure against.
bool FloatExploreFrame::insideParent(const QWidget *window) const
{
    QWidget *parent = parentWidget();
    if (!parent)
        return true;
    const QRect local(parent->mapFromGlobal(window->geometry().topLeft()), window->size());
    return parent->geometry().contains(local);
}

// Opens the window or brings it to the front, but does not close it: closing goes through
// onHideCloudbox(). An open side panel is closed first.
void FloatExploreFrame::toggleCloudbox()
{
    qDebug() << "FloatExploreFrame::Cloudbox:" << m_panelState;
    if (m_bStreamOpened) {
        popStreamOpenedTip();
        return;
    }
    hidePopups();
    shrinkFrame();
    if (m_cloudBoxWindow && m_cloudBoxWindow->isHidden()) {
        // The position is worked out only for the first opening or when the window no longer fits
        // inside the parent. Otherwise the place the user moved it to is kept.
        if (cloudBoxFirstShow || !insideParent(m_cloudBoxWindow)) {
            QWidget *button = findChild<QWidget *>(QStringLiteral("cloudboxButton"));
            MainWindow *window = mainWindow();
            QWidget *page = window ? window->classRoomPage() : nullptr;
            cloudBoxFirstShow = false;
            if (button) {
                // Leaves a gap of 12 pixels between the window and the button. With the button at
                // x 1200 and the window 590 wide, x is 598.
                const int x = button->mapToGlobal(QPoint(0, 0)).x() - m_cloudBoxWindow->width() - 12;
                int y = m_cloudBoxWindow->y();
                // Rounded down: on a page lower than the window the half is negative, and
                // integer division would round it toward zero.
                if (page)
                    y = page->mapToGlobal(QPoint(0, 0)).y() +
                        static_cast<int>(std::floor((page->height() - m_cloudBoxWindow->height()) / 2.0));
                m_cloudBoxWindow->move(x, y);
            }
        }
        m_cloudBoxWindow->show();
        if (m_cloudBoxFrame)
            m_cloudBoxFrame->expandCloudbox(true);
    }
    if (m_cloudBoxWindow)
        m_cloudBoxWindow->raise();
}

// Also the slot of the window's close button, so during an open stream that button only shows the
// tip. expandCloudbox(false) is sent only when the window was really visible.
void FloatExploreFrame::onHideCloudbox()
{
    if (m_bStreamOpened) {
        popStreamOpenedTip();
        return;
    }
    if (m_cloudBoxWindow && m_cloudBoxWindow->isVisible()) {
        m_cloudBoxWindow->hide();
        if (m_cloudBoxFrame)
            m_cloudBoxFrame->expandCloudbox(false);
    }
}

// The file dialog takes the activation from this window. The flag makes event() skip the closing
// of the panels for that one change.
void FloatExploreFrame::beforeUploadFileSelecting()
{
    keepOpenOnDeactivate = true;
}

// Builds the window hidden, and only once. It is created on the host widget because it is a
// separate movable window and not part of the bar.
void FloatExploreFrame::createCloudBoxWindow()
{
    if (m_cloudBoxWindow)
        return;
    m_cloudBoxWindow = new MoveableFrame(hostWidget());
    m_cloudBoxWindow->setTopLevelWindow(true, false);
    m_cloudBoxWindow->setObjectName(QStringLiteral("cloudBoxFrame"));
    m_cloudBoxWindow->setStyleSheet(
        QStringLiteral("QFrame{background-color: rgba(59,63,82,255); border-radius:15px;}"));
    m_cloudBoxWindow->installEventFilter(this);
    m_cloudBoxWindow->hide();
    m_cloudBoxWindow->resize(590, 684);
    auto *column = new QVBoxLayout(m_cloudBoxWindow);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    auto *close = new QToolButton(m_cloudBoxWindow);
    close->setObjectName(QStringLiteral("cloudBoxCloseButton"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setToolTip(text(QStringLiteral("close")));
    close->setStyleSheet(QStringLiteral("QToolButton {image: url(':/icon/images/close.png'); "
                                        "background-color:transparent; "
                                        "border:none;}QToolTip{background-color:white;color:black;}"));
    close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    close->setFixedSize(18, 18);
    close->setAttribute(Qt::WA_NativeWindow);
    connect(close, &QToolButton::clicked, this, &FloatExploreFrame::onHideCloudbox);
    column->addWidget(close, 0, Qt::AlignRight);
    m_cloudBoxFrame = new CloudBoxFrame(m_cloudBoxWindow);
    m_cloudBoxFrame->setAttribute(Qt::WA_NativeWindow);
    m_cloudBoxFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_cloudBoxFrame, &CloudBoxFrame::signal_beforeUploadFileSelecting, this,
            &FloatExploreFrame::beforeUploadFileSelecting);
    column->addWidget(m_cloudBoxFrame);
}

// A window from an earlier call is released first. The new chat view is also registered with the
// context, which would otherwise keep the previous one.
void FloatExploreFrame::createChatWindow()
{
    if (m_chatWindow)
        m_chatWindow->deleteLater();
    m_chatWindow = new SmallClassChatView(hostWidget());
    connect(m_chatWindow.data(), &SmallClassChatView::signal_hide, this, &FloatExploreFrame::onResetUnReadMsg);
    m_imController = m_chatWindow->imFrame() ? m_chatWindow->imFrame()->chatView() : nullptr;
    if (context())
        context()->setChatWebView(m_imController);
}

// Opens the chat window, or raises it when it is already open; it does not close it. In modes
// other than 2 and 4 only the popups are hidden and the unread count is cleared.
void FloatExploreFrame::onChat()
{
    qDebug() << "FloatExploreFrame::onChat:" << m_panelState;
    hidePopups();
    const int mode = classMode();
    if (mode == 2 || mode == 4) {
        shrinkFrame();
        if (m_chatWindow && m_chatWindow->isHidden()) {
            QWidget *parent = parentWidget();
            // Placed on the first opening, and again only if the window no longer fits inside the
            // parent, so a position chosen by the user is kept.
            if (parent && (!chatWindowPlaced || !insideParent(m_chatWindow))) {
                chatWindowPlaced = true;
                const QPoint corner = parent->mapToGlobal(parent->geometry().bottomRight());
                qDebug() << "FloatExploreFrame::onChat parentWidget pos:" << corner;
                // For a parent corner at (1920, 1080), a teacher or assistant gets x 1506 and
                // other users 1486, with y 415 for both.
                const int x = corner.x() - (isTeacher() || isAssistant() ? 414 : 434);
                // The chat window keeps the fixed 340 x 590 its own build gives it: only the
                // place follows from here, the 362 x 612 asked for is bounded to that.
                m_chatWindow->setGeometry(x, corner.y() - 665, 362, 612);
            }
            m_chatWindow->show();
            // Sends the unread number before the call at the end clears it; in the other order the
            // page would be told 0.
            if (m_imController && m_imController->channel())
                m_imController->channel()->onSendUnreadMessage(m_imController->channel()->getUnreadMsgNum(), true);
        }
        if (m_chatWindow) {
            m_chatWindow->raise();
            emit NotificationCenter::instance()->signal_showPopWindow(m_chatWindow, true);
        }
    }
    // The window is visible by now, and 0 clears the number in any case, so the badge or the
    // outside counter goes away together with the channel's count.
    slotImUnreadMsgChanged(0);
}

void FloatExploreFrame::slot_ChatBtnClicked()
{
    if (SensorsReportManager::instance())
        SensorsReportManager::instance()->track(QStringLiteral("PC_Chat_Click"));
    onChat();
}

// ---- events ------------------------------------------------------------------------------------

bool FloatExploreFrame::event(QEvent *event)
{
    // Losing the activation closes an open panel, unless keepOpenOnDeactivate was set just before
    // for a popup or file dialog. The flag works once: it is cleared both here and when the window
    // becomes active again. The event ends here and does not reach FrameBase.
    if (event->type() == QEvent::WindowDeactivate) {
        if (!keepOpenOnDeactivate)
            shrinkFrame();
        keepOpenOnDeactivate = false;
        return true;
    }
    if (event->type() == QEvent::WindowActivate)
        keepOpenOnDeactivate = false;
    return FrameBase::event(event);
}

bool FloatExploreFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Lets the Return key act as a click on a tool button and stops the event there. The type
    // check comes before the cast, which would be invalid for other watched objects such as the
    // cloud box window.
    if (event->type() == QEvent::KeyPress && watched->inherits("QToolButton") &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return) {
        static_cast<QToolButton *>(watched)->click();
        return true;
    }
    // The background frame is not resized by a layout of this code, so it is fitted to the window
    // here. The event still goes on to FrameBase.
    if (watched == m_cloudBoxWindow && event->type() == QEvent::Resize) {
        if (auto *background = m_cloudBoxWindow->findChild<QWidget *>(QStringLiteral("cloudBoxBgFrame")))
            background->resize(m_cloudBoxWindow->size());
    }
    return FrameBase::eventFilter(watched, event);
}

// Only the height is copied; the width of the bar frame belongs to the panel code. The null test
// covers a resize that arrives before setup() has created the frame.
void FloatExploreFrame::resizeEvent(QResizeEvent *event)
{
    FrameBase::resizeEvent(event);
    if (m_barFrame && m_barFrame->height() != height())
        m_barFrame->resize(m_barFrame->width(), height());
}
