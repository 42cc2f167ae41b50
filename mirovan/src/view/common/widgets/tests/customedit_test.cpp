#include "view/common/widgets/CustomEdit.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records what the text-changed hook saw; pastes as the clipboard would.
class HookedEdit : public CustomEdit
{
public:
    using CustomEdit::CustomEdit;
    QList<int> lengths;

    void paste(const QString &text)
    {
        QMimeData mime;
        mime.setText(text);
        insertFromMimeData(&mime);
    }

protected:
    void textLengthChanged() override { lengths << toPlainText().length(); }
};

class CustomEditTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString hintStyle;
    QString normalStyle;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    HookedEdit *edit = new HookedEdit(window.get());
    QLineEdit *other = new QLineEdit(window.get());

    void SetUp() override
    {
        hintStyle = dir.filePath("hint.qss");
        normalStyle = dir.filePath("normal.qss");
        ASSERT_TRUE(qortest::writeFile(hintStyle, "QTextEdit{color:#bbbbbb;}"));
        ASSERT_TRUE(qortest::writeFile(normalStyle, "QTextEdit{color:#333333;}"));
        edit->setStyleSheetFiles(hintStyle, normalStyle);
        edit->setGeometry(0, 0, 300, 120);
        other->setGeometry(0, 130, 300, 20);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        focusEdit(false);
    }

    // Puts the keyboard focus into the field, or into the other one.
    void focusEdit(bool in)
    {
        if (in)
            edit->setFocus(Qt::OtherFocusReason);
        else
            other->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(edit->hasFocus(), in);
    }
};

TEST_F(CustomEditTest, PasteBeyondTheLimitKeepsTheStartOfThePasteAndTheTextAfterTheCursor)
{
    edit->setMaxTextLength(2000);
    const QString before = QString(1000, 'a');
    const QString after = QString(990, 'z');
    edit->setPlainText(before + after);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(before.length());
    edit->setTextCursor(cursor);
    edit->lengths.clear();

    const QString pasted = QStringLiteral("0123456789") + QString(40, 'x');
    edit->paste(pasted);

    EXPECT_EQ(edit->toPlainText(), before + "0123456789" + after);
    EXPECT_EQ(edit->textCursor().position(), before.length() + 10);
    // The hook runs for the paste and again for the trimmed text.
    ASSERT_EQ(edit->lengths.size(), 2);
    EXPECT_EQ(edit->lengths.last(), 2000);
}

TEST_F(CustomEditTest, TrimmedPasteOfMarkupStaysPlainText)
{
    edit->setMaxTextLength(20);
    edit->paste(QStringLiteral("<b>bold</b> and <i>more</i> text"));
    EXPECT_LE(edit->toPlainText().length(), 20);
    EXPECT_TRUE(edit->toPlainText().startsWith("<b>bold</b>"));
    EXPECT_FALSE(edit->toHtml().contains("font-weight:600"));
}

TEST_F(CustomEditTest, ExcessBeforeTheStartIsTakenFromTheEnd)
{
    edit->setMaxTextLength(5);
    edit->setPlainText("abcdefgh"); // the cursor stands at the start after setPlainText
    EXPECT_EQ(edit->toPlainText().length(), 5);
}

TEST_F(CustomEditTest, HintFillsAnEmptyFieldWithoutFocusInTheHintStyle)
{
    edit->setHintText("Please input detailed reasons");
    EXPECT_TRUE(edit->isHintShown());
    EXPECT_EQ(edit->toPlainText(), "Please input detailed reasons");
    EXPECT_EQ(edit->styleSheet(), "QTextEdit{color:#bbbbbb;}");
    EXPECT_TRUE(edit->userText().isEmpty());
    // The hint passes through the text-changed hook like any text.
    EXPECT_TRUE(edit->lengths.contains(29));

    focusEdit(true);
    EXPECT_FALSE(edit->isHintShown());
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    EXPECT_EQ(edit->styleSheet(), "QTextEdit{color:#333333;}");
}

