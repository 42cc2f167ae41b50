#include "view/exploreframe/LargeGroupClassTeacherFloatExploreFrame.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/business/HostUrlCenter.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/utility/Utility.h"
#include "view/MainWindow.h"
#include "view/dialog/webuidialog/WebUIDialog.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TeacherClassController *teacherController()
{
    const ClientContext *context = ClientContext::instance();
    return context ? dynamic_cast<TeacherClassController *>(context->getClassController()) : nullptr;
}

QString lessonId()
{
    const ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    return entry ? entry->getClassUniqueId() : QString();
}

} // namespace

LargeGroupClassTeacherFloatExploreFrame::LargeGroupClassTeacherFloatExploreFrame(QWidget *parent)
    : FloatExploreFrame(parent)
{
}

WebUIDialog *LargeGroupClassTeacherFloatExploreFrame::webPage() const
{
    return m_webPage;
}

QFrame *LargeGroupClassTeacherFloatExploreFrame::setupControlBar()
{
    qDebug() << "LargeGroupClassTeacherFloatExploreFrame::setupControlBar";
    auto *bar = new QFrame(barFrame());
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    bar->setFixedWidth(barWidth);
    bar->setVisible(true);
    bar->setStyleSheet(QStringLiteral("QFrame {background-color: rgba(59,63,82,255);border-top-left-radius:10px;"
                                      "border-bottom-left-radius:10px;}"));
    auto *column = new QVBoxLayout(bar);
    column->setSpacing(10);
    const QStringList list = Profile::getList(QStringLiteral("ui.controlBar.buttons"));
    TeacherClassController *controller = teacherController();
    if (!controller)
        return bar;
    auto has = [&](const char *key) { return list.contains(QString::fromLatin1(key)); };
    auto add = [&](const char *name, const char *icon, const char *tip, bool checkable) {
        QToolButton *button = createToolButton(QString::fromLatin1(name), QString::fromLatin1(icon),
                                               QString::fromLatin1(tip), checkable);
        column->addWidget(button, 0, Qt::AlignHCenter);
        return button;
    };
    if (has("muteAllAudio")) {
        QToolButton *button = add("muteAllAudioButton", "icon_ry_all_audio_unmuted",
                                  controller->isMuteAll() ? "unmuteAllAudio" : "muteAllAudio", false);
        connect(button, &QToolButton::clicked, this, &LargeGroupClassTeacherFloatExploreFrame::toggleMuteAllAudio);
    }
    if (has("rewardAll")) {
        QToolButton *button = add("rewardAllButton", "icon_reward_all", "rewardAll", false);
        connect(button, SIGNAL(clicked()), this, SLOT(toggleAwardPartialUser()));
        button->hide();
    }
    if (has("cloudbox"))
        connect(add("cloudboxButton", "icon_ry_cloudbox", "openPPT", true), &QToolButton::clicked, this,
                &LargeGroupClassTeacherFloatExploreFrame::toggleCloudbox);
    if (has("docmgr"))
        connect(add("docmgrButton", "icon_ry_coursewaremgr", "manageCourseware", true), &QToolButton::clicked, this,
                &LargeGroupClassTeacherFloatExploreFrame::toggleCoursewareMgr);
    if (has("saveblackboard"))
        connect(add("saveblackboard", "save_blackboard", "saveBlackBoardTip", false), &QToolButton::clicked, this,
                &LargeGroupClassTeacherFloatExploreFrame::slot_saveBlackBoard);
    connect(add("groupSignInButton", "icon_ry_student_signIn", "largeClassSignIn", true), &QToolButton::clicked, this,
            &LargeGroupClassTeacherFloatExploreFrame::onSignIn);
    if (has("shareScreen"))
        connect(add("shareScreenButton", "share_screen_ico", "shareScreen", false), &QToolButton::clicked, this,
                &LargeGroupClassTeacherFloatExploreFrame::onShareScreen);
    if (has("message")) {
        QToolButton *button = add("messageButton", "icon_ry_chat", "message", false);
        connect(button, &QToolButton::clicked, this, &LargeGroupClassTeacherFloatExploreFrame::onChat);
        auto *badge = new QLabel;
        badge->setObjectName(QStringLiteral("unreadChatMsgLabel"));
        badge->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        badge->setAttribute(Qt::WA_TranslucentBackground, false);
        badge->setFixedHeight(16);
        badge->setMinimumWidth(24);
        badge->setStyleSheet(QStringLiteral("#unreadChatMsgLabel { border-radius:8px; background-color: "
                                            "#ff4d44;color:white;font-size:10px;padding-left:2px;padding-right:2px;}"));
        badge->setAlignment(Qt::AlignCenter);
        badge->hide();
        auto *corner = new QHBoxLayout(button);
        corner->setSpacing(0);
        corner->setContentsMargins(0, 0, 0, 0);
        corner->addWidget(badge, 0, Qt::AlignRight | Qt::AlignTop);
        setUnreadLabel(badge);
    }
    QToolButton *toolCase = add("toolcase", "toolsetsubbtn/toolset_btn", "toolcase", true);
    connect(toolCase, &QToolButton::clicked, this, &LargeGroupClassTeacherFloatExploreFrame::slot_onClickToolCaseBtn);
    toolCase->hide();
    toolCase->setChecked(false);
    connect(add("groupManagerButton", "group_manage_ico", "group_manage", false), &QToolButton::clicked, this,
            &LargeGroupClassTeacherFloatExploreFrame::onGroupManager);
    return bar;
}

