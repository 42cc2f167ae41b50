/*
 * Opens a text editor over a shown parent widget, sends it keys, mouse events and pasted text, and
 * checks its text, its geometry and the signals it gives off. Text is set first and editing begun
 * afterwards, because the reports are expected to cover changes made while editing only. A spy
 * connected during setup collects these reports for the whole test, so tests clear it where
 * earlier ones would disturb the count. Presses are sent to the viewport, in the coordinates that
 * textRect uses.
 */
#include "view/TextEditor.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Paste and drop reach the editor through insertFromMimeData.
class PastingEditor : public TextEditor
{
public:
    using TextEditor::TextEditor;
    // Calls the handler directly with its own mime data, so the tests neither need nor alter the
    // system clipboard.
    void paste(const QString &text)
    {
        QMimeData data;
        data.setText(text);
        insertFromMimeData(&data);
    }
};

// An editor in a parent the size of a drawing widget, placed at (20, 10).
class TextEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(400, 300);
        parent.show();
        editor = new PastingEditor(&parent);
        editor->setPosition(20, 10);
        changed = std::make_unique<QSignalSpy>(editor, &TextEditor::signal_textChanged);
        // Lets pending events from showing the parent arrive before a test begins.
        QCoreApplication::processEvents();
    }
    void open(const QString &text = QString())
    {
        // The order matters: set after beginEdit, the text would count as a change by the user.
        editor->setPlainText(text);
        editor->beginEdit();
    }
    // The appended flags of the reports so far.
    QList<bool> reports() const
    {
        QList<bool> out;
        for (const QList<QVariant> &args : *changed)
            out.append(args.at(0).toBool());
        return out;
    }

    // Members are destroyed in reverse order, so the spy goes before the parent deletes the
    // editor.
    QWidget parent;
    PastingEditor *editor = nullptr; // a child of parent
    std::unique_ptr<QSignalSpy> changed;
};

} // namespace

TEST_F(TextEditorTest, ReachesTheParentsCornerAndOpensAndClosesQuietly)
{
    // The size is what is left of the 400 by 300 parent to the right of and below the corner: 400
    // - 20 and 300 - 10.
    EXPECT_EQ(editor->geometry(), QRect(20, 10, 380, 290));
    EXPECT_FALSE(editor->isEditing());
    open(QStringLiteral("old"));
    EXPECT_TRUE(editor->isEditing());
    EXPECT_TRUE(editor->isVisible());
    // The caret stands behind the last of the three characters, ready to type on.
    EXPECT_EQ(editor->textCursor().position(), 3);
    editor->endEdit();
    EXPECT_FALSE(editor->isEditing());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    EXPECT_TRUE(changed->isEmpty()); // neither the text set before opening nor the clearing
}

TEST_F(TextEditorTest, ReportsWhetherAChangeOnlyAppended)
{
    // The text set before opening is not the base: the first change counts as appended.
    open(QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("d"));
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClicks(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Backspace);
    // The flags agree with asking whether the new text begins with the former one. From the empty
    // base to "ab" and on to "abd" it does. "abxd" does not begin with "abd", nor "abx" with
    // "abxd". The Left and End keys change no text and add no report.
    EXPECT_EQ(reports(), (QList<bool>{true, true, false, false}));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("abx"));

    editor->endEdit();
    changed->clear();
    open();
    QTest::keyClicks(editor, QStringLiteral("q"));
    // A base left over from the first session would make this flag false, since "q" does not begin
    // with "abx".
    EXPECT_EQ(reports(), (QList<bool>{true}));
}

TEST_F(TextEditorTest, KeepsTheFirst2000Characters)
{
    open();
    editor->paste(QString(1999, QLatin1Char('a')));
    changed->clear();
    editor->paste(QStringLiteral("bc"));
    // Only one place is left after 1999 characters, so the paste is cut to its first character and
    // not refused. It still gives one report, marked as appended.
    EXPECT_EQ(editor->toPlainText(), QString(1999, QLatin1Char('a')) + QLatin1Char('b'));
    EXPECT_EQ(reports(), (QList<bool>{true}));
    QTest::keyClicks(editor, QStringLiteral("z"));
    EXPECT_EQ(editor->toPlainText().size(), TextEditor::MaxLength);

    editor->endEdit();
    open();
    // A single paste beyond the limit is cut as well, with nothing in the editor before it.
    editor->paste(QString(3000, QLatin1Char('k')));
    EXPECT_EQ(editor->toPlainText(), QString(2000, QLatin1Char('k')));
}

