// The student's small-class group panel: what it shows of his group, when it refreshes, and its
// dark rounded background.
#include "tests/ContextFixture.h"

#include "TestSupport.h"
#include "model/SmallClassGroupManager.h"
#include "model/UserManager.h"
#include "plugins/SmallClassGroupWidget.h"

#include <QLabel>
#include <QPixmap>

namespace {

class SmallClassGroupWidgetTest : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        signIn(QStringLiteral("student"), QStringLiteral("s1"));
        groups()->clear();
    }
    void TearDown() override
    {
        groups()->clear();
        ContextFixture::TearDown();
    }
    static SmallClassGroupManager *groups() { return SmallClassGroupManager::instance(); }
    static QList<QLabel *> labels(QWidget *panel) { return panel->findChildren<QLabel *>(); }
};

TEST_F(SmallClassGroupWidgetTest, ShowsTheUsersGroupWithALongNameElided)
{
    const QString longName = QStringLiteral("A group name far too long for the panel");
    UserManager::instance()->addOrUpdateUser("other", "Other", "student", QString(), QString());
    groups()->parseGroupMessage(QStringLiteral(R"({"data":[{"group_id":1,"group_name":"x","group_users":["other"]},)"
                                               R"({"group_id":2,"group_name":"%1","total_num":7,"group_users":["s1"]}]})")
                                    .arg(longName));
    QWidget board;
    SmallClassGroupWidget panel(&board);
    const QList<QLabel *> parts = labels(&panel);
    ASSERT_EQ(parts.size(), 4);
    QLabel *icon = parts.at(0);
    QLabel *name = parts.at(1);
    QLabel *rank = parts.at(2);
    QLabel *total = parts.at(3);
    EXPECT_EQ(panel.size(), QSize(114, 70));
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), 80);
    EXPECT_EQ(name->toolTip(), longName);
    EXPECT_TRUE(icon->styleSheet().contains("url(':/icon/images/icon_ry_group_icon2')"));
    EXPECT_TRUE(rank->styleSheet().contains("icon_ry_group_rank.png"));
    EXPECT_EQ(total->text(), "7");
    EXPECT_FALSE(QPixmap(QStringLiteral(":/icon/images/icon_ry_group_icon2")).isNull());
    EXPECT_FALSE(QPixmap(QStringLiteral(":/icon/images/icon_ry_group_rank.png")).isNull());

    // A reward alone does not refresh the panel; the next group update does.
    groups()->addStudentReward(QStringLiteral("s1"), 3, 0);
    EXPECT_EQ(total->text(), "7");
    emit groups()->signal_updateGroup();
    EXPECT_EQ(total->text(), "10");

    // A grouping without the user leaves the last content in place.
    groups()->parseGroupMessage(R"({"data":[{"group_id":3,"group_name":"C","group_users":["other"]}]})");
    EXPECT_EQ(total->text(), "10");
    EXPECT_EQ(name->toolTip(), longName);
}

TEST_F(SmallClassGroupWidgetTest, PaintsADarkRoundedPanel)
{
    QWidget board;
    SmallClassGroupWidget panel(&board);
    const QImage picture = panel.grab().toImage();
    qortest::saveArtefact(picture, QStringLiteral("small-class-group-panel.png"));
    EXPECT_EQ(QColor(picture.pixel(57, 35)), QColor(59, 63, 82));
    EXPECT_LT(qAlpha(picture.pixel(0, 0)), 128);
}

} // namespace
