// The teacher's documents on the board: the tab bar of a group class, the H5 courseware's page
// strip and its button, the refresh button and the chat button laid over the content, the media
// players that float apart, and the front document coming back when the primary view empties.
#include "TeacherBoardFixture.h"

#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "view/pagecontrol/CourseWarePreviewFrame.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "modules/tab-bar/TabBarWidget.h"
#include "tests/FakeMediaPlayer.h"
#include "tests/LogCapture.h"
#include "report/SensorsReportManager.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

// An H5 courseware page that answers its pages with pictures.
class ScriptedPages : public SlideAdapter
{
public:
    ScriptedPages() : SlideAdapter(QStringLiteral("h5doc"), nullptr) {}
    bool openPresentation(const QString &) override { return true; }
    void refresh() override { ++refreshed; }
    QString getPagesInfo() override { return info; }
    QString info = QStringLiteral("[]");
    int refreshed = 0;
};

class ScriptedH5Item : public DocItem
{
public:
    ScriptedH5Item() : DocItem(QStringLiteral("h5doc"), nullptr, QStringLiteral("https://h5.example/c/index.html"))
    {
        docType_ = 5;
        setAdapter(pages = new ScriptedPages);
    }
    bool open() override { return true; }
    ScriptedPages *pages = nullptr;
};

QString pagesWithPictures(int count)
{
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString thum = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(buffer.data().toBase64());
    QJsonArray pages;
    for (int i = 0; i < count; ++i)
        pages.append(QJsonObject{{"thum", thum}});
    return QString::fromUtf8(QJsonDocument(pages).toJson(QJsonDocument::Compact));
}

class TeacherDocumentsTest : public TeacherBoardFixture
{
protected:
    QTemporaryDir folder;

    QString frontName() const
    {
        MutiDocManager *docs = board()->docManager();
        DocContainer *front = docs ? docs->currentContainer() : nullptr;
        return front && front->item() ? front->item()->docName() : QString();
    }
    QString picture(const QString &name)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = folder.filePath(name);
        image.save(path);
        return path;
    }
    // The content area between the documents and the video view, as the primary view makes it.
    void flip(bool toSlides) const
    {
        struct Access : TeacherClassBoard
        {
            using TeacherClassBoard::flipContentToSlide;
            using TeacherClassBoard::flipContentToVideo;
        };
        (board()->*(toSlides ? &Access::flipContentToSlide : &Access::flipContentToVideo))();
    }
    // The media document opened with that address once its player window is there.
    DocItem *waitForPlayer(const QString &address) const
    {
        DocItem *found = nullptr;
        qortest::waitUntil(
            [&] {
                for (DocContainer *container : board()->docManager()->docList())
                    if (container->item() && container->item()->docName() == address && container->item()->playerWindow())
                        found = container->item();
                return found != nullptr;
            },
            20000);
        return found;
    }
    void waitForFront(const QString &name) const
    {
        ASSERT_TRUE(qortest::waitUntil([&] { return frontName() == name; }, 20000)) << frontName().toStdString();
    }
};

} // namespace

TEST_F(TeacherDocumentsTest, AGroupClassHasTabsForItsPageDocumentsThatSwitchAndClose)
{
    joinRunningClass({});
    TabBarWidget *tabs = board()->tabBar();
    ASSERT_NE(tabs, nullptr);
    waitForFront("0.blank");
    EXPECT_FALSE(tabs->isHidden());
    EXPECT_TRUE(tabs->contains("0.blank"));
    // It sits in the content row, right of the document area.
    EXPECT_EQ(tabs->parentWidget(), board());

    const QString path = picture("slide.png");
    board()->openDoc(path);
    waitForFront(path);
    EXPECT_TRUE(tabs->contains(path));
    EXPECT_EQ(tabs->currentTab(), path);

    // The current document's own tab does nothing; an unknown one neither.
    board()->slot_setCurrentTab(path);
    board()->slot_setCurrentTab("nothing.png");
    EXPECT_EQ(frontName(), path);
    emit tabs->signal_currentChanged("0.blank");
    waitForFront("0.blank");

    QSignalSpy tracked(SensorsReportManager::instance(), &SensorsReportManager::signal_report);
    tabs->slot_tabClose(path);
    EXPECT_FALSE(tabs->contains(path));
    const auto docs = board()->docManager()->docList();
    EXPECT_TRUE(std::none_of(docs.begin(), docs.end(), [&](DocContainer *c) { return c->item()->docName() == path; }));
    if (SensorsReportManager::instance()->isStarted()) {
        ASSERT_FALSE(tracked.isEmpty());
        EXPECT_EQ(tracked.last().first().toString(), "PC_Doc_Del_Click");
    }
}

