/*
 * Switches the notice field between a styled editor with a visible caret and a display-only view
 * without one, and passes text changes on as a signal carrying the new counts.
 */
#include "view/noticeboard/NoticeEdit.h"

#include "utils/utility/Utility.h"

#include <QTextBlock>

NoticeEdit::NoticeEdit(QWidget *parent) : CustomEdit(parent)
{
    setObjectName(QStringLiteral("notice_edit"));
}

void NoticeEdit::setEditing(bool on)
{
    if (on) {
        setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/notice_input_box.qss")));
        setDisplayOnly(false);
        setCursorWidth(1);
        moveCursorToEnd();
    } else {
        setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/notice_input_box_hint.qss")));
        setDisplayOnly(true);
        setCursorWidth(0);
        scrollToTop();
    }
}

QString NoticeEdit::trimmedText() const
{
    return toPlainText().trimmed();
}

void NoticeEdit::textLengthChanged()
{
    CustomEdit::textLengthChanged();
    // Counts are taken after the base class has run; an empty document reports 0 characters but 1
    // line.
    emit inputChanged(toPlainText().length(), document()->blockCount());
}
