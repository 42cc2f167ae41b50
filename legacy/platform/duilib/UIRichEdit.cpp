/*
 * Puts a QTextEdit into the kit's window as one of its controls. The editor exists only once a
 * manager with a host widget is set; until then text, font, colour, limit and flags wait in
 * members. Later edits pass through the document's signals, which note the changed range, enforce
 * the limit, mark addresses if asked to, and then send textchanged. Focus loss and Return are
 * caught by an event filter and handed to the kit, whose key event comes back to DoEvent and
 * leaves as the return notice. Formats are translated between twips and pixels.
 */
#include "duilib/UIRichEdit.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "gdi/Gdi.h"

#include <QAbstractSlider>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegion>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QWidget>

#include <functional>

namespace DuiLib {

namespace {
// 1440 twips to the inch at 96 pixels to the inch make 15, so a height of 180 is 12 pixels.
constexpr int kTwipsPerPixel = 15;
// Carries an inserted picture's code on its character format: InsertImage sets it and
// GetTextWithCodes reads it back.
constexpr int kCodeProperty = QTextFormat::UserProperty + 1;

int scrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return 0;
    case QAbstractSlider::SliderSingleStepAdd: return 1;
    case QAbstractSlider::SliderPageStepSub: return 2;
    case QAbstractSlider::SliderPageStepAdd: return 3;
    case QAbstractSlider::SliderMove: return 5;
    case QAbstractSlider::SliderToMinimum: return 6;
    case QAbstractSlider::SliderToMaximum: return 7;
    default: return 4;
    }
}