TEST_F(TeacherDocumentsTest, TheFiftiethTabRefusesAnotherPageDocumentButNotMedia)
{
    joinRunningClass({});
    TabBarWidget *tabs = board()->tabBar();
    ASSERT_NE(tabs, nullptr);
    waitForFront("0.blank");
    for (int i = tabs->count(); i < TabBarWidget::kMaxTabs; ++i)
        tabs->addTab(QStringLiteral("filler%1").arg(i), QStringLiteral("f"), false);
    const QString path = picture("late.png");
    board()->openDoc(path);
    EXPECT_TRUE(toastShown("mustnotexceed50"));
    EXPECT_FALSE(tabs->contains(path));
    // The document manager was not asked: the picture is not among its documents.
    const auto docs = board()->docManager()->docList();
    EXPECT_TRUE(std::none_of(docs.begin(), docs.end(), [&](DocContainer *c) { return c->item()->docName() == path; }));
    // Audio has no tab: it goes to the document manager whatever the count.
    QSignalSpy asked(MutiDocManager::instance(), &MutiDocManager::signal_notifyOpenDocType);
    board()->openDoc(folder.filePath("song.mp3"));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.first().first().toInt(), 8);
}

TEST_F(TeacherDocumentsTest, OnlyAStandardGroupClassHasTabsAndAChatButton)
{
    joinRunningClass({}, "largeClass");
    EXPECT_EQ(board()->tabBar(), nullptr);
    EXPECT_EQ(board()->chatButton(), nullptr);
    EXPECT_NE(board()->coursewarePreviewFrame(), nullptr);
    EXPECT_NE(board()->slideRefreshFrame(), nullptr);
}

TEST_F(TeacherDocumentsTest, TheChatButtonShowsInClassWithItsUnreadCount)
{
    joinRunningClass({});
    QPushButton *chat = board()->chatButton();
    QLabel *unread = board()->unreadLabel();
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(chat->objectName(), "teacherChatButton");
    EXPECT_EQ(unread->objectName(), "unreadChatMsgLabel");
    EXPECT_EQ(chat->size(), QSize(50, 50));
    EXPECT_FALSE(chat->isHidden());
    board()->adjustChatBtnPos();
    EXPECT_EQ(chat->pos(), QPoint(board()->width() - 60, board()->height() - 60));

    struct Case
    {
        int count;
        const char *text;
    };
    const Case cases[] = {{5, "5"}, {99, "99"}, {100, "99+"}, {250, "99+"}, {0, ""}, {7, "7"}, {-3, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        emit NotificationCenter::instance()->signal_unreadMsgChanged(c.count);
        EXPECT_EQ(unread->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(unread->isHidden(), *c.text == '\0');
    }

    QSignalSpy opened(NotificationCenter::instance(), &NotificationCenter::signal_ChatBtnClicked);
    chat->click();
    EXPECT_EQ(opened.count(), 1);

    emit NotificationCenter::instance()->signal_classEnd(board()->currentClass());
    EXPECT_TRUE(chat->isHidden());
}

TEST_F(TeacherDocumentsTest, H5CoursewareShowsItsPageStripAndTheButtonBringsItBack)
{
    joinRunningClass({});
    waitForFront("0.blank");
    CourseWarePreviewFrame *strip = board()->coursewarePreviewFrame();
    QPushButton *button = board()->coursewarePreviewButton();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(strip->isHidden());
    EXPECT_TRUE(button->isHidden());

    ScriptedH5Item item;
    item.pages->info = pagesWithPictures(3);
    board()->onDocOpened(&item);
    ASSERT_TRUE(strip->hasPreviews());
    EXPECT_EQ(strip->itemViews().size(), 3);
    EXPECT_FALSE(strip->isHidden());
    // Across the class page, its bottom on the page's bottom.
    QWidget *host = window()->hostWidget();
    EXPECT_EQ(strip->width(), host->width());
    EXPECT_EQ(strip->geometry().bottom() + 1, host->mapToGlobal(QPoint(0, host->height())).y());
    // The refresh button goes with H5 courseware, at the document area's corner.
    QWidget *refresh = board()->slideRefreshFrame();
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->objectName(), "slideRefreshFrame");
    EXPECT_FALSE(refresh->isHidden());
    EXPECT_EQ(refresh->geometry(), QRect(board()->sliderFrame()->mapToGlobal(QPoint(0, 0)), QSize(30, 30)));
    refresh->findChild<QPushButton *>("refreshSlide")->click();

    // Hidden with pictures, the button takes the strip's place and brings it back.
    strip->hide();
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->size(), QSize(70, 30));
    button->click();
    EXPECT_FALSE(strip->isHidden());
    EXPECT_TRUE(button->isHidden());
    // Another window taking the focus hides the strip.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(strip, &deactivate);
    EXPECT_TRUE(strip->isHidden());

    // Another document in front: no strip, no button, no refresh button.
    const QString path = picture("photo.png");
    board()->openDoc(path);
    waitForFront(path);
    EXPECT_TRUE(strip->isHidden());
    EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(refresh->isHidden());

    // The board's reset forgets the pictures without offering the button.
    board()->onDocOpened(&item);
    ASSERT_FALSE(strip->isHidden());
    board()->reset();
    EXPECT_FALSE(strip->hasPreviews());
    EXPECT_TRUE(strip->isHidden());
    EXPECT_TRUE(button->isHidden());
}

