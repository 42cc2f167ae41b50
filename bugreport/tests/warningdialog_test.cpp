// The error dialog in this process: its end values for keys, buttons and the close box, its
// layout from dialog units and its two bands.
#include "BugReport.h"
#include "DialogPixels.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs one dialog from start to end: it queues the action, enters the modal loop and returns the
// loop's result. An action that does not close the dialog would leave runModal waiting.
int answer(const std::function<void(WarningDialog &)> &act)
{
    // The resources come first, before the dialog that uses them is built.
    initBugReportResources();
    WarningDialog dialog;
    // A timer of 0 fires once the event loop runs, so the action meets a dialog that is already
    // modal. The captured references stay valid, because runModal does not return before the
    // action has closed the dialog.
    QTimer::singleShot(0, &dialog, [&] { act(dialog); });
    return dialog.runModal();
}

// Sends the key straight to the widget, press and then release, and returns when both are handled.
// It does not depend on whether the window system has given the window the focus.
void press(QWidget *target, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

} // namespace

TEST(WarningDialog, EnterRestartsEscapeAndTheCloseBoxDoNot)
{
    struct Case {
        const char *name;
        std::function<void(WarningDialog &)> act;
        int result;
    };
    // Leaving by Escape or the close box gives IDCANCEL, which is 2, while the close button gives
    // 0. A caller that wants to know about a restart has to compare with 1, not with "not 0". The
    // close box goes through the native window if there is one, and else through the widget.
    const Case cases[] = {
        {"Enter", [](WarningDialog &d) { press(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return); }, 1},
        // A push button with the focus is the one Enter presses, as in any dialog.
        {"Enter on the close button",
         [](WarningDialog &d) {
             // The focus has to move first, because the restart button is the default and would
             // otherwise be the one Enter stands for.
             d.closeButton()->setFocus();
             press(d.closeButton(), Qt::Key_Return);
         },
         0},
        {"Escape", [](WarningDialog &d) { press(&d, Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](WarningDialog &d) { d.windowHandle() ? (void)d.windowHandle()->close() : (void)d.close(); },
         IDCANCEL},
        {"restart button", [](WarningDialog &d) { d.restartButton()->click(); }, 1},
        {"close button", [](WarningDialog &d) { d.closeButton()->click(); }, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(answer(c.act), c.result) << c.name;
}

TEST(WarningDialog, LayoutFollowsTheDialogUnitsAndTheBandsSplitFiftyPixelsAboveTheBottom)
{
    initBugReportResources();
    WarningDialog dialog;
    dialog.show();
    int splitLine = 0;
    QImage picture;
    // The split line and the picture are taken while the dialog is shown and its loop runs. The
    // checks follow after the loop, on the copies.
    QTimer::singleShot(0, &dialog, [&] {
        splitLine = dialog.splitLine();
        picture = dialog.grab().toImage();
        // Ends the loop; without it runModal would not return.
        dialog.done(0);
    });
    dialog.runModal();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("错误报告"));
    // 234 by 101 are dialog units, turned into pixels by the dialog itself. The expected pixels
    // thus follow the font in use and are not fixed here.
    EXPECT_EQ(dialog.size(), dialog.dialogRect(0, 0, 234, 101).size());
    EXPECT_EQ(dialog.restartButton()->geometry(), dialog.dialogRect(93, 78, 48, 18));
    EXPECT_EQ(dialog.closeButton()->geometry(), dialog.dialogRect(162, 78, 48, 18));
    EXPECT_EQ(dialog.message()->text(), QStringLiteral("程序遇到未知错误，(╯°Д°)╯︵ ┻━┻"));
    // The whole text, wrapped, lies inside the message's rectangle, which keeps off the right edge.
    const QRect message = dialog.message()->geometry();
    // right() is the last column inside a rectangle, so the dialog's own last column is width() -
    // 1. The message has to end at least 10 dialog units before it.
    EXPECT_LE(message.right(), dialog.width() - 1 - dialog.dialogRect(0, 0, 10, 0).width());
    // The height of 1000 leaves room for as many lines as wrapping needs. The result is the height
    // the text really takes at this width.
    const QRect text = dialog.message()->fontMetrics().boundingRect(QRect(0, 0, message.width(), 1000), Qt::TextWordWrap,
                                                                     dialog.message()->text());
    EXPECT_LE(text.width(), message.width());
    EXPECT_LE(text.height(), message.height());
    EXPECT_TRUE(dialog.restartButton()->isDefault());
    ASSERT_EQ(splitLine, dialog.height() - 50);
    // The split row itself belongs to the lower band, and the row above it is the last of the
    // upper one.
    EXPECT_EQ(dialog.bandColorFor(splitLine), WarningDialog::bottomColor());
    EXPECT_EQ(dialog.bandColorFor(splitLine - 1), WarningDialog::topColor());

    ASSERT_FALSE(picture.isNull());
    // The picture is in device pixels and the layout in logical ones. At a ratio of 2, the point
    // (10, 20) is read at (20, 40).
    const qreal scale = picture.devicePixelRatio();
    auto at = [&](int x, int y) { return QColor(picture.pixel(int(x * scale), int(y * scale))); };
    expectBandsAndIcon(dialog, splitLine, at);
}

TEST(WarningDialog, AControlTakesTheBandItsTopLiesIn)
{
    struct Case {
        const char *name;
        int topFromSplit; // the control's top relative to the split line; unused without a control
        bool control;
        Qt::BrushStyle style;
        QColor color;
    };
    // The second control is 10 pixels high and starts one pixel above the line, so nine of its
    // rows lie in the lower band. It still gets the upper colour, since only the top counts.
    // Without a control there is no brush.
    const Case cases[] = {
        {"on the split line", 0, true, Qt::SolidPattern, WarningDialog::bottomColor()},
        {"one pixel above", -1, true, Qt::SolidPattern, WarningDialog::topColor()},
        {"missing control", 0, false, Qt::NoBrush, QColor()},
    };
    initBugReportResources();
    WarningDialog dialog;
    QVector<QBrush> brushes;
    QVector<QColor> backgrounds;
    // It starts solid, so the NoBrush expected at the end must come from the call and not from the
    // initial value.
    QBrush forDialog(Qt::SolidPattern);
    QTimer::singleShot(0, &dialog, [&] {
        for (const Case &c : cases) {
            QWidget *control = nullptr;
            if (c.control) {
                // The dialog is the parent, so it deletes the control together with itself.
                control = new QWidget(&dialog);
                control->setGeometry(10, dialog.splitLine() + c.topFromSplit, 20, 10);
            }
            brushes.append(dialog.bandBrushFor(control));
            // Read after the brush was asked for: the control's own background must have the
            // band's colour too, or it would stand out as a patch. The missing control adds an
            // empty colour, which keeps both lists in step with cases.
            backgrounds.append(control ? control->palette().color(QPalette::Window) : QColor());
        }
        forDialog = dialog.bandBrushFor(&dialog);
        dialog.done(0);
    });
    dialog.runModal();
    // Shows that the timer ran through the whole table, and keeps the index below within both
    // lists.
    ASSERT_EQ(brushes.size(), int(std::size(cases)));
    for (int i = 0; i < brushes.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(brushes[i].style(), cases[i].style);
        if (cases[i].control) {
            EXPECT_EQ(brushes[i].color(), cases[i].color);
            EXPECT_EQ(backgrounds[i], cases[i].color);
        }
    }
    // The dialog is no control of its own: it gets no brush, and its palette keeps the
    // application's window colour.
    EXPECT_EQ(forDialog.style(), Qt::NoBrush);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QApplication::palette(&dialog).color(QPalette::Window));
}
