#include "view/dialog/DialogEnterClassRoom.h"

#include "ClientContext.h"
#include "TestSupport.h"
#include "adapter/business/BusinessService.h"
#include "model/ClassEntry.h"
#include "model/User.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers every configuration request, as a reachable business server would.
class AnsweringBusinessService : public BusinessService
{
public:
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
    QTemporaryDir root;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *name : {"QOR_APP_DIR", "QOR_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        {
            qputenv(name, root.filePath(name).toUtf8());
            QDir().mkpath(root.filePath(name));
        }
        ASSERT_TRUE(qortest::writeFile(QDir(root.filePath("QOR_APP_DIR")).filePath("app.ini"),
                                       R"({"appId":"demo","evniornment":"test","filelevel":"1"})"));
    }
    void TearDown() override { ClientContext::uninitialize(); }

    ClientContext *startContext()
    {
        EXPECT_TRUE(ClientContext::initialize());
        ClientContext *context = ClientContext::instance();
        if (context)
            context->replaceBusinessService(std::make_unique<AnsweringBusinessService>());
        return context;
    }

    static void type(DialogEnterClassRoom &dialog, const QString &user, const QString &classRecord)
    {
        dialog.findChild<QPlainTextEdit *>("userEdit")->setPlainText(user);
        dialog.findChild<QPlainTextEdit *>("classEdit")->setPlainText(classRecord);
    }
};

const char kUser[] = R"({"id":"u7","name":"Ann","type":"teacher","token":"t"})";
const char kClass[] = R"({"id":"c7","roomid":"r7","category":"1vs1","teacher_id":"u7"})";

TEST_F(DialogEnterClassRoomTest, OkMakesTheTypedRecordsCurrent)
{
    ClientContext *context = startContext();
    ASSERT_NE(context, nullptr);
    DialogEnterClassRoom dialog;
    type(dialog, kUser, kClass);
    dialog.findChild<QPushButton *>("okButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_NE(context->getCurrentUser(), nullptr);
    EXPECT_EQ(context->getCurrentUser()->getId(), "u7");
    ASSERT_NE(context->getCurrentClass(), nullptr);
    EXPECT_EQ(context->getCurrentClass()->getId(), "c7");
}

TEST_F(DialogEnterClassRoomTest, CancelLeavesTheContextAlone)
{
    ClientContext *context = startContext();
    ASSERT_NE(context, nullptr);
    DialogEnterClassRoom dialog;
    type(dialog, kUser, kClass);
    dialog.findChild<QPushButton *>("cancelButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(context->getCurrentUser(), nullptr);
    EXPECT_EQ(context->getCurrentClass(), nullptr);
}

TEST_F(DialogEnterClassRoomTest, OkWithoutContextIsRefused)
{
    ASSERT_EQ(ClientContext::instance(), nullptr);
    DialogEnterClassRoom dialog;
    type(dialog, kUser, kClass);
    qortest::LogCapture log;
    dialog.findChild<QPushButton *>("okButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(log.contains("DialogEnterClassRoom::enterClassRoom: no client context"));
}

} // namespace
