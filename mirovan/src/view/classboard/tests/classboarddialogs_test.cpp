// The evaluation and help pages' addresses and the help request's guard.
#include "view/tests/MainWindowFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/classboard/ClassBoard.h"
#include "view/common/ToastTipManager.h"
#include "view/dialog/webuidialog/CefWebUIDialog.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/types.h>

using namespace mainwindowtest;

namespace {

// Reaches the help request and its clock.
class HelpBoard : public ClassBoard
{
public:
    using ClassBoard::ClassBoard;
    void askForHelp() { popCallHelpDialog(); }
    qint64 &lastHelp() { return lastHelpRequestTime_; }

protected:
    void onEnableStreamTalk(bool) override {}
    void pendingStreamTalkTimeout(QString) override {}
    void onCoreVideoCleared() override {}
    QObject *currentDocAdapter() override { return nullptr; }
};

// Notes the web dialogs a widget shows and lets each page close its dialog once shown.
class PageCloser : public QObject
{
public:
    struct Shown
    {
        QString objectName;
        QString address;
        QSize size;
        bool onTop;
    };
    QList<Shown> shown;
    std::function<void()> onShown;

    QStringList names() const
    {
        QStringList list;
        for (const Shown &dialog : shown)
            list << dialog.objectName;
        return list;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ChildPolished)
            return false;
        if (auto *dialog = qobject_cast<CefWebUIDialog *>(static_cast<QChildEvent *>(event)->child())) {
            QTimer::singleShot(0, dialog, [self = QPointer<PageCloser>(this), dialog] {
                if (self) {
                    self->shown.append({dialog->objectName(), dialog->loadedUrl(), dialog->size(),
                                        dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
                    if (self->onShown)
                        self->onShown();
                }
                dialog->closeAndDeletethis();
            });
        }
        return false;
    }
};

class ClassBoardDialogsTest : public MainWindowFixture
{
protected:
    // Each help request that passed started the log uploader, which would outlive the test and
    // its folders: it is ended, as a log-out ends it.
    static void endLogUploaders()
    {
        const QByteArray runtime = "QOR_RUNTIME_DIR=" + qgetenv("QOR_RUNTIME_DIR");
        for (const qint64 id : qortest::processesWithEnvironment(runtime, QStringLiteral("kestrun")))
            ::kill(pid_t(id), SIGTERM);
        EXPECT_TRUE(qortest::waitUntil(
            [&] { return qortest::processesWithEnvironment(runtime, QStringLiteral("kestrun")).isEmpty(); }));
    }

    ClassBoard *joinedBoard(const QByteArray &appIni, const char *userType, const QJsonObject &extra = {})
    {
        startClient(appIni, userType);
        join->joinReply.category = QStringLiteral("1vsN");
        QJsonObject entry = classJson("c1", 2);
        entry.insert("category", "1vsN");
        for (auto it = extra.begin(); it != extra.end(); ++it)
            entry.insert(it.key(), it.value());
        enterClass(entry);
        if (!joinAndWait())
            return nullptr;
        return window()->classRoomPage()->classBoard();
    }
};

} // namespace

TEST_F(ClassBoardDialogsTest, PageBasesTakeTheNumberOnlyAfterASingleFinalDigit)
{
    EXPECT_EQ(ClassBoard::adjustedPageBase("http://h/eval/3", 7), "http://h/eval/7");
    EXPECT_EQ(ClassBoard::adjustedPageBase("http://h/eval/12", 7), "http://h/eval/12");
    EXPECT_EQ(ClassBoard::adjustedPageBase("http://h/eval", 7), "http://h/eval");
    EXPECT_EQ(ClassBoard::adjustedPageBase("http://h/help/5", 4), "http://h/help/4");
}

TEST_F(ClassBoardDialogsTest, EvaluationAddressCarriesTheClassAndKeepsItsValuesInTheirItems)
{
    ClassBoard *board = joinedBoard(R"({"appId":"app1","streamService":"rtc","startMode":"isolated",)"
                                    R"("evaluateUrl":"http://pages/eval/3"})",
                                    "teacher");
    ASSERT_NE(board, nullptr);
    context()->getCurrentUser()->setToken("t&k=1 2");
    const QUrl address = board->assessmentAddress();
    const QUrlQuery query(address);
    EXPECT_EQ(address.path(), "/eval/0"); // the category "1vsN" is no number
    context()->setLanguage("en");
    EXPECT_EQ(ClassBoard::adjustedPageBase("http://pages/zh/eval/3", 4), "http://pages/en/eval/4");
    EXPECT_EQ(query.queryItemValue("classid"), "c1");
    EXPECT_EQ(query.queryItemValue("type"), "teacher");
    EXPECT_EQ(query.queryItemValue("token", QUrl::FullyDecoded), "t&k=1 2");
    EXPECT_FALSE(query.hasQueryItem("k"));
    EXPECT_EQ(query.queryItemValue("nativeclosebtn"), "true");
    EXPECT_EQ(query.queryItemValue("pcnewarch"), "1");
    EXPECT_EQ(query.queryItemValue("userid"), "u1");
    EXPECT_FALSE(ClassBoard::withoutToken(address).contains("token"));
}

TEST_F(ClassBoardDialogsTest, HelpAddressFollowsLanguageModeAndLessonKind)
{
    struct Case {
        const char *language;
        int lessonType;
        const char *lang;
        bool classType;
    } cases[] = {{"en", 0, "en", false}, {"ch", 0, "zh", false}, {"ch", 2, "zh", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.lessonType);
        ClassBoard *board = joinedBoard(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})",
                                        "student", QJsonObject{{"lessonType", c.lessonType}});
        ASSERT_NE(board, nullptr);
        context()->setLanguage(c.language);
        // The page's language part follows the interface's language.
        const QUrl address = board->helpAddress("http://pages/zh/help/5");
        const QUrlQuery query(address);
        EXPECT_EQ(address.path(), QStringLiteral("/%1/help/2").arg(c.lang)); // class mode 2
        EXPECT_EQ(query.queryItemValue("lang"), c.lang);
        EXPECT_EQ(query.hasQueryItem("classType"), c.classType);
        EXPECT_EQ(query.queryItemValue("classstatus"), QString::number(context()->getCurrentClass()->getStatus()));
        EXPECT_EQ(query.queryItemValue("type"), "student");
        EXPECT_EQ(query.queryItemValue("nativeclosebtn"), "true");
        const QUrlQuery withItems(board->helpAddress("http://pages/help?src=pc"));
        EXPECT_EQ(withItems.queryItemValue("src"), "pc");
        EXPECT_EQ(withItems.queryItemValue("classid"), "c1");
        stopClient();
        fresh();
    }
}

