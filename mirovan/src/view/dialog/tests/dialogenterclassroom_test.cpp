/*
 * Fills in the dialog for entering a classroom, presses OK and checks what ends up in the client
 * context. Each test starts from a temporary directory tree and a written app.ini; most then
 * initialise the context singleton and replace its business service with a local stub, so no
 * request leaves the process. The dialog reads the context when it is built and writes user, class
 * and stream service back on OK. It also remembers values statically between openings, which tests
 * of the defaults have to reset first.
 */
#include "view/dialog/DialogEnterClassRoom.h"

#include "ClientContext.h"
#include "TestSupport.h"
#include "tests/KeepLocal.h"
#include "adapter/business/BusinessService.h"
#include "model/ClassEntry.h"
#include "model/User.h"

#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers every configuration request, as a reachable business server would.
class AnsweringBusinessService : public BusinessService
{
public:
    // Login, token, line, device and instance queries give empty results; only the two
    // configuration queries below carry data.
    ResultStatus login(const LoginInfo &, int) override { return {}; }
    bool updateToken(QString &) override { return false; }
    QHash<QString, QString> getUserConfigParams(const QString &, const QString &, const QString &, const QString &,
                                                const QString &) override
    {
        return {{QStringLiteral("businessServerUrl"), QStringLiteral("http://127.0.0.1:9/")}};
    }
    QHash<QString, QString> getClassConfigParams(const QString &, const QString &, const QString &, const QString &,
                                                 const QString &, const QString &, const QString &, const QString &,
                                                 QString &rawReply) override
    {
        // The same setting goes out twice, as raw JSON through the reference and parsed in the
        // returned map, so both views of the reply agree.
        rawReply = QStringLiteral(R"({"classKey":"1"})");
        return {{QStringLiteral("classKey"), QStringLiteral("1")}};
    }
    QString getLargeClassLines(const QString &, const QString &, const QString &, const QString &, const QString &,
                               const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QStringList requestInnerInstId(const QString &, int) override { return {}; }
    QStringList getVirtualDeviceNames(int &, const QString &) override { return {}; }
    QString getDeviceTestData(const QString &, const QString &, const QString &, const QString &, const QString &,
                              const QString &) override
    {
        return {};
    }
};

class DialogEnterClassRoomTest : public ::testing::Test
{
protected:
    // Lives as long as the fixture object, so each test has its own directory, which is removed
    // when the fixture is destroyed.
    QTemporaryDir root;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // These have to be set before ClientContext::initialize(), so that what the client reads
        // and writes through them stays inside the temporary tree.
        for (const char *name : {"QOR_APP_DIR", "QOR_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        {
            qputenv(name, root.filePath(name).toUtf8());
            QDir().mkpath(root.filePath(name));
        }
        ASSERT_TRUE(qortest::writeFile(QDir(root.filePath("QOR_APP_DIR")).filePath("app.ini"),
                                       contexttest::withLocalPosts(
                                           R"({"appId":"demo","evniornment":"test","filelevel":"1"})")));
    }
    // The context is a singleton. Left alive, it would hand its user and class to the next test,
    // and break the one that needs no context.
    void TearDown() override { ClientContext::uninitialize(); }

    // Gives each round of a table test a new context and a rewritten app.ini. The temporary
    // directory stays the same, and so do the dialog's remembered values, which are static.
    void fresh()
    {
        TearDown();
        SetUp();
    }

    // May return null after a failed start, which is why callers assert on the result. The stub
    // can only be put in once the context exists, and must be there before a dialog uses it.
    ClientContext *startContext()
    {
        EXPECT_TRUE(ClientContext::initialize());
        ClientContext *context = ClientContext::instance();
        if (context)
            context->replaceBusinessService(std::make_unique<AnsweringBusinessService>());
        return context;
    }

