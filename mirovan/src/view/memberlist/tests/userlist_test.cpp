// The interactive lesson's student list page against the stub user list page: what the page
// reads through "userListAdapter" on a teacher's and a student's client, the changes it is told,
// one page object per load, and pages of other origins that never see the object.
#include "adapter/imsession/tests/SessionFixture.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"

#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"
#include "plugins/QMT/QMTTeacherClassBoard.h"
#include "plugins/QMTPluginContext.h"
#include "plugins/QMT/ClassBoardInfo.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/memberlist/UserListAdapter.h"
#include "view/memberlist/UserListFrame.h"

#include "ChatPageServer.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace sessiontest;

namespace {

// Runs a UserListFrame against a local page server, inside a joined lesson. The unique pointers
// own the stream session, board and frame, and TearDown() releases them in a fixed order. Tests
// call teach() or joinClass() before openPage().
class UserListTest : public SessionFixture
{
protected:
    qortest::ChatPageServer pages;
    std::unique_ptr<DefaultStreamSession> streams;
    std::unique_ptr<TeacherClassBoard> board;
    // Borrowed from the plugin context, never deleted here; stays null in tests that do not call
    // teach().
    QMTTeacherClassBoard *logic = nullptr;
    std::unique_ptr<UserListFrame> frame;

    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_TRUE(pages.start());
        streams = std::make_unique<DefaultStreamSession>();
        // The global instance is a plain pointer to an object this fixture owns, so it has to be
        // cleared before that object is freed.
        StreamSession::setInstance(streams.get());
    }

    void TearDown() override
    {
        // The frame goes first because its page object refers to the lesson's logic. The global
        // stream instance is then unset before the session behind it is destroyed.
        frame.reset();
        board.reset();
        StreamSession::setInstance(nullptr);
        streams.reset();
        SessionFixture::TearDown();
        // The lesson's model saves once more as the context ends it: that save lands in this
        // test's folder before the folder is removed.
        ClassBoardInfo::waitForWrites();
    }

    // Joins as teacher and wires the board by hand. The board is given to the plugin before its
    // logic is fetched, and the sync delays are shortened before the class is entered; after that
    // the class info must exist.
    void teach()
    {
        joinClass(QStringLiteral("teacher"), QStringLiteral("t1"), QStringLiteral("QMT"));
        auto *plugin = qobject_cast<QMTPluginContext *>(context()->getPluginContext());
        ASSERT_NE(plugin, nullptr);
        board = std::make_unique<TeacherClassBoard>(nullptr);
        plugin->setClassBoard(board.get());
        logic = plugin->teacherLogic();
        ASSERT_NE(logic, nullptr);
        logic->setSyncDelays(10, 10);
        plugin->onJoinClassRoom(context()->getCurrentClass());
        ASSERT_NE(logic->classInfo(), nullptr);
    }

    static OnlineMemberItem member(const QString &id, const QString &name)
    {
        OnlineMemberItem item;
        item.userId = id;
        item.userName = name;
        item.avatar = QStringLiteral("http://a/") + id;
        return item;
    }

    void openPage(const QString &host = QStringLiteral("127.0.0.1"))
    {
        context()->setConfigValue(QStringLiteral("userListPageUrl"), pages.url(host, QStringLiteral("userlist.html")));
        frame = std::make_unique<UserListFrame>();
        frame->buildContent();
        loadAndWait();
    }

    void loadAndWait()
    {
        // The spy is attached before the load starts, so an early finish cannot be missed. Calling
        // this again on the same frame performs a further load.
        QSignalSpy loaded(frame->webView(), &WebKitView::loadFinished);
        frame->loadPage();
        ASSERT_TRUE(qortest::waitUntil([&] { return !loaded.isEmpty(); }, 20000));
        ASSERT_TRUE(loaded.first().first().toBool());
    }

    QVariant eval(const QString &script) const
    {
        return frame->webView()->page()->mainFrame()->evaluateJavaScript(script);
    }

    // What the page reads through the object; an empty object when the page does not see it.
    QJsonObject pageRead() const
    {
        // The page's read() returns JSON text; anything that does not parse becomes an empty
        // object, which the origin test relies on.
        return QJsonDocument::fromJson(eval("read()").toString().toUtf8()).object();
    }

    // Reads the stub page's own record of the functions called on it, in call order; the list
    // starts anew with each document.
    QStringList calledFunctions() const
    {
        QStringList names;
        for (const QVariant &call : eval("calls").toList())
            names << call.toMap().value("fn").toString();
        return names;
    }
};