TEST_F(ClassBoardDialogsTest, HelpTooSoonOrWithTheClockSetBackOnlyShowsTheTip)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"testisolated"})", "student");
    QJsonObject entry = classJson("c1", 2);
    enterClass(entry);
    auto *board = new HelpBoard(window());
    board->setup();
    ToastTipManager::instance()->setReady();
    board->askForHelp(); // the first always passes
    const qint64 first = board->lastHelp();
    EXPECT_GT(first, 0);
    board->askForHelp();
    EXPECT_EQ(board->lastHelp(), first);
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("helpMoreFrequency"));
    ToastTipManager::instance()->closeToastByKey("helpMoreFrequency");
    // The clock went back an hour since the last request: still too soon.
    board->lastHelp() = QDateTime::currentMSecsSinceEpoch() + 3600 * 1000;
    const qint64 future = board->lastHelp();
    board->askForHelp();
    EXPECT_EQ(board->lastHelp(), future);
    // Long enough ago: the request passes and is recorded.
    board->lastHelp() = QDateTime::currentMSecsSinceEpoch() - 6000;
    board->askForHelp();
    EXPECT_GE(board->lastHelp(), QDateTime::currentMSecsSinceEpoch() - 1000);
    delete board;
    endLogUploaders();
}

// The evaluation page is shown only to the users it is meant for; the leave request follows its
// close, and whoever sees no page gets the replay preparation (the class-over mask) instead.
TEST_F(ClassBoardDialogsTest, TheEvaluationPageIsForItsUsersAndItsCloseLeavesTheClass)
{
    struct Case
    {
        const char *name;
        const char *userType;
        const char *startMode;
        const char *evaluateUrl;
        int lessonType;
        bool page;
        bool replay;
    };
    const Case cases[] = {
        {"a student", "student", "isolated", "http://127.0.0.1:1/eval/3", 0, true, false},
        {"the isolated test mode", "student", "testisolated", "http://127.0.0.1:1/eval/3", 0, false, true},
        {"an assistant", "assistant", "isolated", "http://127.0.0.1:1/eval/3", 0, false, true},
        {"no page address", "student", "isolated", "", 0, false, true},
        {"an experience lesson", "student", "isolated", "http://127.0.0.1:1/eval/3", 2, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<ClassBoard> board = joinedBoard(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})",
                                                 c.userType, QJsonObject{{"lessonType", c.lessonType}});
        ASSERT_NE(board, nullptr);
        context()->setConfigValue("startMode", c.startMode);
        context()->setConfigValue("evaluateUrl", c.evaluateUrl);
        const ClassEntry *entry = context()->getCurrentClass();
        const_cast<ClassEntry *>(entry)->setStatus(3);
        ASSERT_NE(board->maskTitle(), "Class Over");
        auto leaves = std::make_shared<QList<QPair<const ClassEntry *, int>>>();
        QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom, board.data(),
                         [leaves](const ClassEntry *left, eLeaveFrom reason) { leaves->append({left, int(reason)}); });
        PageCloser closer;
        int leavesWhileOpen = -1;
        closer.onShown = [&] { leavesWhileOpen = leaves->size(); };
        board->installEventFilter(&closer);
        ASSERT_TRUE(QMetaObject::invokeMethod(board.data(), "popAssessmentDialog", Qt::DirectConnection));
        ASSERT_FALSE(board.isNull());
        board->removeEventFilter(&closer);
        if (c.page) {
            ASSERT_EQ(closer.names(), QStringList{"assessmentDialog"});
            const PageCloser::Shown &dialog = closer.shown.first();
            EXPECT_EQ(dialog.size, QSize(556, 652));
            EXPECT_TRUE(dialog.onTop);
            const QUrl address(dialog.address);
            EXPECT_EQ(address.path(), "/eval/0");
            EXPECT_EQ(QUrlQuery(address).queryItemValue("classid"), "c1");
            EXPECT_EQ(leavesWhileOpen, 0);
            ASSERT_EQ(leaves->size(), 1);
            EXPECT_EQ(leaves->first().first, entry);
            EXPECT_EQ(leaves->first().second, 0);
        } else {
            EXPECT_TRUE(closer.names().isEmpty());
            EXPECT_TRUE(leaves->isEmpty());
        }
        EXPECT_EQ(board->maskTitle() == "Class Over", c.replay);
        stopClient();
        fresh();
    }
}