TEST_F(CustomEditTest, LineSpacingSetAfterTheHintLeavesItAHint)
{
    edit->setHintText("hint");
    edit->setLineSpacing(5);
    EXPECT_TRUE(edit->userText().isEmpty());
    focusEdit(true);
    EXPECT_TRUE(edit->toPlainText().isEmpty());
}

TEST_F(CustomEditTest, HintOverTextSwitchesStyleButKeepsTheText)
{
    edit->setPlainText("mine");
    edit->setHintText("hint");
    EXPECT_TRUE(edit->isHintShown());
    EXPECT_EQ(edit->toPlainText(), "mine");
    EXPECT_EQ(edit->userText(), "mine");
}

TEST_F(CustomEditTest, BlanksAreReplacedByTheHintOnFocusOut)
{
    edit->setHintText("hint");
    focusEdit(true);
    edit->insertPlainText("   ");
    focusEdit(false);
    EXPECT_EQ(edit->toPlainText(), "hint");
    EXPECT_TRUE(edit->userText().isEmpty());
}

TEST_F(CustomEditTest, TypedTextEqualToTheHintIsKept)
{
    edit->setHintText("hint");
    focusEdit(true);
    QTest::keyClicks(edit, "hint");
    EXPECT_EQ(edit->userText(), "hint");
    focusEdit(false);
    focusEdit(true);
    EXPECT_EQ(edit->toPlainText(), "hint");
    EXPECT_EQ(edit->userText(), "hint");
    EXPECT_EQ(edit->textCursor().position(), 4);
}

TEST_F(CustomEditTest, MousePressLeavesTheHintState)
{
    edit->setHintText("hint");
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(edit->isHintShown());
    EXPECT_TRUE(edit->toPlainText().isEmpty());
}

TEST_F(CustomEditTest, HintSetWhileFocusedWaitsForFocusOut)
{
    focusEdit(true);
    edit->setHintText("hint");
    EXPECT_FALSE(edit->isHintShown());
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    focusEdit(false);
    EXPECT_EQ(edit->toPlainText(), "hint");
}

TEST_F(CustomEditTest, WithoutHintTextNothingSwitches)
{
    focusEdit(false);
    EXPECT_FALSE(edit->isHintShown());
    EXPECT_TRUE(edit->styleSheet().isEmpty());
}

TEST_F(CustomEditTest, BlockLimitReachesTheDocumentOnlyWhenSet)
{
    EXPECT_EQ(edit->maxBlockCount(), 2000);
    EXPECT_EQ(edit->document()->maximumBlockCount(), 0);
    edit->setMaxBlockCount(3);
    edit->setPlainText("1\n2\n3\n4\n5");
    EXPECT_EQ(edit->document()->blockCount(), 3);
    EXPECT_EQ(edit->toPlainText(), "3\n4\n5");
}

TEST_F(CustomEditTest, DisplayOnlyTakesNoKeysAndShowsNoCursor)
{
    edit->setPlainText("shown");
    edit->setDisplayOnly(true);
    QTest::keyClicks(edit, "typed");
    EXPECT_EQ(edit->toPlainText(), "shown");
    EXPECT_EQ(edit->cursorWidth(), 0);
    EXPECT_TRUE(edit->isReadOnly());
    edit->setDisplayOnly(false);
    EXPECT_EQ(edit->cursorWidth(), 1);
    EXPECT_FALSE(edit->isReadOnly());
}

TEST_F(CustomEditTest, OnlyTheFirstLineSpacingCallReachesTheText)
{
    edit->setLineSpacing(8);
    edit->setLineSpacing(20);
    EXPECT_EQ(edit->lineSpacing(), 20);
    const QTextBlockFormat format = edit->document()->firstBlock().blockFormat();
    EXPECT_EQ(format.lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
    EXPECT_EQ(format.lineHeight(), 8);
}

TEST_F(CustomEditTest, RefusesRichTextAndDrops)
{
    EXPECT_FALSE(edit->acceptRichText());
    EXPECT_FALSE(edit->acceptDrops());
}

} // namespace
