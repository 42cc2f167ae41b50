#include "view/exploreframe/SmallClassDockExploreFrame.h"

#include "ClientContext.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "view/studentgroup/StudentGroupDialog.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "view/MainWindow.h"
#include "view/exploreframe/SmallClassDockControlBar.h"
#include "view/exploreframe/SmallClassDockExploreFrameButton.h"
#include "view/exploreframe/XRoomPopUp.h"
#include "view/toolcase/SmallClassToolcasePopup.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QtMath>

namespace {

ClientContext *context()
{
    return ClientContext::instance();
}

bool english()
{
    return context() && context()->getLanguage() == QLatin1String("en");
}

const User *currentUser()
{
    return context() ? context()->getCurrentUser() : nullptr;
}

const ClassEntry *currentClass()
{
    return context() ? context()->getCurrentClass() : nullptr;
}

} // namespace

SmallClassDockExploreFrame::SmallClassDockExploreFrame(QWidget *parent)
    : FloatExploreFrame(parent)
{
}

SmallClassDockExploreFrame::~SmallClassDockExploreFrame()
{
    if (m_expandAnimation) {
        m_expandAnimation->stop();
        delete m_expandAnimation;
    }
}

int SmallClassDockExploreFrame::frameWidth()
{
    return english() ? 129 : 109;
}

int SmallClassDockExploreFrame::textWidth()
{
    return english() ? 85 : 65;
}

int SmallClassDockExploreFrame::expandedThreshold()
{
    return english() ? 109 : 89;
}

void SmallClassDockExploreFrame::setup()
{
    FloatExploreFrame::setup();
    setAttribute(Qt::WA_NativeWindow);
    m_barFrame->setGeometry(textWidth(), 0, collapsedWidth, height());
    setFixedWidth(frameWidth());
    if (!m_expandAnimation) {
        m_expandAnimation = new QPropertyAnimation(m_barFrame, "geometry");
        connect(m_expandAnimation, &QPropertyAnimation::finished, this,
                &SmallClassDockExploreFrame::slot_expendBarFinished);
    }
    connect(this, &FloatExploreFrame::signal_saveBoardPopupHidden, this, &SmallClassDockExploreFrame::slot_saveBoardHidden,
            Qt::UniqueConnection);
}

SmallClassDockExploreFrameButton *SmallClassDockExploreFrame::createDockButton(const QString &objectName,
                                                                              const QString &iconName,
                                                                              const QString &textKey, bool checkable)
{
    auto *button = new SmallClassDockExploreFrameButton;
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(frameWidth(), 32);
    button->setCheckable(checkable);
    button->setIcons(QStringLiteral(":/icon/images/%1.png").arg(iconName),
                     QStringLiteral(":/icon/images/%1_hover.png").arg(iconName));
    button->setButtonText(UISettings::instance()->getString(textKey));
    return button;
}

SmallClassDockExploreFrameButton *SmallClassDockExploreFrame::dockButton(const QString &objectName) const
{
    return dynamic_cast<SmallClassDockExploreFrameButton *>(findChild<QToolButton *>(objectName));
}