    // Null if no child has both this object name and this type. The tests use the result directly,
    // so renaming a widget in the dialog stops them with a crash, not a plain failure.
    template <typename T>
    static T *child(DialogEnterClassRoom &dialog, const char *name)
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }
    static void pick(DialogEnterClassRoom &dialog, const char *box, const QString &data)
    {
        // Chooses by the stored data, not the visible caption. Unknown data gives index -1, which
        // clears the selection.
        QComboBox *combo = child<QComboBox>(dialog, box);
        combo->setCurrentIndex(combo->findData(data));
    }
    // Class c77 of the small-class kind for the user tester"x in that role, ended or not.
    static void fillSmallClass(DialogEnterClassRoom &dialog, const char *role, bool ended)
    {
        child<QLineEdit>(dialog, "sessionIdEdit")->setText("c77");
        // A quote in the typed text stays text: every typed value is escaped as a JSON string.
        child<QLineEdit>(dialog, "actorNameEdit")->setText("tester\"x");
        pick(dialog, "actorTypeComboBox", role);
        pick(dialog, "cbClassCategory", "smallClass");
        child<QCheckBox>(dialog, "ckbClassEnd")->setChecked(ended);
    }
};

// Needs a current user, so callers check for null first. As a JSON object the record compares by
// key, whatever the order of the fields.
QJsonObject currentUserRecord(ClientContext *context)
{
    const User *user = context->getCurrentUser();
    return {{"id", user->getId()}, {"name", user->getName()}, {"type", user->getType()}};
}

} // namespace

TEST_F(DialogEnterClassRoomTest, FirstOpeningShowsTheDefaults)
{
    // The remembered values are static and may come from a dialog in an earlier test.
    DialogEnterClassRoom::resetRememberedValues();
    ClientContext *context = startContext();
    ASSERT_NE(context, nullptr);
    DialogEnterClassRoom dialog;
    EXPECT_EQ(child<QLineEdit>(dialog, "sessionIdEdit")->text(), "123456");
    EXPECT_TRUE(child<QLineEdit>(dialog, "sessionIdEdit")->isEnabled());
    // The user name has no fixed default, so only its form can be checked: exactly 32 lowercase
    // hexadecimal digits.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(child<QLineEdit>(dialog, "actorNameEdit")->text()).hasMatch());
    EXPECT_EQ(child<QComboBox>(dialog, "actorTypeComboBox")->currentData().toString(), "teacher");
    EXPECT_EQ(child<QLineEdit>(dialog, "teacherNameEdit")->text(), "teacherA");
    EXPECT_EQ(child<QLineEdit>(dialog, "teacherIdEdit")->text(), "890");
    EXPECT_EQ(dialog.size(), QSize(410, 525));
    EXPECT_EQ(child<QPushButton>(dialog, "okButton")->geometry(), QRect(20, 469, 361, 41));
}

