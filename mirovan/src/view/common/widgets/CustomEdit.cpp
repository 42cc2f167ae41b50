#include "view/common/widgets/CustomEdit.h"

#include "utils/utility/Utility.h"

#include <QDebug>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

CustomEdit::CustomEdit(QWidget *parent)
    : QTextEdit(parent)
{
    connect(this, &QTextEdit::textChanged, this, &CustomEdit::inputTextChanged);
    setAcceptRichText(false);
    setAcceptDrops(false);
    setLineSpacing(lineSpacing_);
    // The owner's first call sets the spacing it wants.
    lineSpacingApplied_ = false;
}

void CustomEdit::setMaxTextLength(int length)
{
    maxLength_ = length;
}

void CustomEdit::setMaxBlockCount(int count)
{
    maxBlockCount_ = count;
    document()->setMaximumBlockCount(count);
}

void CustomEdit::setStyleSheetFiles(const QString &hintFile, const QString &normalFile)
{
    hintStyleFile_ = hintFile;
    normalStyleFile_ = normalFile;
}

void CustomEdit::setHintText(const QString &text)
{
    hintText_ = text;
    // A focused field would mix the hint with what is typed next; it gets the hint on focus-out.
    if (!hasFocus())
        updateHint(true);
}

void CustomEdit::setLineSpacing(int pixels)
{
    lineSpacing_ = pixels;
    if (lineSpacingApplied_)
        return;
    QTextCursor cursor = textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    format.setLineHeight(pixels, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(format);
    setTextCursor(cursor);
    lineSpacingApplied_ = true;
}

void CustomEdit::setDisplayOnly(bool displayOnly)
{
    displayOnly_ = displayOnly;
    setCursorWidth(displayOnly ? 0 : 1);
    setReadOnly(displayOnly);
}

QString CustomEdit::userText() const
{
    return hintTextInField_ ? QString() : toPlainText();
}

void CustomEdit::moveCursorToEnd()
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(toPlainText().length());
    setTextCursor(cursor);
}

void CustomEdit::scrollToTop()
{
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
}

void CustomEdit::setOwnText(const QString &text)
{
    settingOwnText_ = true;
    setPlainText(text);
    settingOwnText_ = false;
}

void CustomEdit::inputTextChanged()
{
    // Format changes (the line spacing) raise the signal too; only a new text is the user's.
    if (!settingOwnText_ && toPlainText() != hintText_)
        hintTextInField_ = false;
    const QString text = toPlainText();
    const int length = text.length();
    if (length > maxLength_) {
        // The excess goes from just before the cursor: the end of what was typed or pasted.
        const int position = textCursor().position();
        const int excess = length - maxLength_;
        const int from = qMax(0, position - excess);
        QString trimmed = text;
        trimmed.remove(from, position - from);
        // A cursor too near the start leaves some excess; that goes from the end.
        trimmed.truncate(maxLength_);
        const bool wasHint = hintTextInField_;
        // Plain text again: a trimmed paste must not turn into rich text.
        setOwnText(trimmed);
        hintTextInField_ = wasHint;
        QTextCursor cursor = textCursor();
        cursor.setPosition(qMin(from, trimmed.length()));
        setTextCursor(cursor);
    }
    textLengthChanged();
}

void CustomEdit::updateHint(bool showHint)
{
    if (hintText_.isEmpty())
        return;
    if (showHint && !hintShown_) {
        setStyleSheet(readTextFile(hintStyleFile_));
        if (toPlainText().trimmed().isEmpty()) {
            setOwnText(hintText_);
            hintTextInField_ = true;
        }
        hintShown_ = true;
    } else if (!showHint && hintShown_) {
        setStyleSheet(readTextFile(normalStyleFile_));
        // Only the hint that was put in is cleared; the user's own text stays, even when it
        // reads like the hint.
        if (hintTextInField_) {
            setOwnText(QString());
            hintTextInField_ = false;
        } else {
            moveCursorToEnd();
        }
        hintShown_ = false;
    }
}

void CustomEdit::textLengthChanged()
{
}

void CustomEdit::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    updateHint(false);
}

void CustomEdit::keyPressEvent(QKeyEvent *event)
{
    if (displayOnly_)
        return;
    QTextEdit::keyPressEvent(event);
}

void CustomEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    qInfo() << "CustomEdit::focusInEvent";
    updateHint(false);
}

void CustomEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    qInfo() << "CustomEdit::focusOutEvent";
    updateHint(true);
}