QFrame *SmallClassDockExploreFrame::setupControlBar()
{
    auto *bar = new SmallClassDockControlBar(this);
    bar->setHoverTracking(true);
    bar->setObjectName(QStringLiteral("controlBar"));
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    bar->setFixedWidth(frameWidth());
    bar->setStyleSheet(QStringLiteral("#controlBar {background-color: rgba(69,73,97,1);border-top-left-radius:10px;"
                                      "border-bottom-left-radius:10px;}"));
    auto *column = new QVBoxLayout(bar);
    column->setSpacing(10);
    column->setContentsMargins(0, 10, 0, 10);
    const User *user = currentUser();
    if (user && user->isTeacher()) {
        auto add = [&](const char *name, const char *icon, const char *key, bool checkable) {
            SmallClassDockExploreFrameButton *button = createDockButton(
                QString::fromLatin1(name), QString::fromLatin1(icon), QString::fromLatin1(key), checkable);
            column->addWidget(button, 0, Qt::AlignCenter);
            return button;
        };
        connect(add("cloudboxButton", "icon_ry_cloudbox", "openPPT", false), &QToolButton::clicked, this,
                &SmallClassDockExploreFrame::toggleCloudbox);
        connect(add("noteBoardButton", "icon_ry_noteBoard", "noteBoard", false), &QToolButton::clicked, this,
                &SmallClassDockExploreFrame::slot_openNoteBoard);
        connect(add("shareScreenButton", "share_screen_ico", "shareScreen", false), &QToolButton::clicked, this,
                &SmallClassDockExploreFrame::onShareScreen);
        connect(add("saveblackboard", "save_blackboard", "saveBlackBoardTip", true), &QToolButton::clicked, this,
                &SmallClassDockExploreFrame::slot_saveBlackBoardClicked);
        const ClassEntry *entry = currentClass();
        if (entry && !entry->isSameCityClass() && !entry->hasInstitution())
            connect(add("studentGroupButton", "icon_ry_student_group", "StudentList", false), &QToolButton::clicked,
                    this, &SmallClassDockExploreFrame::slot_studentGroupBtnClicked);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->setContentsMargins(10, 0, 10, 0);
        auto *separator = new QLabel;
        separator->setObjectName(QStringLiteral("separatorLabel"));
        separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        separator->setFixedSize(24, 1);
        separator->setStyleSheet(QStringLiteral("#separatorLabel{background-color: rgba(255,255,255,15%);}"));
        row->addWidget(separator, 0, Qt::AlignLeft | Qt::AlignVCenter);
        column->addLayout(row);
        SmallClassDockExploreFrameButton *toolCase = add("toolcase", "toolsetsubbtn/toolset_btn", "toolcase", true);
        connect(toolCase, &QToolButton::clicked, this, &SmallClassDockExploreFrame::slot_clickToolCaseBtn);
        toolCase->hide();
        toolCase->setChecked(false);
    }
    if (column->count() == 0)
        bar->hide();
    return bar;
}

void SmallClassDockExploreFrame::setSeparatorWidth(int width)
{
    if (auto *separator = findChild<QLabel *>(QStringLiteral("separatorLabel")))
        separator->setFixedSize(width, 1);
}

void SmallClassDockExploreFrame::slot_expendBar()
{
    if (!m_expandAnimation)
        return;
    if (m_expandAnimation->state() == QAbstractAnimation::Running)
        m_expandAnimation->stop();
    const QRect now = m_barFrame->geometry();
    if (now.width() >= expandedThreshold())
        return;
    const int delta = frameWidth() - now.width();
    m_expandAnimation->setDuration(slideMs);
    m_expandAnimation->setStartValue(now);
    m_expandAnimation->setEndValue(QRect(now.x() - delta, now.y(), now.width() + delta, now.height()));
    m_expandAnimation->start();
    if (m_controlBar)
        m_controlBar->setEnabled(false);
    setSeparatorWidth(expandedThreshold());
}

void SmallClassDockExploreFrame::slot_collapseBar()
{
    if (toolCasePopupShown || (saveBoardPopup && saveBoardPopup->isVisible()) || !m_expandAnimation)
        return;
    if (m_expandAnimation->state() == QAbstractAnimation::Running)
        m_expandAnimation->stop();
    const QRect now = m_barFrame->geometry();
    if (now.width() <= collapsedWidth)
        return;
    m_expandAnimation->setDuration(slideMs);
    m_expandAnimation->setStartValue(now);
    m_expandAnimation->setEndValue(
        QRect(now.x() + now.width() - collapsedWidth, now.y(), collapsedWidth, now.height()));
    m_expandAnimation->start();
}

void SmallClassDockExploreFrame::slot_expendBarFinished()
{
    const bool wide = m_barFrame->width() > collapsedWidth;
    if (m_controlBar)
        m_controlBar->setEnabled(wide);
    setSeparatorWidth(wide ? expandedThreshold() : 24);
}

void SmallClassDockExploreFrame::classStatusUpdated(const ClassEntry *classEntry)
{
    FloatExploreFrame::classStatusUpdated(classEntry);
    if (!classEntry)
        return;
    const int status = classEntry->getStatus();
    const bool gather = context() && context()->getConfigValue(QStringLiteral("gatherEnable")) == QLatin1String("1");
    const bool toolCaseShown = status == 2 || (status == 1 && gather);
    if (QWidget *toolCase = findChild<QWidget *>(QStringLiteral("toolcase")))
        toolCase->setVisible(toolCaseShown);
    if (QWidget *separator = findChild<QWidget *>(QStringLiteral("separatorLabel")))
        separator->setVisible(toolCaseShown);
    if (QWidget *noteBoard = findChild<QWidget *>(QStringLiteral("noteBoardButton")))
        noteBoard->setVisible(status == 1 || status == 2);
    if (status == 3) {
        if (m_studentGroupDialog) {
            m_studentGroupDialog->hide();
            m_studentGroupDialog->deleteLater();
            m_studentGroupDialog = nullptr;
        }
        hide();
    }
}

