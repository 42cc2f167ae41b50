#include "duilib/UIEdit.h"

#include <QRegularExpressionValidator>

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <QLineEdit>
#include <QWidget>

namespace DuiLib {

CEditUI::CEditUI()
{
    m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
    m_rcTextPadding = RECT{4, 3, 4, 3};
}

CEditUI::~CEditUI()
{
    delete m_editor;
}

LPVOID CEditUI::GetInterface(LPCTSTR name)
{
    return name && CDuiString(name).CompareNoCase(L"Edit") == 0 ? this : CLabelUI::GetInterface(name);
}

void CEditUI::SetText(LPCTSTR text)
{
    CDuiString t(text);
    if (t.GetLength() > int(m_uMaxChar))
        t = t.Left(int(m_uMaxChar));
    if (m_editor && m_editor->text() != t.toQString())
        m_editor->setText(t.toQString());
    CLabelUI::SetText(t);
}

void CEditUI::SetEnabled(bool enabled)
{
    CLabelUI::SetEnabled(enabled);
    if (!enabled)
        closeEditor();
}

void CEditUI::SetVisible(bool visible)
{
    CLabelUI::SetVisible(visible);
    if (!IsVisible())
        closeEditor();
}

void CEditUI::SetInternVisible(bool visible)
{
    // A hidden page (a tab layout's) hides its controls this way: the editor goes with it.
    CLabelUI::SetInternVisible(visible);
    if (!visible)
        closeEditor();
}

void CEditUI::SetPos(RECT rc, bool needInvalidate)
{
    CLabelUI::SetPos(rc, needInvalidate);
    if (m_editor)
        m_editor->setGeometry(toQRect(textRect()));
}

void CEditUI::SetMaxChar(UINT max)
{
    m_uMaxChar = max;
    if (m_editor)
        m_editor->setMaxLength(int(qMin<UINT>(max, 32767)));
    if (m_sText.GetLength() > int(max))
        SetText(m_sText.Left(int(max)));
}

void CEditUI::SetReadOnly(bool readOnly)
{
    m_bReadOnly = readOnly;
    if (m_editor)
        m_editor->setReadOnly(readOnly);
}

void CEditUI::SetPasswordMode(bool password)
{
    m_bPasswordMode = password;
    if (m_editor)
        m_editor->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    Invalidate();
}

void CEditUI::SetSel(long start, long end)
{
    if (m_editor)
        m_editor->setSelection(int(start), int(end < 0 ? m_editor->text().size() : end) - int(start));
}

void CEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    const QString name = QString::fromWCharArray(pstrName ? pstrName : L"");
    const QString value = QString::fromWCharArray(pstrValue ? pstrValue : L"");
    if (name == QLatin1String("maxchar"))
        SetMaxChar(UINT(qMax(0, value.toInt())));
    else if (name == QLatin1String("readonly"))
        SetReadOnly(parseBool(value));
    else if (name == QLatin1String("password"))
        SetPasswordMode(parseBool(value));
    else if (name == QLatin1String("numberonly"))
        SetNumberOnly(parseBool(value));
    else if (name == QLatin1String("prompttext"))
        m_sPromptText = pstrValue;
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CEditUI::openEditor()
{
    if (m_editor || !m_pManager || !IsEnabled())
        return;
    QWidget *host = legacy::hostWidget(m_pManager->GetPaintWindow());
    if (!host)
        return;
    m_editor = new QLineEdit(host); // the window's widget owns it; this control closes it
    m_editor->setFrame(false);
    m_editor->setFont(m_pManager->GetFont(m_iFont));
    m_editor->setMaxLength(int(qMin<UINT>(m_uMaxChar, 32767)));
    m_editor->setReadOnly(m_bReadOnly);
    m_editor->setEchoMode(m_bPasswordMode ? QLineEdit::Password : QLineEdit::Normal);
    if (m_bNumberOnly)
        m_editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_editor));
    m_editor->setText(m_sText.toQString());
    m_editor->setGeometry(toQRect(textRect()));
    QObject::connect(m_editor, &QLineEdit::textEdited, m_editor, [this](const QString &text) {
        CLabelUI::SetText(CDuiString(text));
        if (m_pManager)
            m_pManager->SendNotify(this, L"textchanged");
    });
    QObject::connect(m_editor, &QLineEdit::returnPressed, m_editor, [this] {
        if (m_pManager)
            m_pManager->SendNotify(this, L"return");
    });
    m_editor->show();
    m_editor->setFocus();
}

void CEditUI::closeEditor()
{
    if (!m_editor)
        return;
    QLineEdit *editor = m_editor;
    m_editor = nullptr;
    CLabelUI::SetText(CDuiString(editor->text()));
    editor->hide();
    editor->deleteLater();
}

void CEditUI::DoEvent(TEventUI &event)
{
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
        CLabelUI::DoEvent(event);
        openEditor();
        return;
    case UIEVENT_KILLFOCUS:
        closeEditor();
        CLabelUI::DoEvent(event);
        return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    case UIEVENT_DBLCLICK:
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
        return;
    case UIEVENT_CHAR:
        // Typing by message while no editor runs (a test, or a window without focus).
        if (!m_bReadOnly && IsEnabled() && event.chKey >= 0x20 && m_sText.GetLength() < int(m_uMaxChar)) {
            CDuiString t = m_sText;
            t += event.chKey;
            SetText(t);
            if (m_pManager)
                m_pManager->SendNotify(this, L"textchanged");
        }
        return;
    case UIEVENT_KEYDOWN:
        // An open editor reports its Enter itself (returnPressed); the key then reaches the window
        // too, which must not report it a second time.
        if (event.chKey == TCHAR(VK_RETURN) && m_pManager) {
            if (!m_editor)
                m_pManager->SendNotify(this, L"return");
            return;
        }
        if (event.chKey == TCHAR(VK_BACK) && !m_bReadOnly && !m_sText.IsEmpty()) {
            SetText(m_sText.Left(m_sText.GetLength() - 1));
            if (m_pManager)
                m_pManager->SendNotify(this, L"textchanged");
        }
        return;
    default:
        CLabelUI::DoEvent(event);
    }
}

void CEditUI::PaintText(HDC hDC)
{
    if (m_editor || !m_pManager)
        return; // the editor paints itself
    RECT rc = textRect();
    if (m_sText.IsEmpty()) {
        if (!m_sPromptText.IsEmpty())
            CRenderEngine::DrawText(hDC, m_pManager, rc, m_sPromptText, m_pManager->GetDefaultDisabledColor(), m_iFont,
                                    m_uTextStyle);
        return;
    }
    const CDuiString shown = m_bPasswordMode ? CDuiString(L'*', m_sText.GetLength()) : CDuiString(m_sText);
    const DWORD color = IsEnabled() ? (m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor())
                                    : m_pManager->GetDefaultDisabledColor();
    CRenderEngine::DrawText(hDC, m_pManager, rc, shown, color, m_iFont, m_uTextStyle);
}

} // namespace DuiLib