// Only what dwMask names is set, so merging the result leaves the other properties of the text as
// they were.
QTextCharFormat toQt(const CHARFORMAT2W &f)
{
    QTextCharFormat out;
    if (f.dwMask & CFM_BOLD)
        out.setFontWeight((f.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (f.dwMask & CFM_ITALIC)
        out.setFontItalic((f.dwEffects & CFE_ITALIC) != 0);
    if (f.dwMask & CFM_UNDERLINE)
        out.setFontUnderline((f.dwEffects & CFE_UNDERLINE) != 0);
    if (f.dwMask & CFM_SIZE) {
        QFont font;
        font.setPixelSize(qBound(1, int(f.yHeight / kTwipsPerPixel), 400));
        out.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    }
    // With CFE_AUTOCOLOR no foreground is set, so a merge keeps the colour the text already has.
    if ((f.dwMask & CFM_COLOR) && !(f.dwEffects & CFE_AUTOCOLOR))
        out.setForeground(QColor(GetRValue(f.crTextColor), GetGValue(f.crTextColor), GetBValue(f.crTextColor)));
    if (f.dwMask & CFM_FACE) {
        // The name may fill all 32 characters with no terminator, so the length is bounded.
        const QString face = QString::fromWCharArray(f.szFaceName, int(wcsnlen(f.szFaceName, 32)));
        out.setFontFamily(fontFamilyFor(face));
    }
    return out;
}
// The editor's focus loss and keys, seen before the editor acts on them.
class EditorWatch : public QObject
{
public:
    EditorWatch(QObject *parent, std::function<bool(QEvent *)> filter) : QObject(parent), m_filter(std::move(filter)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override { return m_filter(event); }

private:
    std::function<bool(QEvent *)> m_filter;
};
} // namespace

CRichEditUI::CRichEditUI() = default;

CRichEditUI::~CRichEditUI()
{
    delete m_editorWatch; // destroying a focused editor moves the focus: nothing must call back here
    delete m_editor;
}

LPVOID CRichEditUI::GetInterface(LPCTSTR name)
{
    return name && CDuiString(name).CompareNoCase(L"RichEdit") == 0 ? this : CControlUI::GetInterface(name);
}

// May run more than once: createEditor does nothing when the editor exists, and tries again if an
// earlier call found no host.
void CRichEditUI::SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init)
{
    CControlUI::SetManager(manager, parent, init);
    if (manager)
        createEditor();
}

void CRichEditUI::createEditor()
{
    if (m_editor || !m_pManager)
        return;
    QWidget *host = legacy::hostWidget(m_pManager->GetPaintWindow());
    if (!host)
        return;
    m_editor = new QTextEdit(host); // the window's widget owns it; this control deletes it first
    m_editor->setFrameStyle(0);
    m_editor->setReadOnly(m_readOnly);
    applyFontAndColour();
    // The text goes in before the signals are connected, so setting it sends no textchanged.
    if (!m_pendingText.IsEmpty())
        m_editor->setPlainText(m_pendingText.toQString());
    placeEditor();
    m_editor->setVisible(IsVisible());
    // Focus loss is reported and still passed on to the editor. Return and Enter are swallowed,
    // unless m_wantReturn leaves them to the editor as line breaks.
    m_editorWatch = new EditorWatch(m_editor, [this](QEvent *event) {
        if (event->type() == QEvent::FocusOut) {
            editorLostFocus(static_cast<QFocusEvent *>(event)->reason());
            return false;
        }
        if (event->type() != QEvent::KeyPress || m_wantReturn)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        returnTyped();
        return true;
    });
    m_editor->installEventFilter(m_editorWatch);
    QObject::connect(m_editor->document(), &QTextDocument::contentsChange, m_editor, [this](int at, int, int added) {
        if (m_inChange)
            return;
        // Several changes may come before one textChanged, so the range widens to cover them: 3
        // characters added at 10 and then 1 at 5 give 5 to 13. A negative m_changedFrom means no
        // change is noted.
        m_changedFrom = m_changedFrom < 0 ? at : qMin(m_changedFrom, at);
        m_changedTo = qMax(m_changedTo, at + added);
    });
    // enforceLimit and linkUrls edit the document themselves, and without m_inChange their edits
    // would re-enter this handler. The flag is cleared before the notice goes out, so text set by
    // a receiver is treated like any other edit. The limit comes first, so no address is sought in
    // text about to be cut.
    QObject::connect(m_editor, &QTextEdit::textChanged, m_editor, [this] {
        if (m_inChange)
            return;
        m_inChange = true;
        enforceLimit();
        if (m_detectUrls)
            linkUrls();
        m_inChange = false;
        if (m_pManager)
            m_pManager->SendNotify(this, L"textchanged");
    });
    QScrollBar *bar = m_editor->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::actionTriggered, m_editor, [this](int action) {
        if (m_pManager)
            m_pManager->SendNotify(this, L"scrollchanged", WPARAM(scrollCode(action)));
    });
    // Also fires for scrolling done in code, as in EndDown. A maximum of 0 means there is nothing
    // to scroll, and a slider being dragged already reports through actionTriggered.
    QObject::connect(bar, &QScrollBar::valueChanged, m_editor, [this, bar](int value) {
        // Reaching the end by any road reads as "to the end".
        if (value == bar->maximum() && bar->maximum() > 0 && !bar->isSliderDown() && m_pManager)
            m_pManager->SendNotify(this, L"scrollchanged", WPARAM(7));
    });
}

