// The settings a teacher of the legacy client chooses in its settings dialog are there again
// after the client was closed and started anew: the dialog shows the folders he chose.
#include "TessalyRoom.h"

#include "TestSupport.h"

#include <QDir>

using namespace tessalytest;

namespace {

class SettingsRestartTest : public TessalyRoomTest
{
protected:
    static constexpr const char *kDialog = "__tqv3SettingWnd__";

    // Opens the settings dialog on that page (4 recording, 6 screenshots) from the main window.
    static bool openPage(TessalyClient &client, int page)
    {
        return client.ok(QStringLiteral("post 2027 1 %1").arg(page))
               && client.waitFor([&] { return client.popupShown(QLatin1String(kDialog)); });
    }
    static std::string folderShown(TessalyClient &client, const QString &edit)
    {
        const QJsonObject answer = client.command(QStringLiteral("popuptext %1 %2").arg(QLatin1String(kDialog), edit));
        return QDir::cleanPath(answer.value("result").toObject().value("text").toString()).toStdString();
    }
    // The folder dialog behind the page's button answers `folder`; the button is clicked once the
    // dialog has laid it out.
    static bool chooseFolder(TessalyClient &client, const QString &button, const QString &folder)
    {
        return client.ok(QStringLiteral("answer ") + folder) && client.waitFor([&] {
            return client.ok(QStringLiteral("popup %1 %2").arg(QLatin1String(kDialog), button));
        });
    }
    static bool closeDialog(TessalyClient &client, const QString &button)
    {
        return client.ok(QStringLiteral("popup %1 %2").arg(QLatin1String(kDialog), button))
               && client.waitFor([&] { return !client.popupShown(QLatin1String(kDialog)); });
    }
};

} // namespace

TEST_F(SettingsRestartTest, TheChosenFoldersAreShownAgainAfterARestart)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    const QString records = QDir::cleanPath(teacher.path(QStringLiteral("records")));
    const QString shots = QDir::cleanPath(teacher.path(QStringLiteral("shots")));
    ASSERT_TRUE(QDir().mkpath(records) && QDir().mkpath(shots));
    startClient(teacher, 2001, 2);
    ASSERT_NO_FATAL_FAILURE(waitInClass(teacher));

    ASSERT_TRUE(openPage(teacher, 4)) << teacher.log().toStdString();
    ASSERT_TRUE(chooseFolder(teacher, QStringLiteral("RecordPathBtn"), records));
    // The edit is read until it shows the choice.
    EXPECT_TRUE(teacher.waitFor([&] { return folderShown(teacher, QStringLiteral("RecordPathEdt")) == records.toStdString(); }))
        << folderShown(teacher, QStringLiteral("RecordPathEdt"));
    ASSERT_TRUE(closeDialog(teacher, QStringLiteral("OkBtn")));
    ASSERT_TRUE(openPage(teacher, 6));
    ASSERT_TRUE(chooseFolder(teacher, QStringLiteral("CapturePathBtn"), shots));
    EXPECT_TRUE(teacher.waitFor([&] { return folderShown(teacher, QStringLiteral("CapturePathEdt")) == shots.toStdString(); }))
        << folderShown(teacher, QStringLiteral("CapturePathEdt"));
    ASSERT_TRUE(closeDialog(teacher, QStringLiteral("OkBtn")));
    ASSERT_TRUE(teacher.ok(QStringLiteral("answer")));

    teacher.stop();
    startClient(teacher, 2001, 2);
    ASSERT_NO_FATAL_FAILURE(waitInClass(teacher));
    ASSERT_TRUE(openPage(teacher, 4)) << teacher.log().toStdString();
    EXPECT_EQ(folderShown(teacher, QStringLiteral("RecordPathEdt")), records.toStdString());
    ASSERT_TRUE(closeDialog(teacher, QStringLiteral("CancelBtn")));
    ASSERT_TRUE(openPage(teacher, 6));
    EXPECT_EQ(folderShown(teacher, QStringLiteral("CapturePathEdt")), shots.toStdString());
    ASSERT_TRUE(closeDialog(teacher, QStringLiteral("CancelBtn")));
}
