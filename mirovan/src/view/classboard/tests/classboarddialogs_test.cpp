// The evaluation and help pages' addresses and the help request's guard.
#include "view/tests/MainWindowFixture.h"

#include "view/classboard/ClassBoard.h"
#include "view/common/ToastTipManager.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

#include <csignal>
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

class ClassBoardDialogsTest : public MainWindowFixture
{
protected:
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
    // Each request that passed started the log uploader, which would outlive this test and its
    // folders: it is ended, as a log-out ends it.
    const QByteArray runtime = "QOR_RUNTIME_DIR=" + qgetenv("QOR_RUNTIME_DIR");
    for (const qint64 id : qortest::processesWithEnvironment(runtime, QStringLiteral("kestrun")))
        ::kill(pid_t(id), SIGTERM);
    EXPECT_TRUE(qortest::waitUntil(
        [&] { return qortest::processesWithEnvironment(runtime, QStringLiteral("kestrun")).isEmpty(); }));
}