TEST_F(TextEditorTest, TabsNeverReachTheText)
{
    open();
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    // A typed tab is dropped, while a pasted one becomes a space so that the words around it stay
    // apart.
    editor->paste(QStringLiteral("a\tb"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a b"));
}

TEST_F(TextEditorTest, TextRectFollowsTheWidestLineAndWraps)
{
    open();
    editor->setPlainText(QStringLiteral("ab\nabcd"));
    const QFontMetrics metrics(editor->font());
    const QRect twoLines = editor->textRect();
    EXPECT_EQ(twoLines.topLeft(), QPoint(0, 0));
    // The width is that of the longer second line exactly, with no margin added.
    EXPECT_EQ(twoLines.width(), metrics.horizontalAdvance(QStringLiteral("abcd")));
    EXPECT_GT(twoLines.height(), metrics.height());

    // A line wider than the room to the parent's edge wraps and takes the available width, up to
    // the part of a character that does not fit.
    editor->setPlainText(QString(400, QLatin1Char('w')));
    const QRect wrapped = editor->textRect();
    EXPECT_LE(wrapped.width(), 380);
    // With a character 11 pixels wide, 34 of them take 374 of the 380 pixels. The rest is less
    // than one character, so the width must exceed 369.
    EXPECT_GT(wrapped.width(), 380 - metrics.horizontalAdvance(QLatin1Char('w')));
    EXPECT_GT(wrapped.height(), 2 * metrics.height());
}

TEST_F(TextEditorTest, PressBesideTheTextLeavesAndReleaseIsReported)
{
    open();
    QTest::keyClicks(editor, QStringLiteral("hello"));
    QSignalSpy left(editor, &TextEditor::signal_focusLeft);
    // The signal passes the point by reference, so the lambda stores a copy of it.
    QList<QPoint> released;
    QObject::connect(editor, &TextEditor::signal_mouseRelease, editor,
                     [&](QPoint &pos) { released.append(pos); });

    // This click falls on the text: the editor stays open and the release arrives with the
    // viewport position unchanged.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(left.isEmpty());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(released, (QList<QPoint>{QPoint(2, 2)}));

    const QRect r = editor->textRect();
    QTest::mousePress(editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.right() + 20, 2));
    EXPECT_GE(left.count(), 1); // hiding may add a focus-out report of its own
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(TextEditorTest, TextColourGoesIntoTheStyleSheet)
{
    editor->setTextColor(QColor(255, 0, 0));
    EXPECT_TRUE(editor->styleSheet().endsWith(QStringLiteral("color:rgb(255, 0, 0);}")));
    EXPECT_EQ(editor->textColor(), QColor(255, 0, 0));
}

TEST_F(TextEditorTest, APressBelowTheLastLineLeavesToo)
{
    open();
    QTest::keyClicks(editor, QStringLiteral("one"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("two"));
    QSignalSpy left(editor, &TextEditor::signal_focusLeft);
    const QRect r = editor->textRect();
    // x lies within the width of the text, so only the height can make this press count as
    // outside.
    QTest::mousePress(editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, r.bottom() + 20));
    EXPECT_GE(left.count(), 1);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(TextEditorTest, AReleaseAfterADragKeepsTheSelection)
{
    open();
    QTest::keyClicks(editor, QStringLiteral("hello"));
    const QPoint end(editor->textRect().right(), 2);
    QTest::mousePress(editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 2));
    // QTest::mouseMove cannot say that a button is held, so the event is built by hand. A move has
    // no button of its own; the left one goes into the held buttons, which is what makes it a
    // drag.
    QMouseEvent drag(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &drag);
    QTest::mouseRelease(editor->viewport(), Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("hello"));
}