TEST_F(TeacherDocumentsTest, CoursewareWithoutPicturesShowsNoStrip)
{
    joinRunningClass({});
    waitForFront("0.blank");
    CourseWarePreviewFrame *strip = board()->coursewarePreviewFrame();
    ASSERT_NE(strip, nullptr);
    ScriptedH5Item item;
    board()->onDocOpened(&item);
    EXPECT_TRUE(strip->isHidden());
    strip->hide();
    EXPECT_TRUE(board()->coursewarePreviewButton()->isHidden());
}

TEST_F(TeacherDocumentsTest, FlippingToVideoTellsTheStudentsAndHidesTheTabs)
{
    joinRunningClass({"s1"});
    waitForFront("0.blank");
    const auto visibleSent = [this] {
        QStringList values;
        for (const auto &message : sent) {
            const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
            if (json.value("api").toString() == QLatin1String("setSlideVisible"))
                values << QString::number(json.value("visible").toInt());
        }
        return values;
    };
    TabBarWidget *tabs = board()->tabBar();
    ASSERT_NE(tabs, nullptr);
    flip(false);
    EXPECT_EQ(visibleSent(), QStringList{"0"});
    EXPECT_TRUE(tabs->isHidden());
    // Only a change is told.
    flip(false);
    flip(true);
    EXPECT_EQ(visibleSent(), QStringList({"0", "1"}));
    EXPECT_FALSE(tabs->isHidden());
}

TEST_F(TeacherDocumentsTest, TheFrontDocumentIsDetachedWithTheVideoAndAttachedAgainWithTheSlides)
{
    joinRunningClass({"s1"});
    waitForFront("0.blank");
    SlideAdapter *front = board()->docManager()->currentAdapter();
    ASSERT_NE(front, nullptr);
    flip(false);
    EXPECT_FALSE(front->isAttached());
    flip(true);
    EXPECT_TRUE(front->isAttached());
    flip(false);
    EXPECT_FALSE(front->isAttached());
}

TEST_F(TeacherDocumentsTest, IsolatedDocumentsCloseForTheStudentsButStayOpen)
{
    playertest::ScopedEngines engines({"VLC", "Qt"});
    joinRunningClass({"s1"});
    waitForFront("0.blank");
    // Nothing floats: nothing is sent.
    board()->closeIsolatedDocs();
    EXPECT_TRUE(commands("onlineDoc", "removeDoc").isEmpty());

    const QString audio = QStringLiteral("http://127.0.0.1:9/lesson.mp3");
    board()->openDoc(audio);
    DocItem *item = waitForPlayer(audio);
    ASSERT_NE(item, nullptr);
    QWidget *player = item->playerWindow();
    // Placed once in the middle; moved by the teacher, it keeps its place when opened again.
    EXPECT_TRUE(player->property("hasPosition").toBool());
    EXPECT_FALSE(board()->tabBar()->contains(audio));
    player->move(player->pos() + QPoint(17, 9));
    const QPoint moved = player->pos();
    board()->onDocOpened(item);
    EXPECT_EQ(player->pos(), moved);

    sent.clear();
    const QString docId = item->docId();
    QPointer<QWidget> watched(player);
    board()->closeIsolatedDocs();
    EXPECT_TRUE(watched.isNull() || watched->isHidden());
    // Told once, to everybody (in a group class the hidden player's document closes for good).
    const auto removed = commands("onlineDoc", "removeDoc");
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().first.value("docID").toString(), docId);
    EXPECT_TRUE(removed.first().second.isEmpty()) << "to everybody";
    // The page in front stays.
    EXPECT_EQ(frontName(), "0.blank");
}

