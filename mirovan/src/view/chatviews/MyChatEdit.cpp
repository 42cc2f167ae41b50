/*
 * Edits a chat message of text and pictures and splits it into separate sends. Return or the send
 * slot leads to sendChatMsg, which checks class, login and, in class mode 3, the sending rate
 * before sendMsgOneByOne walks the document. Pasted files, pasted image data and screenshots all
 * end in slot_insertImage, which stores each picture's natural size and local path in its text
 * format, where the sending step reads them back. The login slots keep m_loggedIn and the enabled
 * state in step with the connection.
 */
#include "view/chatviews/MyChatEdit.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "view/common/CommonHintBar.h"
#include "view/snapshootview/SnapshotPicture.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>

namespace {

// With no current class the answer is false, so the ordinary chat path applies.
bool inExperienceLesson()
{
    ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    return entry && entry->isExperienceLesson();
}

QString text(const QString &key)
{
    return UISettings::instance()->getString(key);
}

// Characters of the plain text, one trailing line feed not counted.
int plainLength(const QString &plain)
{
    return plain.endsWith(QLatin1Char('\n')) ? plain.size() - 1 : plain.size();
}

} // namespace

MyChatEdit::MyChatEdit(QWidget *parent) : QTextEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptRichText(false);
    setAcceptDrops(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignVCenter);
    // The timer exists only if the class mode is 3 at construction; otherwise the pointer stays
    // null, which sendChatMsg checks for. It repeats, so the send count is cleared at the end of
    // every window.
    if (ClientContext::instance()->getClassMode() == 3) {
        m_rateTimer = new QTimer(this);
        m_rateTimer->setInterval(kRateWindowMs);
        connect(m_rateTimer, &QTimer::timeout, this, &MyChatEdit::resetTimer);
    }
    QTextBlockFormat block;
    block.setLineHeight(10, QTextBlockFormat::FixedHeight);
    QTextCursor cursor = textCursor();
    cursor.setBlockFormat(block);
    setTextCursor(cursor);
    // This comes before the connections below, so that clearing the text does not call the two
    // change slots during construction.
    reset();
    connect(this, &QTextEdit::textChanged, this, &MyChatEdit::slotTextChanged);
    connect(document(), &QTextDocument::contentsChanged, this, &MyChatEdit::textAreaChanged);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_insertImageToImFromScreenShot, this,
            &MyChatEdit::slot_insertImage);
}

void MyChatEdit::setPlaceholder(const QString &key)
{
    // The text is kept in a member because inputMethodEvent blanks the visible placeholder and
    // needs it to restore it.
    m_placeholder = text(key);
    setPlaceholderText(m_placeholder);
}

void MyChatEdit::reset()
{
    qDebug().noquote() << "MyChatEdit::reset";
    setEnabled(false);
    m_loggedIn = false;
    m_tooFast = false;
    m_sendsInWindow = 0;
    setPlaceholder(QStringLiteral("waitjoinclassroom"));
    clear();
}

void MyChatEdit::onChatLogInSuccess()
{
    qDebug().noquote() << "MyChatEdit::onChatLogInSuccess";
    setEnabled(true);
    m_loggedIn = true;
    m_tooFast = false;
    setPlaceholder(QStringLiteral("chatinputhint"));
}

// Unlike reset, this leaves the typed text in place, so the user finds it again after
// reconnecting.
void MyChatEdit::onChatDisconnect()
{
    qDebug().noquote() << "MyChatEdit::onChatDisconnect";
    setEnabled(false);
    m_loggedIn = false;
    setPlaceholder(QStringLiteral("waitjoinclassroom"));
}

void MyChatEdit::setUnspeakState(bool prohibit)
{
    setEnabled(!prohibit);
    setPlaceholder(prohibit ? QStringLiteral("chatMuteOneing") : QStringLiteral("chatinputhint"));
}

QString MyChatEdit::hintText() const
{
    return m_hintBar ? m_hintBar->text() : QString();
}

// The bar is created at the first hint and reused afterwards; as a child of the editor it is
// deleted with it.
void MyChatEdit::showHint(const QString &key)
{
    if (!m_hintBar)
        m_hintBar = new CommonHintBar(this);
    m_hintBar->setText(text(key));
    if (!m_hintBar->isVisible())
        m_hintBar->show();
}

