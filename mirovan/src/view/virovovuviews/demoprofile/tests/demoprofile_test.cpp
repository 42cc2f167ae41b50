// The demo settings a class on one machine runs with (demo/app.ini, the profile it names beside
// the program): the whiteboard is on and its tool bar shows every button the profile lists. A
// program of its own, since the profile is read once per process.
#include "tests/ContextFixture.h"

#include "Profile.h"
#include "controller/classcontroller/ClassController.h"
#include "view/virovovuviews/VirovovuButton.h"
#include "view/virovovuviews/VirovovuFrame.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace contexttest;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DemoProfileTest : public ContextFixture
{
};

} // namespace

TEST_F(DemoProfileTest, TheDemoSettingsTurnTheWhiteboardOnWithEveryToolBarButton)
{
    const QJsonObject demo = QJsonDocument::fromJson(readAll(QStringLiteral(QOR_SOURCE_DIR "/demo/app.ini"))).object();
    const QString name = demo.value(QStringLiteral("profile")).toString();
    ASSERT_FALSE(name.isEmpty());
    // The build puts the profile beside the program under that name.
    const QByteArray profile = readAll(QStringLiteral(QOR_TEST_BIN_DIR "/") + name);
    ASSERT_FALSE(profile.isEmpty()) << name.toStdString();
    ASSERT_TRUE(qortest::writeFile(appFile(name), profile));
    start(QJsonDocument(QJsonObject{{"appId", "demo"}, {"profile", name}}).toJson());
    signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"status", 2}});

    ASSERT_NE(context()->getClassController(), nullptr);
    EXPECT_TRUE(context()->getClassController()->isVirovovuEnabled());
    const QStringList names = Profile::getList(QStringLiteral("ui.virovovu.buttons"));
    ASSERT_FALSE(names.isEmpty());
    {
        VirovovuFrame bar(nullptr);
        bar.initLayout();
        int shown = 0;
        for (const QString &button : names) {
            if (button == QLatin1String("|"))
                continue;
            VirovovuButton *found = bar.button(button + QStringLiteral("Button"));
            ASSERT_NE(found, nullptr) << button.toStdString();
            EXPECT_FALSE(found->isHidden()) << button.toStdString();
            ++shown;
        }
        EXPECT_EQ(shown, 9);
    }
}
