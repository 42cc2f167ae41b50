/*
 * Lets a text be typed in a see-through box and reports its edits, filtered and shortened, to
 * whoever listens. beginEdit opens the span in which onTextChanged reports and endEdit closes it,
 * so a text set before beginEdit or cleared by endEdit stays silent. m_lastText holds the text
 * last reported and decides whether a change counts as appended. textRect measures the text from
 * the font, and the press handler uses it to tell a press on the text from one beside it.
 */
#include "view/TextEditor.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>

namespace {

// Left without its closing brace: the constructor closes it as it stands, while setTextColor adds
// the colour first.
const QString BaseStyle = QStringLiteral(
    "QPlainTextEdit {background:transparent; border:none; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;");

} // namespace

TextEditor::TextEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(BaseStyle + QStringLiteral("}"));
    setContextMenuPolicy(Qt::NoContextMenu);
    setWordWrapMode(QTextOption::WrapAnywhere);
    // textRect measures from (0, 0); the document's default margin would shift the shown text away
    // from that rectangle.
    document()->setDocumentMargin(0);
    connect(this, &QPlainTextEdit::textChanged, this, &TextEditor::onTextChanged);
    connect(document(), &QTextDocument::contentsChanged, this, &TextEditor::onTextAreaChanged);
}

void TextEditor::beginEdit()
{
    setMouseTracking(true);
    m_editing = true;
    show();
    setFocus();
    moveCursor(QTextCursor::End);
}

void TextEditor::endEdit()
{
    // The flag goes first: clear() reports a change, and hiding a focused editor reports leaving,
    // and by then neither may count as editing.
    m_editing = false;
    m_lastText.clear();
    clear();
    hide();
}

void TextEditor::setPosition(int x, int y)
{
    const QWidget *parent = parentWidget();
    const int w = parent ? parent->width() - x : width();
    const int h = parent ? parent->height() - y : height();
    setGeometry(x, y, w, h);
}

// The colour goes into the style sheet, which wins over a palette. The sheet takes red, green and
// blue alone; textColor() still returns the colour with its alpha.
void TextEditor::setTextColor(const QColor &colour)
{
    setStyleSheet(BaseStyle + QStringLiteral("color:rgb(%1, %2, %3);}")
                                  .arg(colour.red())
                                  .arg(colour.green())
                                  .arg(colour.blue()));
    m_textColor = colour;
}

// Measured from the editor's present place rather than taken from size(): scrolling moves the
// editor without resizing it, so the two can differ.
QSize TextEditor::availableSize() const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return size();
    return QSize(parent->width() - x(), parent->height() - y());
}

QRect TextEditor::textRect() const
{
    const QSize available = availableSize();
    const QFontMetrics metrics(font());
    const QString text = toPlainText();
    int line = 0;
    int widest = 0;
    for (const QChar c : text) {
        // A line break's own advance is added before the sum restarts. With advances of 8, "ab"
        // and a break followed by "c" give at least 16 for the first line and 8 for the second.
        line += metrics.horizontalAdvance(c);
        widest = qMax(widest, line);
        if (c == QLatin1Char('\n'))
            line = 0;
    }
    QRect r = metrics.boundingRect(QRect(0, 0, available.width(), available.height()),
                                   Qt::AlignTop | Qt::AlignLeft | Qt::TextWrapAnywhere, text);
    // The summed width holds only while no line has to wrap. A wider text, or an empty one, keeps
    // the width the metrics found.
    if (widest > 0 && widest <= available.width())
        r.setWidth(widest);
    return r;
}

void TextEditor::onTextChanged()
{
    if (!m_editing)
        return;
    const QString text = toPlainText();
    // Qt also sends textChanged when only the formatting changes.
    if (text == m_lastText)
        return;
    if (text.size() > MaxLength) {
        // The shortened text comes back through this slot as a change of its own.
        setPlainText(text.left(MaxLength));
        // setPlainText puts the cursor at the start; typing has to go on at the end.
        moveCursor(QTextCursor::End);
        return;
    }
    // From "ab" to "abc" is appended, from "ab" to "xab" is not.
    const bool appended = m_lastText.isEmpty() || text.startsWith(m_lastText);
    m_lastText = text;
    emit signal_textChanged(appended);
}

void TextEditor::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit signal_focusLeft();
}

void TextEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Tab) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextEditor::mousePressEvent(QMouseEvent *event)
{
    const QRect r = textRect();
    if (event->pos().x() <= r.right() && event->pos().y() <= r.bottom()) {
        QPlainTextEdit::mousePressEvent(event);
        return;
    }
    // A press beside the text leaves the editor; the widget beneath takes the press.
    hide();
    emit signal_focusLeft();
    event->ignore();
}

void TextEditor::mouseReleaseEvent(QMouseEvent *event)
{
    // A copy, because the signal hands out a writable reference: what a receiver stores there
    // leaves the event as it was.
    QPoint pos = event->pos();
    emit signal_mouseRelease(pos);
    // The press handling passes the event on by its type: a click leaves the cursor at the release
    // position and a drag keeps its selection.
    QPlainTextEdit::mousePressEvent(event);
}

void TextEditor::insertFromMimeData(const QMimeData *source)
{
    if (!source)
        return;
    if (source->hasText() && source->text().contains(QLatin1Char('\t'))) {
        QString text = source->text();
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        QMimeData replaced;
        // Only the text is carried over, with a space for each tab, to match keyPressEvent, which
        // lets no tab in either.
        replaced.setData(QStringLiteral("text/plain"), text.toUtf8());
        QPlainTextEdit::insertFromMimeData(&replaced);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