// The base class handles the key first, so Return has already put a line break into the document
// when sending starts. Modifiers are not looked at, so Shift with Return sends as well.
void MyChatEdit::keyPressEvent(QKeyEvent *event)
{
    QTextEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        qDebug().noquote() << "emit confirmSend";
        sendChatMsg();
    }
}

void MyChatEdit::slot_sendChatMsg()
{
    sendChatMsg();
}

// Used when a send is refused: the text stays, and the cursor steps back over the line break that
// Return has just added.
void MyChatEdit::moveCursorBack()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::PreviousCharacter);
    setTextCursor(cursor);
}

// The plain text serves to detect an empty message and to feed the experience lesson while not
// logged in; ordinary sends read the document itself. A message holding only a picture is not
// empty, since Qt represents the picture by a character that trimming keeps.
void MyChatEdit::sendChatMsg()
{
    ClientContext *context = ClientContext::instance();
    if (!context->getCurrentClass())
        return;
    QString plain = toPlainText();
    if (!plain.isEmpty() && plain.size() < kMaxLength)
        plain.remove(QLatin1Char('\n'));
    plain = plain.trimmed();
    if (plain.isEmpty()) {
        clear();
        return;
    }
    if (!m_loggedIn) {
        moveCursorBack();
        if (inExperienceLesson())
            emit confirmSendInExperienceLesson(plain);
        else
            emit confirmSend(QString(), false);
        return;
    }
    if (context->getClassMode() != 3) {
        sendMsgOneByOne();
        clear();
        return;
    }
    if (m_tooFast) {
        showHint(QStringLiteral("msgsendtoofast"));
        moveCursorBack();
        return;
    }
    sendMsgOneByOne();
    clear();
    // The window begins with the first send counted in it, not with the timer's last tick. The
    // send that brings the count to kRateSends still goes out; the next is refused with a hint
    // until resetTimer clears the flag.
    if (m_sendsInWindow == 0 && m_rateTimer)
        m_rateTimer->start(kRateWindowMs);
    if (++m_sendsInWindow >= kRateSends)
        m_tooFast = true;
}

void MyChatEdit::resetTimer()
{
    m_sendsInWindow = 0;
    m_tooFast = false;
}

// Each fragment is sent on its own and in document order: "hi", a picture and "bye" on one line
// make three sends. Empty lines have no fragments, so the break left by Return sends nothing.
void MyChatEdit::sendMsgOneByOne()
{
    const bool experience = inExperienceLesson();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                qWarning().noquote() << "invalid format";
                continue;
            }
            const QTextCharFormat format = fragment.charFormat();
            // An image format is also a character format in Qt, so this test must come first;
            // otherwise pictures would go out as text.
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                if (image.isValid()) {
                    sendpicByChat(image.name(), image.intProperty(kNaturalWidth), image.intProperty(kNaturalHeight),
                                  image.stringProperty(kLocalPath), this);
                }
            } else if (format.isCharFormat()) {
                // The chat view escapes an experience lesson's text itself; escaping it here too
                // would show the escapes.
                if (experience)
                    emit confirmSendInExperienceLesson(fragment.text());
                else
                    emit confirmSend(escapeScriptText(fragment.text()), true);
            } else {
                qDebug().noquote() << "unknow textblack type";
            }
        }
    }
    document()->clear();
}

// Limits the text to kMaxLength by cutting from the end, wherever the user typed. With five
// characters too many, the last five are removed and the cursor goes to the end. A picture counts
// as one character.
void MyChatEdit::slotTextChanged()
{
    const int length = plainLength(toPlainText());
    if (length <= kMaxLength)
        return;
    // The surplus goes in one edit, without the change signals of every removed character.
    {
        // Both the editor and its document are silenced, or the removal would call this slot again
        // from within itself.
        const QSignalBlocker blocker(this);
        const QSignalBlocker documentBlocker(document());
        QTextCursor cursor(document());
        cursor.setPosition(kMaxLength);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.movePosition(QTextCursor::End);
        setTextCursor(cursor);
    }
    textAreaChanged();
    showHint(QStringLiteral("msgmaxlengthhint"));
}

// Fits the editor to a document of one line and ignores differences of up to 5 pixels. If the
// height is 60 and the document plus margin needs 70, it emits 10 and then fixes the height at 70;
// 64 would change nothing.
void MyChatEdit::textAreaChanged()
{
    if (sender() && sender() != document())
        return;
    const int h = int(document()->size().height());
    const int lines = document()->lineCount();
    const int current = height();
    if (qAbs(h + m_heightMargin - current) <= 5 || h >= m_maxDocumentHeight || lines != 1)
        return;
    emit areaheighChanged(h + m_heightMargin - current);
    setFixedHeight(qMax(h + m_heightMargin, 60));
}

void MyChatEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Text still being composed is not yet in the document, so Qt would go on painting the
    // placeholder beneath it. It returns once the composition is empty.
    setPlaceholderText(event->preeditString().isEmpty() ? m_placeholder : QString());
    QTextEdit::inputMethodEvent(event);
}

// With rich text off, the base class accepts only text, so pictures and file lists must be let in
// here for canPaste to report them.
bool MyChatEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasImage() || source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
}

void MyChatEdit::insertFromMimeData(const QMimeData *source)
{
    // Addresses are tested first because copied files often carry their paths as text too. This
    // branch always returns, so such a clipboard never falls through to the image or text
    // handling.
    if (source->hasUrls()) {
        if (inExperienceLesson())
            return;
        for (const QUrl &url : source->urls()) {
            if (!url.isLocalFile())
                continue;
            const QFileInfo file(url.toLocalFile());
            const QString suffix = file.suffix().toLower();
            if (suffix != QLatin1String("jpg") && suffix != QLatin1String("png"))
                continue;
            const QImage picture(file.absoluteFilePath());
            // The time, to the millisecond, goes between base name and suffix: cat.jpg becomes
            // cat, 17 digits and .jpg. The name is also the picture's key in the document, so
            // pasting a file again later gets a key of its own.
            const QString name = file.completeBaseName() +
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                                 QLatin1Char('.') + file.suffix();
            slot_insertImage(name, picture.width(), picture.height(), file.absoluteFilePath());
        }
        return;
    }
    if (source->hasImage()) {
        if (inExperienceLesson())
            return;
        const QImage picture = qvariant_cast<QImage>(source->imageData());
        QString name;
        // Image data has no file behind it, so it is saved first: slot_insertImage loads the
        // picture from a path, and the later send passes that path on. The call also fills in
        // name.
        const QString path = makeTempPicturePath(name);
        if (picture.save(path)) {
            qInfo().noquote() << "paste image data with local file " + path;
            slot_insertImage(name, picture.width(), picture.height(), path);
        } else {
            qWarning().noquote() << "paste image data with local file failed " + path;
        }
        return;
    }
    if (source->hasText()) {
        textCursor().insertText(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

// The fragment's length is added, not 1, because neighbouring pictures of identical format merge
// into one fragment.
int MyChatEdit::pictureCount() const
{
    // Counted in the document itself: its HTML form need not be well-formed XML.
    int count = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            count += it.fragment().charFormat().isImageFormat() ? it.fragment().length() : 0;
    }
    return count;
}

// Refuses the picture with a hint if the document already holds kMaxPictures or the file exceeds
// kMaxPictureBytes; otherwise inserts it at the cursor.
void MyChatEdit::slot_insertImage(const QString &filename, int width, int height, const QString &localpath)
{
    if (pictureCount() >= kMaxPictures) {
        showHint(QStringLiteral("imageOverCount"));
        return;
    }
    if (QFileInfo(localpath).size() > kMaxPictureBytes) {
        showHint(QStringLiteral("imageOverSize"));
        return;
    }
    // Only the displayed size is limited. With a viewport 450 wide and a maximum document height
    // of 100, both limits are 200, so a picture of 800 by 400 is shown as 200 by 100, while the
    // format keeps 800 and 400 for sending. Smaller pictures are not enlarged.
    const int widthLimit = (viewport()->width() - 50) / 2;
    const int heightLimit = 2 * m_maxDocumentHeight;
    QSize shown(width, height);
    if (width > widthLimit || height > heightLimit)
        shown.scale(widthLimit, heightLimit, Qt::KeepAspectRatio);
    // The resource is registered under the same name that the format carries, and before the
    // insertion, so the layout finds the image as soon as it needs it.
    document()->addResource(QTextDocument::ImageResource, QUrl(filename), QImage(localpath));
    QTextImageFormat image;
    image.setName(filename);
    image.setWidth(shown.width());
    image.setHeight(shown.height());
    image.setProperty(kNaturalWidth, width);
    image.setProperty(kNaturalHeight, height);
    image.setProperty(kLocalPath, localpath);
    textCursor().insertImage(image);
    activateWindow();
    setFocus();
}