// The class end is handled to its end, and the other receivers of the end have their turn, before
// the evaluation page holds the board; its close then leaves the class.
TEST_F(ClassBoardDialogsTest, AtClassEndTheEvaluationPageOpensOnceTheEndIsHandled)
{
    QPointer<ClassBoard> board =
        joinedBoard(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "student");
    ASSERT_NE(board, nullptr);
    context()->setConfigValue("isEvaluate", "true");
    context()->setConfigValue("evaluateUrl", "http://127.0.0.1:1/eval/3");
    const ClassEntry *entry = context()->getCurrentClass();
    PageCloser closer;
    board->installEventFilter(&closer);
    auto leaves = std::make_shared<QList<int>>();
    QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom, board.data(),
                     [leaves, entry](const ClassEntry *left, eLeaveFrom reason) {
                         if (left == entry)
                             leaves->append(int(reason));
                     });
    emit NotificationCenter::instance()->signal_classEnd(entry);
    EXPECT_TRUE(closer.names().isEmpty());
    EXPECT_EQ(board->maskTitle(), "Class Over");
    ASSERT_TRUE(qortest::waitUntil([&] { return !leaves->isEmpty(); }, 10000));
    EXPECT_EQ(closer.names(), QStringList{"assessmentDialog"});
    EXPECT_EQ(*leaves, QList<int>{0});
    if (board)
        board->removeEventFilter(&closer);
}

// The help page opens, without a wait, only for the users it is meant for and only with an
// address configured; a missing address is logged.
TEST_F(ClassBoardDialogsTest, TheHelpPageIsForItsUsersAndNeedsItsAddress)
{
    struct Case
    {
        const char *name;
        const char *userType;
        const char *startMode;
        const char *helpPageUrl;
        bool page;
        bool missingLogged;
    };
    const Case cases[] = {
        {"a student", "student", "isolated", "http://127.0.0.1:1/zh/help/5", true, false},
        {"the isolated test mode", "student", "testisolated", "http://127.0.0.1:1/zh/help/5", false, false},
        {"an assistant", "assistant", "isolated", "http://127.0.0.1:1/zh/help/5", false, false},
        {"no page address", "student", "isolated", "", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<ClassBoard> board = joinedBoard(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})",
                                                 c.userType);
        ASSERT_NE(board, nullptr);
        context()->setConfigValue("startMode", c.startMode);
        context()->setConfigValue("helpPageUrl", c.helpPageUrl);
        context()->setLanguage("ch");
        qortest::LogCapture log;
        ASSERT_TRUE(QMetaObject::invokeMethod(board.data(), "popCallHelpDialog", Qt::DirectConnection));
        auto *dialog = board->findChild<CefWebUIDialog *>(QStringLiteral("helpPage"));
        EXPECT_EQ(dialog != nullptr, c.page);
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->size(), QSize(566, 612));
            EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            const QUrl address(dialog->loadedUrl());
            EXPECT_EQ(address.path(), "/zh/help/2"); // class mode 2
            EXPECT_EQ(QUrlQuery(address).queryItemValue("nativeclosebtn"), "true");
            EXPECT_FALSE(log.contains("token="));
        }
        EXPECT_EQ(log.contains("ClassBoard::popCallHelpDialog,app.ini file not set help url item."), c.missingLogged);
        endLogUploaders();
        stopClient();
        fresh();
    }
}