TEST_F(UserListTest, TheTeachersPageReadsTheLessonAndIsToldOfChanges)
{
    teach();
    openPage();
    // Before any member arrives the lists are the text "[]". The default of -1 tells a missing
    // reward from a real 0.
    const QJsonObject empty = pageRead();
    EXPECT_EQ(empty.value("students").toString(), "[]");
    EXPECT_EQ(empty.value("groups").toString(), "[]");
    EXPECT_EQ(empty.value("reward").toInt(-1), 0);

    // A name with a quote and a line separator stays one value of the student's object.
    const QString odd = QStringLiteral("O'Neil \"x\" ") + QChar(0x2028) + QStringLiteral("</script>");
    // Pasted unescaped into a script, the double quote would end a string literal, U+2028 can
    // count as a line break inside one, and the closing tag could end the script block.
    logic->onRecivedMemberList({member("s1", "Ann"), member("s2", odd)});
    ASSERT_TRUE(qortest::waitUntil([this] { return calledFunctions().contains("onStudentListChanged"); }, 20000));
    // The list is JSON text inside the JSON that read() returns, so it is decoded a second time.
    const QJsonArray students = QJsonDocument::fromJson(pageRead().value("students").toString().toUtf8()).array();
    ASSERT_EQ(students.size(), 2);
    EXPECT_EQ(students.at(0).toObject().value("id").toString(), "s1");
    EXPECT_EQ(students.at(1).toObject().value("name").toString(), odd);

    emit logic->signal_studentInfoChanged("s2");
    emit logic->signal_classRewardUpdated(7);
    const QVariantList calls = eval("calls").toList();
    // The list change may have been told more than once, so the two later calls are addressed from
    // the end: with three calls, index 1 is the student info and index 2 the reward.
    ASSERT_GE(calls.size(), 3);
    const QVariantMap info = calls.at(calls.size() - 2).toMap();
    EXPECT_EQ(info.value("fn").toString(), "onStudentInfoChanged");
    // The signal carries only the id "s2"; the page receives the student's object, name included.
    EXPECT_EQ(info.value("args").toList().value(0).toMap().value("name").toString(), odd);
    EXPECT_EQ(calls.last().toMap().value("args").toList().value(0).toInt(), 7);
    EXPECT_EQ(pageRead().value("reward").toInt(), 7);
}

TEST_F(UserListTest, AStudentsPageReadsEmptyListsAndNoReward)
{
    joinClass(QStringLiteral("student"), QStringLiteral("s1"), QStringLiteral("QMT"));
    openPage();
    ASSERT_NE(frame->adapter(), nullptr);
    // Without a teacher's logic the page object still exists, but has no board and answers with
    // empty values.
    EXPECT_EQ(frame->adapter()->board(), nullptr);
    const QJsonObject read = pageRead();
    EXPECT_EQ(read.value("students").toString(), "[]");
    EXPECT_EQ(read.value("groups").toString(), "[]");
    EXPECT_EQ(read.value("reward").toInt(-1), 0);
}

TEST_F(UserListTest, EachLoadGivesThePageOneNewObjectAndResetDropsIt)
{
    teach();
    openPage();
    // A QPointer becomes null when its object is destroyed, so it shows whether the next load
    // deleted the first adapter.
    QPointer<UserListAdapter> first = frame->adapter();
    loadAndWait();
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(frame->adapter(), nullptr);
    EXPECT_EQ(frame->adapter()->board(), logic);
    emit logic->signal_classRewardUpdated(3);
    EXPECT_EQ(calledFunctions(), QStringList {"onClassRewardChanged"}); // told once, by the one object
    EXPECT_EQ(pageRead().value("reward").toInt(), 3);

    // The adapter is gone at once, while the blank page arrives later and has to be waited for.
    // The second call below runs with no adapter left.
    frame->clearPage();
    EXPECT_EQ(frame->adapter(), nullptr);
    ASSERT_TRUE(qortest::waitUntil([this] { return frame->webView()->url().toString() == "about:blank"; }, 20000));
    frame->clearPage();
}

TEST_F(UserListTest, ARewardChangeAfterTheViewWentIsStillCounted)
{
    teach();
    UserListAdapter adapter(logic);
    auto *view = new WebKitView;
    adapter.setWebView(view);
    // The adapter outlives its view here. The three signals that follow must not reach the deleted
    // view, yet the reward still has to be stored.
    delete view;
    emit logic->signal_classRewardUpdated(4);
    emit logic->signal_studentInfoChanged("s1");
    emit logic->signal_studentListChanged();
    EXPECT_EQ(adapter.getClassReward(), 4);
}

TEST_F(UserListTest, APageOfAnotherOriginNeverSeesTheObjectUnlessAllowed)
{
    teach();
    openPage();
    // Shows that reading works on the allowed origin, so the empty result later means the object
    // is absent.
    ASSERT_FALSE(pageRead().isEmpty());
    // The view wanders to another origin: the object stays out of that page.
    frame->webView()->load(QUrl(pages.url(QStringLiteral("localhost"), QStringLiteral("userlist.html"))));
    // Host and title are both checked, so that the script runs in the new document and not in the
    // one being left.
    ASSERT_TRUE(qortest::waitUntil([this] { return frame->webView()->url().host() == "localhost" &&
                                                   eval("document.title").toString() == "user list"; }, 20000));
    EXPECT_TRUE(pageRead().isEmpty());

    // The allowed origin consists of scheme, host and port. The page is reloaded afterwards
    // because the object is handed over with a load.
    context()->setConfigValue(QStringLiteral("webBridgeOrigins"),
                              QStringLiteral("http://localhost:%1").arg(pages.port()));
    frame->webView()->reload();
    ASSERT_TRUE(qortest::waitUntil([this] { return !pageRead().isEmpty(); }, 20000));
}

} // namespace