// Cuts from the end, wherever the typing was: with a limit of 5, an X typed before "abcde" leaves
// "Xabcd".
void CRichEditUI::enforceLimit()
{
    QTextDocument *doc = m_editor->document();
    // characterCount includes the closing paragraph separator, which is not part of the text; the
    // other paragraph ends count as one character each.
    const int count = doc->characterCount() - 1;
    if (count <= m_limit)
        return;
    QTextCursor c(doc);
    c.setPosition(m_limit);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void CRichEditUI::linkUrls()
{
    static const QRegularExpression url(QStringLiteral("https?://[^\\s<>\"]+"));
    QTextDocument *doc = m_editor->document();
    if (m_changedFrom < 0)
        return;
    // An address never spans paragraphs, so the paragraphs of the change are enough; a long chat
    // is not scanned again on every line.
    const QTextBlock first = doc->findBlock(m_changedFrom);
    QTextBlock last = doc->findBlock(qMax(m_changedFrom, m_changedTo));
    // The noted range may reach past the end, for instance after enforceLimit has cut the text.
    if (!last.isValid())
        last = doc->lastBlock();
    // Cleared before the return below, so that the next change starts a fresh range either way.
    m_changedFrom = m_changedTo = -1;
    if (!first.isValid())
        return;
    const int start = first.position();
    const int end = last.position() + last.length() - 1;
    QTextCursor span(doc);
    span.setPosition(start);
    span.setPosition(qMin(end, doc->characterCount() - 1), QTextCursor::KeepAnchor);
    // The selected text separates paragraphs with U+2029, one character each as in the document.
    auto it = url.globalMatch(span.selectedText().replace(QChar(0x2029), QLatin1Char('\n')));
    while (it.hasNext()) {
        const auto m = it.next();
        QTextCursor c(doc);
        // Match offsets count from start: an address at 4 to 20 in a span starting at 40 is 44 to
        // 60 in the document. The merge adds link and underline and keeps the other formatting.
        c.setPosition(start + m.capturedStart());
        c.setPosition(start + m.capturedEnd(), QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setAnchor(true);
        f.setAnchorHref(m.captured());
        f.setFontUnderline(true);
        c.mergeCharFormat(f);
    }
}

void CRichEditUI::editorLostFocus(Qt::FocusReason reason)
{
    // A pop-up of the field itself (its context menu) keeps the edit going; a focus moving to
    // another kit control was already reported by the kit.
    if (reason == Qt::PopupFocusReason || !m_pManager || m_pManager->GetFocus() != this)
        return;
    m_pManager->SetFocus(nullptr);
}

void CRichEditUI::returnTyped()
{
    if (!m_pManager)
        return;
    // The window sees the key first, as every key typed on a kit control; the kit then gives it to
    // this control, which the typing made the focused one. A control that cannot take the focus
    // (disabled, hidden) leaves none focused, so its Return presses no other control.
    const HWND hwnd = m_pManager->GetPaintWindow();
    m_pManager->SetFocus(this);
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 1);
}

// Called by createEditor and on a font or colour change; without an editor it returns, and the
// members keep the values. The merge covers the whole document, so a size or colour given to a
// single passage can be replaced. m_textColourSet tells a colour that was never set from one set
// to 0.
void CRichEditUI::applyFontAndColour()
{
    if (!m_editor || !m_pManager)
        return;
    const QFont font = m_pManager->GetFont(m_iFont);
    m_editor->setFont(font);
    m_editor->document()->setDefaultFont(font);
    QTextCharFormat f;
    f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    if (m_textColourSet)
        f.setForeground(QColor::fromRgba(m_dwTextColor));
    // The whole text and what is typed next.
    QTextCursor all(m_editor->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(f);
    m_editor->mergeCurrentCharFormat(f);
}

void CRichEditUI::placeEditor()
{
    RECT rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    // qMax keeps an inset larger than the control from giving a negative size.
    rc.right = qMax(rc.left, rc.right - m_rcInset.right);
    rc.bottom = qMax(rc.top, rc.bottom - m_rcInset.bottom);
    m_editor->setGeometry(toQRect(rc));
    // The editor is a widget over the window's painting: the shown floating controls laid over
    // it later in its parent (a button in its corner) are cut out of it, to be seen and clicked.
    const QRect whole(0, 0, rc.right - rc.left, rc.bottom - rc.top);
    QRegion shown(whole);
    if (auto *parent = m_pParent ? static_cast<CContainerUI *>(m_pParent->GetInterface(L"Container")) : nullptr) {
        // Starts behind this control's own index, since later siblings lie on top. The i > 0 test
        // ends the loop at once if the index came back as -1.
        for (int i = parent->GetItemIndex(this) + 1; i > 0 && i < parent->GetCount(); ++i) {
            CControlUI *over = parent->GetItemAt(i);
            if (!over->IsFloat() || !over->IsVisible())
                continue;
            RECT at = over->GetFloatPos();
            // From the parent's coordinates to the editor's: with the parent at 100 and the editor
            // at 110, a float at 200 lands on 190 in the mask.
            OffsetRect(&at, parent->GetPos().left - rc.left, parent->GetPos().top - rc.top);
            shown -= toQRect(at);
        }
    }
    // An earlier mask has to go when nothing covers the editor any more.
    if (shown == QRegion(whole))
        m_editor->clearMask();
    else
        m_editor->setMask(shown);
}

// An empty limit rectangle means no limit. Otherwise the control is shifted, not resized: with a
// limit of 0 to 200 and a width of 50, a left of 180 becomes 150. qMax is applied last, so a
// control wider than the limit lines up with its left edge.
void CRichEditUI::SetPos(RECT rc, bool needInvalidate)
{
    const RECT &limit = m_rcMoveLimit;
    if (limit.right > limit.left && limit.bottom > limit.top) {
        const int width = rc.right - rc.left;
        const int height = rc.bottom - rc.top;
        const int left = qMax(int(limit.left), qMin(int(rc.left), int(limit.right) - width));
        const int top = qMax(int(limit.top), qMin(int(rc.top), int(limit.bottom) - height));
        rc = RECT{left, top, left + width, top + height};
    }
    CControlUI::SetPos(rc, needInvalidate);
    if (m_editor)
        placeEditor();
}

void CRichEditUI::SetInset(RECT rc)
{
    m_rcInset = rc;
    if (m_editor)
        placeEditor();
}

void CRichEditUI::SetFont(int index)
{
    m_iFont = index;
    applyFontAndColour();
}

void CRichEditUI::SetTextColor(DWORD argb)
{
    m_dwTextColor = argb;
    m_textColourSet = true;
    applyFontAndColour();
}

void CRichEditUI::SetMoveLimitRect(RECT rc)
{
    m_rcMoveLimit = rc;
    // Moves the control at once only if it already has a width; before that the limit waits for
    // the next SetPos.
    if (rc.right > rc.left && rc.bottom > rc.top && m_rcItem.right > m_rcItem.left)
        SetPos(m_rcItem);
}

// The editor is a widget of its own and has to be shown and hidden along with the control;
// IsVisible() is asked after the base call has taken the new value.
void CRichEditUI::SetVisible(bool visible)
{
    CControlUI::SetVisible(visible);
    if (m_editor)
        m_editor->setVisible(IsVisible());
}

void CRichEditUI::SetInternVisible(bool visible)
{
    CControlUI::SetInternVisible(visible);
    if (m_editor)
        m_editor->setVisible(IsVisible());
}

// Names are matched in exact case, and the rest go to the base class. A maxchar that is no number
// reads as 0, which SetLimitText turns into 30000.
void CRichEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    const QString name = QString::fromWCharArray(pstrName ? pstrName : L"");
    const QString value = QString::fromWCharArray(pstrValue ? pstrValue : L"");
    if (name == QLatin1String("readonly"))
        SetReadOnly(parseBool(value));
    else if (name == QLatin1String("maxchar"))
        SetLimitText(value.toInt());
    else if (name == QLatin1String("autourl") || name == QLatin1String("autodetecturl"))
        SetAutoURLDetect(parseBool(value));
    else if (name == QLatin1String("wantreturn"))
        SetWantReturn(parseBool(value));
    else if (name == QLatin1String("inset"))
        SetInset(parseRect(value));
    else if (name == QLatin1String("font"))
        SetFont(value.toInt());
    else if (name == QLatin1String("textcolor"))
        SetTextColor(parseColor(value));
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

void CRichEditUI::DoEvent(TEventUI &event)
{
    if (event.Type == UIEVENT_SETFOCUS && m_editor)
        m_editor->setFocus();
    // Return ends here as a notice and does not reach the base class; a focus event, in contrast,
    // goes on to it after the editor has taken the keyboard.
    if (event.Type == UIEVENT_KEYDOWN && event.chKey == TCHAR(VK_RETURN) && !m_wantReturn && m_pManager) {
        m_pManager->SendNotify(this, L"return");
        return;
    }
    CControlUI::DoEvent(event);
}

CDuiString CRichEditUI::GetText() const
{
    return m_editor ? CDuiString(m_editor->toPlainText()) : m_pendingText;
}

// With an editor the text goes through textChanged like typed text, so it is limited and reported;
// before that it is only kept.
void CRichEditUI::SetText(LPCTSTR text)
{
    if (!m_editor) {
        m_pendingText = text;
        return;
    }
    m_editor->setPlainText(QString::fromWCharArray(text ? text : L""));
}

CDuiString CRichEditUI::GetTextWithCodes() const
{
    if (!m_editor)
        return m_pendingText;
    QString out;
    for (QTextBlock b = m_editor->document()->begin(); b.isValid(); b = b.next()) {
        if (b != m_editor->document()->begin())
            out += QLatin1Char('\n');
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            // Equal pictures side by side can share one fragment, so the code is repeated for
            // each: two pictures with the code ":)" in a fragment of length 2 give ":):)".
            if (cf.isImageFormat() && cf.hasProperty(kCodeProperty))
                out += cf.property(kCodeProperty).toString().repeated(f.length());
            else
                out += f.text();
        }
    }
    return CDuiString(out);
}

// A picture counts as one character here, however long its code.
long CRichEditUI::GetTextLength() const
{
    return m_editor ? m_editor->document()->characterCount() - 1 : m_pendingText.GetLength();
}

void CRichEditUI::SetLimitText(int limit)
{
    // Zero and negative limits mean 30000. Text that is already longer is cut at once.
    m_limit = limit > 0 ? limit : 30000;
    if (m_editor)
        enforceLimit();
}

void CRichEditUI::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_editor)
        m_editor->setReadOnly(readOnly);
}