TEST_F(TeacherDocumentsTest, FlippingToVideoHidesTheFloatingPlayers)
{
    playertest::ScopedEngines engines({"VLC", "Qt"});
    joinRunningClass({});
    waitForFront("0.blank");
    const QString video = QStringLiteral("http://127.0.0.1:9/lesson.mp4");
    board()->openDoc(video);
    DocItem *item = waitForPlayer(video);
    ASSERT_NE(item, nullptr);
    QWidget *player = item->playerWindow();
    ASSERT_FALSE(player->isHidden());
    QPointer<QWidget> watched(player);
    flip(false);
    EXPECT_TRUE(watched.isNull() || watched->isHidden());
    // Back on the documents, the player stays hidden until its document is opened again.
    flip(true);
    EXPECT_TRUE(watched.isNull() || watched->isHidden());
}

TEST_F(TeacherDocumentsTest, AnEmptiedPrimaryViewBringsTheFrontDocumentBack)
{
    joinRunningClass({});
    waitForFront("0.blank");
    struct Access : TeacherClassBoard
    {
        using TeacherClassBoard::onCoreVideoCleared;
    };
    QSignalSpy asked(MutiDocManager::instance(), &MutiDocManager::signal_notifyOpenDocType);
    (board()->*(&Access::onCoreVideoCleared))();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.first().first().toInt(), 4);
    EXPECT_EQ(frontName(), "0.blank");
}

TEST_F(TeacherDocumentsTest, TheGatherViewClosesTheFloatingPlayersForTheStudents)
{
    playertest::ScopedEngines engines({"VLC", "Qt"});
    joinRunningClass({"s1"});
    waitForFront("0.blank");
    const QString video = QStringLiteral("http://127.0.0.1:9/gathered.mp4");
    board()->openDoc(video);
    DocItem *item = waitForPlayer(video);
    ASSERT_NE(item, nullptr);
    QPointer<QWidget> player(item->playerWindow());
    sent.clear();
    emit NotificationCenter::instance()->signal_massClicked();
    ASSERT_TRUE(qortest::waitUntil([&] { return !commands("onlineDoc", "removeDoc").isEmpty(); }, 20000));
    EXPECT_TRUE(player.isNull() || player->isHidden());
}

TEST_F(TeacherDocumentsTest, AFreshClassOpensItsCoursewareWithItsBackups)
{
    const QString lesson = picture("lesson.png");
    joinRunningClass({}, "1vsN",
                     QJsonObject{{"lesson_slide_url", lesson},
                                 {"lesson_slide_backup_url", QJsonArray{"http://127.0.0.1:9/b1.png", "http://127.0.0.1:9/b2.png"}}});
    waitForFront(lesson);
    DocContainer *front = board()->docManager()->currentContainer();
    EXPECT_EQ(front->item()->backupUrls(), QStringList({"http://127.0.0.1:9/b1.png", "http://127.0.0.1:9/b2.png"}));
    // The blank page came first and keeps its tab.
    EXPECT_TRUE(board()->tabBar()->contains("0.blank"));
    EXPECT_TRUE(board()->tabBar()->contains(lesson));
}

TEST_F(TeacherDocumentsTest, NewWhiteboardPagesFollowTheNamesUsedBefore)
{
    joinRunningClass({});
    waitForFront("0.blank");
    board()->newWhiteBoard();
    waitForFront("1.blank");
    board()->newWhiteBoard();
    waitForFront("2.blank");
    EXPECT_TRUE(board()->tabBar()->contains("1.blank"));
    EXPECT_EQ(board()->tabBar()->currentTab(), "2.blank");
}

