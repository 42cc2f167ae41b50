/*
 * Checks a small cursor widget shown over a parent: where each kind sits, when its name bubble
 * shows, and when it deletes itself. The fixture makes one cursor per test as a child of the
 * parent. As a cursor may vanish by its own timer, the tests watch it through QPointer, which
 * turns null on deletion.
 */
#include "TestSupport.h"
#include "view/UserCursor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class UserCursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(400, 300);
        parent.show();
        cursor = new UserCursor(&parent);
    }
    QWidget parent;
    QPointer<UserCursor> cursor;
};

} // namespace

TEST_F(UserCursorTest, EachKindSitsAboveThePointByItsIconHeight)
{
    struct Case {
        int kind;
        QSize icon;
        QPoint topLeft;
    };
    // The pen's box starts 20 pixels above the point, although its icon is 22 high, and the
    // laser's starts 30 above. The arrow and the unknown kind 7 have their top left corner on the
    // point itself.
    const Case cases[] = {
        {UserCursor::PenKindPen, QSize(22, 22), QPoint(100, 80)},
        {UserCursor::PenKindLaser, QSize(30, 30), QPoint(100, 70)},
        {UserCursor::ArrowKind, QSize(22, 22), QPoint(100, 100)},
        {7, QSize(22, 22), QPoint(100, 100)},
    };
    for (const Case &c : cases) {
        cursor->setPenKind(c.kind);
        cursor->moveTo(QPoint(100, 100));
        EXPECT_EQ(cursor->iconFrame()->size(), c.icon) << c.kind;
        EXPECT_EQ(cursor->pos(), c.topLeft) << c.kind;
    }
    cursor->setPenKind(7);
    EXPECT_TRUE(cursor->iconFrame()->styleSheet().contains(QStringLiteral("ico_user_cursor.png")));
}

TEST_F(UserCursorTest, TheBubbleShowsOnlyANameAndClicksPassThrough)
{
    cursor->show();
    EXPECT_FALSE(cursor->nameLabel()->isVisible());
    cursor->hide();
    // The name is set while the cursor is hidden, so the bubble has to come up with the next show.
    cursor->setName(QStringLiteral("a rather long user name"));
    cursor->show();
    EXPECT_TRUE(cursor->nameLabel()->isVisible());
    EXPECT_GT(cursor->nameLabel()->width(), 44);
    // Mouse events go on to the widget below, so another user's cursor does not get in the way of
    // drawing.
    EXPECT_TRUE(cursor->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(UserCursorTest, AShownCursorsBubbleFollowsItsName)
{
    cursor->show();
    cursor->setName(QStringLiteral("Bo"));
    EXPECT_TRUE(cursor->nameLabel()->isVisible());
    // Clearing the name must hide the bubble at once, without hiding and showing the cursor again.
    cursor->setName(QString());
    EXPECT_FALSE(cursor->nameLabel()->isVisible());
}

TEST_F(UserCursorTest, AnIdleCursorDeletesItselfButTheLaserStays)
{
    QPointer<UserCursor> laser = new UserCursor(&parent);
    laser->setPenKind(UserCursor::PenKindLaser);
    laser->moveTo(QPoint(10, 40));
    // Never moved: gone after about a second.
    EXPECT_TRUE(qortest::waitUntil([&] { return cursor.isNull(); }, 30000));

    // A moved cursor lives five seconds after its last move, measured from before that move.
    QPointer<UserCursor> moved = new UserCursor(&parent);
    QElapsedTimer sinceMove;
    qint64 goneAfter = -1;
    // The time is taken inside the destroyed signal, so delays in the waiting loop do not add to
    // it.
    QObject::connect(moved, &QObject::destroyed, [&] { goneAfter = sinceMove.elapsed(); });
    sinceMove.start();
    moved->moveTo(QPoint(5, 5));
    // The time is the subject: the first second's end passes without deleting the moved cursor.
    QTest::qWait(UserCursor::FirstIdleMs + 2 * UserCursor::TickMs);
    if (!moved.isNull()) { // else a loaded machine held the test past the five seconds
        sinceMove.restart();
        moved->moveTo(QPoint(6, 6)); // restarts the five seconds
    }
    EXPECT_TRUE(qortest::waitUntil([&] { return moved.isNull(); }, 30000));
    // Only a lower limit is checked: a busy machine may delete the cursor late, but it must not go
    // early.
    EXPECT_GE(goneAfter, qint64(UserCursor::IdleMs));
    // The laser was moved before the others and has outlasted both, so its age alone does not
    // remove it.
    EXPECT_FALSE(laser.isNull());
}