void SmallClassDockExploreFrame::slot_clickToolCaseBtn()
{
    if (!startToolCaseClick(QStringLiteral("toolcase")))
        return;
    auto *popup = new SmallClassToolcasePopup(MainWindow::instance());
    m_toolCasePopup = popup;
    connect(popup, &BasePopupView::signal_popClose, this, &SmallClassDockExploreFrame::slot_toolCaseHidden,
            Qt::QueuedConnection);
    // The small-class tool case sizes itself to its buttons.
    showToolCasePopup(popup, english() ? 150 : 120, 0, QStringLiteral("toolcase"), -5, -45);
}

void SmallClassDockExploreFrame::slot_toolCaseHidden()
{
    if (SmallClassDockExploreFrameButton *toolCase = dockButton(QStringLiteral("toolcase")))
        toolCase->setButtonChecked(false);
    toolCasePopupShown = false;
    slot_collapseBar();
}

void SmallClassDockExploreFrame::slot_saveBlackBoardClicked()
{
    requestSaveBoard();
}

void SmallClassDockExploreFrame::slot_saveBoardHidden()
{
    if (SmallClassDockExploreFrameButton *save = dockButton(QStringLiteral("saveblackboard")))
        save->setButtonChecked(false);
    slot_collapseBar();
}

void SmallClassDockExploreFrame::slot_openNoteBoard()
{
    emit NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("89"), QStringLiteral("PC_writingboard_Click"), {}, 0,
                       QString());
    if (SensorsReportManager::instance())
        SensorsReportManager::instance()->track(QStringLiteral("PC_Board_Click"));
}

void SmallClassDockExploreFrame::slot_studentGroupBtnClicked()
{
    qDebug() << "SmallClassDockExploreFrame::slot_studentGroupBtnClicked";
    if (m_studentGroupDialog && m_studentGroupDialog->isVisible()) {
        m_studentGroupDialog->activateWindow();
        return;
    }
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("72"), QStringLiteral("Studentlist_click"), {}, 0,
                       QString());
    if (SensorsReportManager::instance())
        SensorsReportManager::instance()->track(QStringLiteral("PC_Studentlist_Click"));

    HostUrlCenter *hosts = HostUrlCenter::instance();
    QString base = hosts ? hosts->getUrl(QStringLiteral("startPageUrl")) : QString();
    if (english())
        base += QStringLiteral("en/");
    const ClassEntry *entry = currentClass();
    const User *user = currentUser();
    // Appended to the base as text, so a base that routes behind a "#" gets the page and its items
    // there; the values are percent-encoded, so a "&" or "#" in them makes no parts of its own.
    // The log line carries the address up to the token's value, never the value itself.
    const QString logged = base + QStringLiteral("group/list?lessonId=") +
                           percentEncodeText(entry ? entry->getClassUniqueId() : QString()) + QStringLiteral("&token=");
    const QString url = logged + percentEncodeText(user ? user->getToken() : QString());

    MainWindow *window = MainWindow::instance();
    if (window && window->isMinimized())
        window->restore();
    // The hidden window of an earlier click would stay behind the new one until the class page goes.
    if (m_studentGroupDialog)
        m_studentGroupDialog->deleteLater();
    m_studentGroupDialog = new StudentGroupDialog(window ? window->hostWidget() : nullptr);
    m_studentGroupDialog->setObjectName(QStringLiteral("studentGroupDialog"));
    m_studentGroupDialog->setFixedSize(750, 590);
    if (QWidget *button = findChild<QWidget *>(QStringLiteral("studentGroupButton"))) {
        const int x = button->mapToGlobal(QPoint(0, 0)).x() - 762;
        int y = m_studentGroupDialog->y();
        if (QWidget *page = window ? window->centralWidget() : nullptr)
            y = page->mapToGlobal(QPoint(0, 0)).y()
                + qFloor((page->height() - m_studentGroupDialog->height()) / 2.0);
        m_studentGroupDialog->move(x, y);
    }
    qDebug().noquote() << "SmallClassDockExploreFrame::slot_studentGroupBtnClicked:url:" + logged;
    m_studentGroupDialog->openUrl(url, QStringLiteral("groupUrl"));
}
