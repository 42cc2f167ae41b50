/*
 * Hangs the rank button and the group name plate over the student board's content frame and keeps
 * them placed, stacked and shown as the class goes on. createContentFrame makes both; after that
 * the overridden hooks run the inherited step first and then adjust these overlays on top of its
 * result. The overlays sit in guarded pointers that are null until the frame is built, so the
 * hooks test them before use. A click on the rank button builds a page address from the current
 * class and user and opens it in a dialog.
 */
#include "view/classboard/LargeGroupClassStudentClassBoard.h"

#include "ClientContext.h"
#include "adapter/business/HostUrlCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/utility/Utility.h"
#include "modules/large_group_class/LargeGroupClassGroupNameButton.h"
#include "plugins/GroupManager.h"
#include "view/MainWindow.h"
#include "view/dialog/webuidialog/WebUIDialog.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"

#include <QDebug>
#include <QPushButton>

namespace {

// The rules select by object name, so they take effect only on a widget whose objectName equals
// name. For "student_ranking_list_btn" the normal picture is
// ":/icon/images/student_ranking_list_btn_normal.png". The pressed rule stands after the hover
// rule and so wins while the mouse holds the button down, which brings the normal picture back.
// Both arguments go into one arg() call, so a "%2" inside name would not be replaced.
QString boardButtonStyle(const QString &name, const QString &picture)
{
    return QStringLiteral("#%1{border-image:url(:/icon/images/%2_normal.png);background-repeat: none;"
                          "background-position: center;}#%1:hover{border-image:url(:/icon/images/%2_hover.png);}"
                          "#%1:pressed{border-image:url(:/icon/images/%2_normal.png);}")
        .arg(name, picture);
}

} // namespace

LargeGroupClassGroupNameButton *LargeGroupClassStudentClassBoard::groupNamePlate() const
{
    return m_groupNamePlate;
}

QPushButton *LargeGroupClassStudentClassBoard::rankButton() const
{
    return m_rankButton;
}

// Makes no overlay: they need the content frame as parent and come with createContentFrame. Until
// then the pointers are null.
LargeGroupClassStudentClassBoard::LargeGroupClassStudentClassBoard(QWidget *parent) : StudentClassBoard(parent)
{
}

// The guarded pointer turns null by itself when the page is destroyed, so no close handler has to
// clear it.
WebUIDialog *LargeGroupClassStudentClassBoard::rankPage() const
{
    return m_rankPage;
}

// The button is returned without a parent: the caller must give it one, which then owns it.
// NoFocus keeps a click from taking the keyboard focus away from the widget that has it.
QPushButton *LargeGroupClassStudentClassBoard::createBoardButton(const QString &name, const QString &picture)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setStyleSheet(boardButtonStyle(name, picture));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(50, 50);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton *LargeGroupClassStudentClassBoard::createStudentRankButton()
{
    QPushButton *button = createBoardButton(QStringLiteral("student_rank_button"),
                                            QStringLiteral("student_ranking_list_btn"));
    connect(button, &QPushButton::clicked, this, &LargeGroupClassStudentClassBoard::onStudentRankButtonClicked);
    return button;
}

QPushButton *LargeGroupClassStudentClassBoard::createAudioSettingButton()
{
    QPushButton *button = createBoardButton(QStringLiteral("audio_setting_button"),
                                            QStringLiteral("student_save_blackborad_btn"));
    connect(button, &QPushButton::clicked, this, &LargeGroupClassStudentClassBoard::onAudioSettionButtonClicked);
    return button;
}

// The inherited frame must exist first, as it becomes parent and owner of both overlays. Neither
// gets a position here; contentFrameResized sets it.
QFrame *LargeGroupClassStudentClassBoard::createContentFrame()
{
    qDebug() << "LargeGroupClassStudentClassBoard::createContentFrame";
    QFrame *content = StudentClassBoard::createContentFrame();
    m_rankButton = createStudentRankButton();
    m_rankButton->setParent(content);
    // setParent() hides a widget, so the button has to be shown explicitly afterwards.
    m_rankButton->show();
    m_rankButton->raise();
    m_groupNamePlate = new LargeGroupClassGroupNameButton(content);
    m_groupNamePlate->hide();
    m_groupNamePlate->raise();
    return content;
}

// Places the overlays from the right and bottom edges, so they keep their distance when the
// content grows. With a content of 1200 by 800 and a button of 50 by 50, the rank button lands at
// 1200 - 50 - 40 = 1110 and 800 - 50 - 210 = 540; an audio button of that size would stand at 480,
// 10 pixels above it.
void LargeGroupClassStudentClassBoard::contentFrameResized()
{
    StudentClassBoard::contentFrameResized();
    const int w = contentWidget()->width();
    const int h = contentWidget()->height();
    if (m_rankButton)
        m_rankButton->move(w - m_rankButton->width() - 40, h - m_rankButton->height() - 210);
    if (m_audioSettingButton)
        m_audioSettingButton->move(w - m_audioSettingButton->width() - 40, h - m_audioSettingButton->height() - 270);
    ActorsPreviewFrame *strip = actorsPreviewFrame();
    // The plate lines up with the top of the slider frame when there is one, else it sits 40
    // pixels below the strip's height. Without a strip it is not moved at all.
    if (m_groupNamePlate && strip)
        m_groupNamePlate->move(w - m_groupNamePlate->width() - 10,
                               sliderFrame() ? sliderFrame()->y() : strip->height() + 40);
}