// A closed tab reports a whiteboard page apart from any other document, by the file path and
// with the document's display name; each new page reports its own adding.
TEST_F(TeacherDocumentsTest, AddedAndClosedPagesReportTheirEventsWithTheirNames)
{
    joinRunningClass({});
    TabBarWidget *tabs = board()->tabBar();
    ASSERT_NE(tabs, nullptr);
    waitForFront("0.blank");
    ASSERT_TRUE(SensorsReportManager::instance()->isStarted());
    QSignalSpy tracked(SensorsReportManager::instance(), &SensorsReportManager::signal_report);
    for (const char *page : {"1.blank", "2.blank", "3.blank"}) {
        board()->newWhiteBoard();
        waitForFront(page);
    }
    ASSERT_EQ(tracked.count(), 3);
    for (const QList<QVariant> &report : qAsConst(tracked))
        EXPECT_EQ(report.first().toString(), "PC_Addwhiteboard_Click");
    const QString deck = picture("deck.png");
    board()->openDoc(deck);
    waitForFront(deck);
    const auto displayNameOf = [this](const QString &path) {
        for (DocContainer *container : board()->docManager()->docList())
            if (container->item() && container->item()->docName() == path)
                return container->item()->displayName();
        return QString();
    };
    const struct
    {
        QString path;
        const char *event;
    } closes[] = {{QStringLiteral("3.blank"), "PC_Delwhiteboard_Click"}, {deck, "PC_Doc_Del_Click"}};
    for (const auto &close : closes) {
        const QString name = displayNameOf(close.path);
        ASSERT_FALSE(name.isEmpty()) << close.path.toStdString();
        tracked.clear();
        tabs->slot_tabClose(close.path);
        ASSERT_EQ(tracked.count(), 1) << close.event;
        EXPECT_EQ(tracked.first().at(0).toString(), close.event);
        EXPECT_EQ(tracked.first().at(1).toMap().value("docid").toString(), name) << close.event;
    }
}

// A document's name and data come from the user, the class or a page: a line break in them must
// not split or forge a line of the log.
TEST_F(TeacherDocumentsTest, AnOpenedDocumentsNameAndDataAreLoggedEachOnItsOwnLine)
{
    joinRunningClass({});
    waitForFront("0.blank");
    const QString path = picture("two\nlines.png");
    LogCapture log;
    board()->openDoc(path);
    board()->openNewDoc(path, "two", "{\"note\":\"one\ntwo\"}");
    for (const char *label : {"TeacherClassboard::openDoc:", "TeacherClassboard::openNewDoc:"}) {
        const QStringList lines = log.messagesWith(QString::fromLatin1(label));
        ASSERT_EQ(lines.size(), 1) << label;
        EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << lines.first().toStdString();
    }
}

// The notice that the second courseware host serves one student shows once in the board's life,
// for that host's documents only.
TEST_F(TeacherDocumentsTest, TheOneStudentNoticeShowsOnceForItsHostsDocuments)
{
    joinRunningClass({});
    waitForFront("0.blank");
    ToastTipManager *toasts = ToastTipManager::instance();
    toasts->clearTips();
    emit MutiDocManager::instance()->signal_notifyOpenDocType(5);
    EXPECT_FALSE(toastShown("supportOnlyOneStudent")) << "not for other documents";
    emit MutiDocManager::instance()->signal_notifyOpenDocType(14);
    EXPECT_TRUE(toastShown("supportOnlyOneStudent"));
    toasts->clearTips();
    emit MutiDocManager::instance()->signal_notifyOpenDocType(14);
    EXPECT_FALSE(toastShown("supportOnlyOneStudent")) << "shown a second time";
}

// While a seat's video fills the content area, audio and video are refused with a tip, whether
// opened or created, and never reach the document manager; other documents still open.
TEST_F(TeacherDocumentsTest, TheVideoViewRefusesAudioAndVideoWithATip)
{
    joinRunningClass({});
    waitForFront("0.blank");
    flip(false);
    ASSERT_EQ(board()->contentMode(), 1);
    const QString tip = UISettings::instance()->getString("videoModeCannotOpenAV");
    QSignalSpy asked(MutiDocManager::instance(), &MutiDocManager::signal_notifyOpenDocType);
    const std::function<void()> refused[] = {
        [&] { board()->openDoc(folder.filePath("clip.mp4")); },
        [&] { board()->openNewDoc(folder.filePath("song.mp3"), "song", "{}"); },
    };
    for (const auto &open : refused) {
        answerer->texts.clear();
        open();
        ASSERT_EQ(answerer->texts.size(), 1);
        EXPECT_EQ(answerer->texts.first(), tip);
    }
    EXPECT_EQ(asked.count(), 0);
    answerer->texts.clear();
    const QString path = picture("still.png");
    board()->openDoc(path);
    waitForFront(path);
    EXPECT_TRUE(answerer->texts.isEmpty());
}
