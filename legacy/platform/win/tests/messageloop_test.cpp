/*
 * Checks that the message loop delivers a quit code after queued work and through nested loops,
 * and that rectangle edges are half-open; zero-delay timers queue the steps before a loop runs
 * them.
 */
#include "win/MessageLoop.h"
#include "win/WinUser.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MessageLoop, QuitLeavesOnceTheQueuedMessagesAreHandled)
{
    QList<int> order;
    QTimer::singleShot(0, [&] {
        order.append(1);
        PostQuitMessage(7);
        QTimer::singleShot(0, [&] { order.append(3); }); // as on Windows, WM_QUIT comes last
    });
    QTimer::singleShot(0, [&] { order.append(2); });
    // Step 2 was queued before the quit and step 3 after it, yet both must run before 7 is
    // returned.
    EXPECT_EQ(legacy::RunMessageLoop(), 7);
    EXPECT_EQ(order, (QList<int>{1, 2, 3}));
    EXPECT_FALSE(legacy::quitPending());
}

TEST(MessageLoop, AModalLoopEndsByItsOwnEndOrPassesQuitOutward)
{
    legacy::ModalLoop modal;
    QTimer::singleShot(0, [&] { modal.end(); });
    EXPECT_TRUE(modal.run());

    bool modalEndedByQuit = false;
    QTimer::singleShot(0, [&] {
        legacy::ModalLoop inner;
        QTimer::singleShot(0, [] { PostQuitMessage(3); });
        // The inner run returns false on the quit, which must stay pending so the outer loop still
        // returns 3.
        modalEndedByQuit = !inner.run();
    });
    EXPECT_EQ(legacy::RunMessageLoop(), 3);
    EXPECT_TRUE(modalEndedByQuit);
}

TEST(Rectangles, IntersectUnionAndHitTests)
{
    RECT a{0, 0, 10, 10};
    RECT b{5, 5, 20, 8};
    RECT out;
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    const RECT common{5, 5, 10, 8};
    EXPECT_TRUE(EqualRect(&out, &common));
    EXPECT_TRUE(UnionRect(&out, &a, &b));
    EXPECT_EQ(out.right, 20);
    const RECT far{30, 30, 40, 40};
    EXPECT_FALSE(IntersectRect(&out, &a, &far));
    // The miss must also clear the union left in out.
    EXPECT_TRUE(IsRectEmpty(&out));
    EXPECT_TRUE(PtInRect(&a, POINT{0, 9}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 5})); // the right edge lies outside
}

} // namespace