void LargeGroupClassStudentClassBoard::joinClassRoom(QString roomId)
{
    ClassBoard::joinClassRoom(roomId);
}

// GroupManager is shared through instance(), so its groups would outlast this class if they were
// not reset here. The plate's text is a separate copy of the name and is emptied on its own.
void LargeGroupClassStudentClassBoard::exitClassRoom(eLeaveFrom leaveMode)
{
    ClassBoard::exitClassRoom(leaveMode);
    GroupManager::instance()->reset();
    if (m_groupNamePlate)
        m_groupNamePlate->setGroupName(QString());
}

// The status is read after the inherited step, so a change made there already counts. Any status
// other than 1 and 2 hides the plate.
void LargeGroupClassStudentClassBoard::classStatusUpdated(const ClassEntry *classEntry)
{
    StudentClassBoard::classStatusUpdated(classEntry);
    if (!m_groupNamePlate)
        return;
    const int status = getCurrentClassStatus();
    m_groupNamePlate->setVisible(status == 1 || status == 2);
}

void LargeGroupClassStudentClassBoard::classStarted(const ClassEntry *classEntry)
{
    StudentClassBoard::classStarted(classEntry);
    if (m_groupNamePlate)
        m_groupNamePlate->setVisible(true);
}

void LargeGroupClassStudentClassBoard::classEnd(const ClassEntry *classEntry)
{
    StudentClassBoard::classEnd(classEntry);
    if (m_groupNamePlate)
        m_groupNamePlate->setVisible(false);
}

// Masking may put something over the content; raising the buttons afterwards keeps them on top of
// their siblings.
void LargeGroupClassStudentClassBoard::maskContentFrame(const QString &textKey, bool classInfo)
{
    StudentClassBoard::maskContentFrame(textKey, classInfo);
    if (m_rankButton)
        m_rankButton->raise();
    if (m_audioSettingButton)
        m_audioSettingButton->raise();
}

void LargeGroupClassStudentClassBoard::unmaskContentFrame()
{
    StudentClassBoard::unmaskContentFrame();
    if (m_rankButton)
        m_rankButton->show();
    if (m_audioSettingButton)
        m_audioSettingButton->show();
}

// The language part and the path are appended directly, so the configured start page address has
// to end with a slash: "<start>/" gives "<start>/embedded/grouprank?..." or, for "en",
// "<start>/en/embedded/grouprank?...". Without a class or user the field stays in the query with
// an empty value.
QString LargeGroupClassStudentClassBoard::groupRankUrl()
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    const User *user = context ? context->getCurrentUser() : nullptr;
    const QString language = context && context->getLanguage() == QLatin1String("en") ? QStringLiteral("en/") : QString();
    // The ids go into the query percent-encoded: a "&" or "#" in them must not make new parts.
    return HostUrlCenter::instance()->getUrl(QStringLiteral("startPageUrl")) + language +
           QStringLiteral("embedded/grouprank?deviceName=pc&lessonId=") +
           percentEncodeText(entry ? entry->getClassUniqueId() : QString()) + QStringLiteral("&token=") +
           percentEncodeText(user ? user->getToken() : QString());
}

void LargeGroupClassStudentClassBoard::onStudentRankButtonClicked()
{
    qDebug() << "LargeGroupClassStudentClassBoard::onStudentRankButtonClicked";
    const QString url = groupRankUrl();
    MainWindow *window = MainWindow::instance();
    if (window && window->isMinimized())
        window->restore();
    // A page still open (a click that arrived while it loads) is replaced, never stacked.
    if (m_rankPage)
        m_rankPage->deleteLater();
    // deleteLater() destroys the old page only once control is back in the event loop. m_rankPage
    // holds the new page by then, so that late deletion does not clear it.
    auto *page = new WebUIDialog(this, true);
    m_rankPage = page;
    const int w = contentWidget()->width();
    const int h = contentWidget()->height();
    // Sized from the content: at 1200 by 800 the page starts at 680, 250, and its right edge is at
    // 1100, 100 pixels short of the content's width.
    page->setGeometry(w - 520, h - 550, 420, 590);
    page->setShowCloseButton(true);
    page->loadPage(url, QStringLiteral("groupUrl"));
}

void LargeGroupClassStudentClassBoard::onAudioSettionButtonClicked()
{
    qDebug() << "LargeGroupClassStudentClassBoard::onAudioSettionButtonClicked";
}
