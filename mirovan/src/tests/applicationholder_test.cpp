#include "ApplicationHolder.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QProcess>
#include <QPushButton>
#include <QShortcutEvent>
#include <QtTest/QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The test main owns the QApplication, so the holder is exercised through its loop and filter
// on that application.

TEST(ApplicationEventFilter, ShortcutOnAPushButtonClicksItExactlyOnce)
{
    ApplicationEventFilter filter;
    qApp->installEventFilter(&filter);
    QPushButton button(QStringLiteral("&Save"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&](bool checked) {
        EXPECT_FALSE(checked);
        ++clicks;
    });
    button.show();
    button.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&button));

    QTest::keyClick(&button, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
    // The button's own shortcut handling would press it at once and click it again when its
    // animation timer fires: a button left down is that second click on its way.
    EXPECT_FALSE(button.isDown());

    // Other objects and events pass unchanged.
    QWidget plain;
    QShortcutEvent other(QKeySequence(QStringLiteral("Alt+S")), 0, false);
    EXPECT_FALSE(filter.eventFilter(&plain, &other));
    qApp->removeEventFilter(&filter);
}

TEST(ApplicationHolder, WithoutItsApplicationExecReturnsAtOnceAndKeepsTheNesting)
{
    // The holder never created an application in this process.
    ASSERT_EQ(ApplicationHolder::application(), nullptr);
    const int before = ApplicationHolder::nesting();
    ApplicationHolder::exec();
    EXPECT_EQ(ApplicationHolder::nesting(), before + 1);
    EXPECT_FALSE(ApplicationHolder::isRunning());
    ApplicationHolder::quit();
    EXPECT_EQ(ApplicationHolder::nesting(), before);
}

TEST(ApplicationHolder, ItsOwnApplicationFiltersShortcutsAndEndsItsLoopOnlyAtTheOutermostQuit)
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QStringLiteral(QOR_TEST_BIN_DIR "/applicationholder_peer"), QStringList());
    ASSERT_TRUE(peer.waitForFinished(30000));
    ASSERT_EQ(peer.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(peer.exitCode(), 0);
    const QByteArray output = peer.readAllStandardOutput();
    const QJsonObject result = QJsonDocument::fromJson(output.trimmed()).object();
    ASSERT_FALSE(result.isEmpty()) << output.constData();

    EXPECT_TRUE(result["sameApplication"].toBool());
    EXPECT_EQ(result["clicksWithFilter"].toInt(), 1);
    // A second exec while the loop runs only counts: the first quit leaves the loop running.
    EXPECT_EQ(result["nestingInside"].toInt(), 2);
    EXPECT_TRUE(result["runningAfterFirstQuit"].toBool());
    EXPECT_EQ(result["nestingAfterFirstQuit"].toInt(), 1);
    // The second quit ends it; the return of the loop counts down once more.
    EXPECT_TRUE(result["secondQuitRan"].toBool());
    EXPECT_FALSE(result["runningAfterLoop"].toBool());
    EXPECT_EQ(result["nestingAfterLoop"].toInt(), -1);
    // Released, the filter no longer clicks a button at once.
    EXPECT_EQ(result["clicksAfterRelease"].toInt(), 0);
}