TEST_F(DialogEnterClassRoomTest, ClassCategoryOpensByTheClassMode)
{
    // Three modes have an entry of their own. The small class and QMT modes open on the 1vsN entry
    // instead.
    struct Case {
        const char *category; // sets the class mode
        const char *shown;
    } cases[] = {
        {"1vs1", "1vs1"},
        {"largeClass", "largeClass"},
        {"1vsN", "1vsN"},
        {"smallClass", "1vsN"},
        {"QMT", "1vsN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        ClientContext *context = startContext();
        ASSERT_NE(context, nullptr);
        // Must come before the dialog is built, since the selection is made from the context at
        // that moment.
        context->setClassMode(QString::fromLatin1(c.category));
        DialogEnterClassRoom dialog;
        EXPECT_EQ(child<QComboBox>(dialog, "cbClassCategory")->currentData().toString(), c.shown);
        // The dialog is still in scope here and is destroyed after the old context has gone, so
        // its destructor must not need that context.
        fresh();
    }
}

TEST_F(DialogEnterClassRoomTest, OkWritesUserAndClassByRoleAndState)
{
    // A teacher is named by the teacher field, other roles by the typed user name, and the id is
    // the typed name for each of them. Neither box ticked gives status 1, ongoing gives 2, and
    // ended gives 3 even with ongoing ticked, as the assistant row has both.
    struct Case {
        const char *role;
        bool ended, ongoing;
        QString expectedName;
        int status;
        const char *timeKey;
    } cases[] = {
        {"teacher", false, false, "teacherA", 1, "startTime"},
        {"student", false, true, "tester\"x", 2, "startTime"},
        {"assistant", true, true, "tester\"x", 3, "endTime"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        // Without this the second round would start from what the first one typed and remembered.
        DialogEnterClassRoom::resetRememberedValues();
        ClientContext *context = startContext();
        ASSERT_NE(context, nullptr);
        DialogEnterClassRoom dialog;
        fillSmallClass(dialog, c.role, c.ended);
        child<QCheckBox>(dialog, "ckbClassOngoing")->setChecked(c.ongoing);
        child<QPushButton>(dialog, "okButton")->click();
        EXPECT_EQ(context->getAppId(), "brisova");
        ASSERT_NE(context->getCurrentUser(), nullptr);
        EXPECT_EQ(currentUserRecord(context),
                  (QJsonObject{{"id", "tester\"x"}, {"name", c.expectedName}, {"type", c.role}}));
        ClassEntry *entry = context->getCurrentClass();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getId(), "c77");
        EXPECT_EQ(entry->getTeacherId(), "890");
        EXPECT_EQ(entry->getCategory(), "smallClass");
        EXPECT_EQ(context->getConfigValue("scenario"), "smallClass");
        EXPECT_EQ(DialogEnterClassRoom::rememberedClassNumber(), "c77");
        // An ended class is stamped with its end time, the others with their start time. The
        // status number only selects which one to read.
        const QDateTime stamped = c.status == 3 ? entry->getEndTime() : entry->startTime();
        // The stamp is taken at the click, so it is compared with the present within 5 seconds
        // instead of exactly.
        EXPECT_LE(std::abs(stamped.secsTo(QDateTime::currentDateTime())), 5) << c.timeKey;
        fresh();
    }
}

TEST_F(DialogEnterClassRoomTest, MediaServiceChoiceWritesItsName)
{
    // The box is picked by caption, but the context receives the short name stored with the item.
    // The last row shows that OK writes even an untouched box: a service without an item is
    // replaced by the first one in the list.
    struct Case {
        QString current;
        QString pickedText; // empty: leave the box as the dialog opened it
        QString expected;
    } cases[] = {
        {"agora", "Tencent", "tx"},
        {"agora", "Default", "qor"},
        {"agora", "Qor Media", "km"},
        {"zego", "", "zego"}, // opens on the current service
        {"rtc", "", "agora"}, // no item for it: the first one stays selected
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current.toStdString() + " -> " + c.pickedText.toStdString());
        ClientContext *context = startContext();
        ASSERT_NE(context, nullptr);
        context->setStreamService(c.current);
        DialogEnterClassRoom dialog;
        // The dialog has already chosen its item from the context here, so leaving the box alone
        // tests that choice.
        QComboBox *services = child<QComboBox>(dialog, "cbStreamService");
        if (!c.pickedText.isEmpty())
            services->setCurrentIndex(services->findText(c.pickedText));
        child<QPushButton>(dialog, "okButton")->click();
        EXPECT_EQ(context->getStreamService().toStdString(), c.expected.toStdString());
        fresh();
    }
}

