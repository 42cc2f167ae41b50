#include "view/noticeboard/NoticeEdit.h"

#include <QFile>
#include <QTextBlock>

namespace {

QString styleOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

NoticeEdit::NoticeEdit(QWidget *parent) : CustomEdit(parent)
{
    setObjectName(QStringLiteral("notice_edit"));
}

void NoticeEdit::setEditing(bool on)
{
    if (on) {
        setStyleSheet(styleOf(QStringLiteral(":/qss/scripts/notice_input_box.qss")));
        setDisplayOnly(false);
        setCursorWidth(1);
        moveCursorToEnd();
    } else {
        setStyleSheet(styleOf(QStringLiteral(":/qss/scripts/notice_input_box_hint.qss")));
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
    emit inputChanged(toPlainText().length(), document()->blockCount());
}