// A negative position means the end, so 0 and -1 select everything, and -1 and -1 put the caret
// after the text. Positions past the end are pulled back, as QTextCursor would refuse them.
void CRichEditUI::SetSel(long start, long end)
{
    if (!m_editor)
        return;
    const int length = int(GetTextLength());
    QTextCursor c = m_editor->textCursor();
    const int s = start < 0 ? length : int(qMin<long>(start, length));
    const int e = end < 0 ? length : int(qMin<long>(end, length));
    c.setPosition(s);
    c.setPosition(e, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(c);
}

void CRichEditUI::GetSel(long &start, long &end) const
{
    start = end = 0;
    if (m_editor) {
        const QTextCursor c = m_editor->textCursor();
        start = c.selectionStart();
        end = c.selectionEnd();
    }
}

void CRichEditUI::ReplaceSel(LPCTSTR text, bool)
{
    if (!m_editor)
        return;
    QTextCursor c = m_editor->textCursor();
    // Room left under the limit decides how much goes in.
    const int room = m_limit - (int(GetTextLength()) - (c.selectionEnd() - c.selectionStart()));
    // The selection is about to go, so its length counts as free: limit 100, length 95 and 10
    // selected leave room for 15. Cutting here spares the text after the caret, which enforceLimit
    // would cut instead. qMax matters because left() returns the whole string for a negative
    // count.
    const QString t = QString::fromWCharArray(text ? text : L"").left(qMax(0, room));
    c.insertText(t);
    m_editor->setTextCursor(c);
}

bool CRichEditUI::InsertImage(LPCTSTR file, LPCTSTR code)
{
    if (!m_editor || !m_pManager)
        return false;
    const QImage *image = m_pManager->GetImage(QString::fromWCharArray(file ? file : L""));
    if (!image)
        return false;
    // Named by the image's address, so the same image inserted again goes under the same resource
    // name.
    const QString name = QStringLiteral("qor-image:%1").arg(quintptr(image));
    m_editor->document()->addResource(QTextDocument::ImageResource, QUrl(name), *image);
    QTextImageFormat f;
    f.setName(name);
    f.setProperty(kCodeProperty, QString::fromWCharArray(code ? code : L""));
    QTextCursor c = m_editor->textCursor();
    if (int(GetTextLength()) >= m_limit)
        return false;
    c.insertImage(f);
    m_editor->setTextCursor(c);
    return true;
}

bool CRichEditUI::SetSelectionCharFormat(const CHARFORMAT2W &format)
{
    if (!m_editor)
        return false;
    const QTextCharFormat f = toQt(format);
    QTextCursor c = m_editor->textCursor();
    if (c.hasSelection())
        c.mergeCharFormat(f);
    m_editor->mergeCurrentCharFormat(f);
    return true;
}

// Only size and family reach the document's default font; bold, colour and the rest go just to the
// current format.
bool CRichEditUI::SetDefaultCharFormat(const CHARFORMAT2W &format)
{
    if (!m_editor)
        return false;
    QTextCharFormat f = toQt(format);
    QFont font = m_editor->document()->defaultFont();
    if (f.hasProperty(QTextFormat::FontPixelSize))
        font.setPixelSize(f.intProperty(QTextFormat::FontPixelSize));
    if (f.hasProperty(QTextFormat::FontFamily))
        font.setFamily(f.fontFamily());
    m_editor->document()->setDefaultFont(font);
    m_editor->mergeCurrentCharFormat(f);
    return true;
}

// The format is the one at the caret, also for a mixed selection, and all six mask bits are set.
// Text with no colour of its own reads as black, the colour of an empty brush.
bool CRichEditUI::GetSelectionCharFormat(CHARFORMAT2W &format) const
{
    if (!m_editor)
        return false;
    const QTextCharFormat f = m_editor->textCursor().charFormat();
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_COLOR | CFM_FACE;
    format.dwEffects = (f.fontWeight() >= QFont::Bold ? CFE_BOLD : 0) | (f.fontItalic() ? CFE_ITALIC : 0)
                       | (f.fontUnderline() ? CFE_UNDERLINE : 0);
    const int px = f.hasProperty(QTextFormat::FontPixelSize) ? f.intProperty(QTextFormat::FontPixelSize)
                                                              : m_editor->document()->defaultFont().pixelSize();
    format.yHeight = px * kTwipsPerPixel;
    const QColor c = f.foreground().color();
    format.crTextColor = RGB(c.red(), c.green(), c.blue());
    const std::wstring face = f.fontFamily().left(31).toStdWString();
    // copy() writes no terminator; clearing the array and taking at most 31 characters leaves one
    // in place.
    std::fill(std::begin(format.szFaceName), std::end(format.szFaceName), WCHAR(0));
    face.copy(format.szFaceName, face.size());
    return true;
}

bool CRichEditUI::SetParaFormat(const PARAFORMAT2 &format)
{
    if (!m_editor)
        return false;
    QTextBlockFormat f;
    // Properties not named in dwMask stay as they are in the paragraphs. A start indent of 300
    // twips becomes a margin of 20 pixels.
    if (format.dwMask & PFM_STARTINDENT)
        f.setLeftMargin(format.dxStartIndent / double(kTwipsPerPixel));
    if (format.dwMask & PFM_OFFSET)
        f.setTextIndent(-format.dxOffset / double(kTwipsPerPixel));
    if ((format.dwMask & PFM_LINESPACING) && format.bLineSpacingRule == 4)
        f.setLineHeight(format.dyLineSpacing / double(kTwipsPerPixel), QTextBlockFormat::FixedHeight);
    QTextCursor c = m_editor->textCursor();
    c.mergeBlockFormat(f);
    m_editor->setTextCursor(c);
    return true;
}

void CRichEditUI::EndDown()
{
    if (!m_editor)
        return;
    QTextCursor c = m_editor->textCursor();
    c.movePosition(QTextCursor::End);
    m_editor->setTextCursor(c);
    // Moving the caret brings it into view; the bar then goes to its maximum to show the very
    // bottom. If that changes its value, the valueChanged handler sends scrollchanged with 7.
    m_editor->verticalScrollBar()->setValue(m_editor->verticalScrollBar()->maximum());
}

} // namespace DuiLib
