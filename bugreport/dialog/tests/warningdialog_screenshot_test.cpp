// The error dialog on a real X display, read back from the root window: centred, its two bands,
// its icon and its text drawn with the Chinese font.
#include "../../tests/DialogPixels.h"

#include "BugReport.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

TEST(WarningDialogScreen, ShowsCentredWithBothBandsIconAndText)
{
    initBugReportResources();
    WarningDialog dialog;
    QImage screen;
    QRect frame;
    int splitLine = 0;
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(qortest::waitUntil([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); },
                                       10000));
        // A few paint rounds so the picture on the display is complete.
        qortest::waitUntil([] { return false; }, 300);
        frame = QRect(dialog.mapToGlobal(QPoint(0, 0)), dialog.size());
        splitLine = dialog.splitLine();
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        dialog.done(0);
    });
    dialog.runModal();
    ASSERT_FALSE(screen.isNull());
    qortest::saveArtefact(screen.copy(frame), QStringLiteral("bugreport_warning_dialog"));

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 1);
    auto at = [&](int x, int y) { return QColor(screen.pixel(frame.x() + x, frame.y() + y)); };
    expectBandsAndIcon(dialog, splitLine, at);
    // The icon's white mark.
    const QRect icon = dialog.dialogRect(18, 18, 56, 50);
    EXPECT_EQ(at(icon.x() + 32, icon.y() + 25), QColor(255, 255, 255));

    // The message is drawn: dark pixels inside its rectangle, on the top band.
    const QRect message = dialog.message()->geometry();
    int dark = 0;
    for (int y = message.top(); y < message.bottom(); ++y)
        for (int x = message.left(); x < message.right(); ++x)
            dark += at(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(dark, 50);
    // Both buttons lie on the bottom band.
    EXPECT_GE(dialog.restartButton()->geometry().top(), splitLine);
    EXPECT_GE(dialog.closeButton()->geometry().top(), splitLine);
}