// Compares the records as logged text, so key order and spacing count, unlike the comparison by
// key in the test of roles and states.
TEST_F(DialogEnterClassRoomTest, RecordsAreWrittenInTheirFixedForm)
{
    struct Case {
        const char *role;
        bool ended;
        // Only the time field depends on the class state: startTime with status 1, endTime with
        // status 3. The quote in the typed name appears escaped.
        QString user, cls;
    } cases[] = {
        {"teacher", false, R"({"id": "tester\"x", "name": "teacherA", "type": "teacher"})",
         R"({"id": "c77", "title": "测试课程", "scenario": "smallClass", "teacher_id": "890", )"
         R"("teacher_name": "teacherA", "status": 1, "startTime": "TIME"})"},
        {"student", true, R"({"id": "tester\"x", "name": "tester\"x", "type": "student"})",
         R"({"id": "c77", "title": "测试课程", "scenario": "smallClass", "teacher_id": "890", )"
         R"("teacher_name": "teacherA", "status": 3, "endTime": "TIME"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        ClientContext *context = startContext();
        ASSERT_NE(context, nullptr);
        DialogEnterClassRoom dialog;
        fillSmallClass(dialog, c.role, c.ended);
        // Starts after the fields are filled, so it holds only what the click on OK logs.
        qortest::LogCapture log;
        child<QPushButton>(dialog, "okButton")->click();
        // Joining the messages makes a second user record show up as a difference as well.
        EXPECT_EQ(log.messagesWith("ClientContext::setCurrentUser:").join('\n').toStdString(),
                  ("ClientContext::setCurrentUser:" + c.user).toStdString());
        const QStringList classes = log.messagesWith("ClassEntry::ClassEntry:");
        ASSERT_EQ(classes.size(), 1);
        QString written = classes.first().mid(QString("ClassEntry::ClassEntry:").size());
        // The time of the click changes from run to run, so a stamp such as 2020-01-02 03:04:05 is
        // replaced by a fixed word. One in another format stays and fails the comparison.
        written.replace(QRegularExpression(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"), "TIME");
        EXPECT_EQ(written.toStdString(), c.cls.toStdString());
        fresh();
    }
}

TEST_F(DialogEnterClassRoomTest, SecondOpeningLocksTheRoleAndShowsTheCurrentClass)
{
    DialogEnterClassRoom::resetRememberedValues();
    ClientContext *context = startContext();
    ASSERT_NE(context, nullptr);
    {
        // The scope destroys the first dialog, so the second can learn of the class and role only
        // from the context or the remembered values.
        DialogEnterClassRoom first;
        child<QLineEdit>(first, "sessionIdEdit")->setText("c9");
        pick(first, "actorTypeComboBox", "student");
        child<QPushButton>(first, "okButton")->click();
    }
    DialogEnterClassRoom second;
    // Shows the class's unique id, not the typed number, and locks it: once a class is entered,
    // neither number nor role can be changed here.
    EXPECT_EQ(child<QLineEdit>(second, "sessionIdEdit")->text(), context->getCurrentClass()->getClassUniqueId());
    EXPECT_FALSE(child<QLineEdit>(second, "sessionIdEdit")->isEnabled());
    EXPECT_EQ(child<QComboBox>(second, "actorTypeComboBox")->currentData().toString(), "student");
    EXPECT_FALSE(child<QComboBox>(second, "actorTypeComboBox")->isEnabled());
}

TEST_F(DialogEnterClassRoomTest, ClosingWithoutOkWritesNothing)
{
    ClientContext *context = startContext();
    ASSERT_NE(context, nullptr);
    DialogEnterClassRoom dialog;
    // Rejecting is also how a QDialog ends on Escape or its close button, so this covers those
    // ways out as well.
    dialog.reject();
    EXPECT_EQ(context->getCurrentUser(), nullptr);
    EXPECT_EQ(context->getCurrentClass(), nullptr);
}

TEST_F(DialogEnterClassRoomTest, WithoutAClientContextItOpensOnItsDefaultsAndOkWritesNothing)
{
    DialogEnterClassRoom::resetRememberedValues();
    // Precondition: this test relies on the earlier ones having torn their context down.
    ASSERT_EQ(ClientContext::instance(), nullptr);
    DialogEnterClassRoom dialog;
    EXPECT_EQ(child<QComboBox>(dialog, "cbClassCategory")->currentData().toString(), "1vsN");
    EXPECT_EQ(child<QComboBox>(dialog, "cbStreamService")->currentData().toString(), "agora");
    child<QLineEdit>(dialog, "sessionIdEdit")->setText("c5");
    qortest::LogCapture log;
    child<QPushButton>(dialog, "okButton")->click();
    // OK without a context must neither crash nor pass silently: it leaves exactly one log line.
    EXPECT_EQ(log.messagesWith("no client context").size(), 1);
    // The typed c5 is not remembered, because the number is kept only when a class has really been
    // written; the default stays.
    EXPECT_EQ(DialogEnterClassRoom::rememberedClassNumber(), "123456");
    EXPECT_EQ(ClientContext::instance(), nullptr);
}