void LargeGroupClassTeacherFloatExploreFrame::updateMuteAllAudioButton()
{
    TeacherClassController *controller = teacherController();
    if (!controller)
        return;
    const bool muted = controller->isMuteAll();
    // The bar's own update of a named button is restyleToolButton.
    restyleToolButton(QStringLiteral("muteAllAudioButton"),
                      muted ? QStringLiteral("icon_ry_all_audio_muted") : QStringLiteral("icon_ry_all_audio_unmuted"),
                      muted ? QStringLiteral("unmuteAllAudio") : QStringLiteral("muteAllAudio"), false);
}

void LargeGroupClassTeacherFloatExploreFrame::classStatusUpdated(const ClassEntry *classEntry)
{
    qDebug() << "LargeGroupClassTeacherFloatExploreFrame::classStatusUpdated";
    if (classEntry) {
        const int status = classEntry->getStatus();
        for (const char *name : {"rewardAllButton", "groupManagerButton", "handsUpManagerButton", "groupSignInButton"})
            if (QWidget *button = findChild<QWidget *>(QString::fromLatin1(name)))
                button->setVisible(status == 2);
        if (QWidget *message = findChild<QWidget *>(QStringLiteral("messageButton")))
            message->setVisible(status != 3 && status != 4);
    }
    FloatExploreFrame::classStatusUpdated(classEntry);
}

void LargeGroupClassTeacherFloatExploreFrame::classEnd(const ClassEntry *classEntry)
{
    FloatExploreFrame::classEnd(classEntry);
}

QString LargeGroupClassTeacherFloatExploreFrame::groupPageUrl()
{
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    // The ids go into the query percent-encoded: a "&" or "#" in them must not make new parts.
    return HostUrlCenter::instance()->getUrl(QStringLiteral("startPageUrl")) +
           QStringLiteral("embedded/group?lessonId=") + percentEncodeText(lessonId()) + QStringLiteral("&token=") +
           percentEncodeText(user ? user->getToken() : QString());
}

QString LargeGroupClassTeacherFloatExploreFrame::handsUpPageUrl()
{
    return HostUrlCenter::instance()->getUrl(QStringLiteral("startPageUrl")) +
           QStringLiteral("embedded/handupArea?lessonId=") + percentEncodeText(lessonId());
}

void LargeGroupClassTeacherFloatExploreFrame::openPage(const QString &url, const QRect &geometry)
{
    MainWindow *window = MainWindow::instance();
    if (window && window->isMinimized())
        window->restore();
    // A page still open (a click that arrived while it loads) is replaced, never stacked.
    if (m_webPage)
        m_webPage->deleteLater();
    auto *page = new WebUIDialog(this, true);
    m_webPage = page;
    page->setGeometry(geometry);
    page->setShowCloseButton(true);
    page->loadPage(url, QStringLiteral("groupUrl"));
}

void LargeGroupClassTeacherFloatExploreFrame::onGroupManager()
{
    qDebug() << "LargeGroupClassTeacherFloatExploreFrame::onGroupManager";
    openPage(groupPageUrl(), QRect(777, 203, 600, 590));
}

void LargeGroupClassTeacherFloatExploreFrame::onHandsUpManager()
{
    qDebug() << "LargeGroupClassTeacherFloatExploreFrame::onHandsUpManager";
    openPage(handsUpPageUrl(), QRect(956, 203, 420, 590));
}
