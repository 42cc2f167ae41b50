/*
 * Base behaviour of a control, plus the parsers that turn skin text into rectangles, sizes,
 * colours and flags. ApplyAttributeList splits a list into pairs and hands them to SetAttribute,
 * which parses each value and calls the matching setter. Setters that affect size or placement ask
 * the parent for a new layout, while those that affect only looks invalidate the control's own
 * rectangle. The layout answers through SetPos, which stores the final rectangle that painting and
 * hit testing then use. Until SetManager supplies a manager, setters just store their values, with
 * no repaint or notification.
 */
#include "duilib/UIControl.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QStringList>
#include <QVector>

namespace DuiLib {

QRect toQRect(const RECT &r)
{
    // A RECT excludes its right and bottom edges, but QRect's two-point constructor includes both
    // corners, hence the -1. RECT{0,0,10,5} gives corners (0,0) and (9,4), so width 10 and height
    // 5.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

RECT fromQRect(const QRect &r)
{
    // Built from left plus width because QRect::right() is the last pixel inside, one less than a
    // RECT's right edge.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

namespace {
// Reads `count` comma-separated integers; a part that is missing or no number reads as 0, and the
// skin's text is logged once as unreadable.
QVector<int> parseNumbers(const QString &text, int count, int low, const char *what)
{
    const QStringList parts = text.split(QLatin1Char(','));
    QVector<int> values(count, 0);
    // Surplus parts also count as unreadable: they are logged and ignored, while the first `count`
    // values are still used.
    bool readable = parts.size() == count;
    for (int i = 0; i < count && i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        readable = readable && ok;
        // Clamping to between low and 100000 keeps later additions and subtractions of coordinates
        // far from int overflow. A clamped value is not logged.
        values[i] = ok ? qBound(low, v, 100000) : 0;
    }
    if (!readable)
        qWarning().noquote() << "DuiLib: unreadable" << what << loggedMessage(text) << "(missing or bad parts read as 0)";
    return values;
}
} // namespace

RECT parseRect(const QString &text)
{
    const QVector<int> v = parseNumbers(text, 4, -100000, "rectangle");
    return RECT{v[0], v[1], v[2], v[3]};
}

SIZE parseSize(const QString &text)
{
    // With a lower bound of 0, a negative part becomes 0, so "-5,20" reads as 0 by 20.
    const QVector<int> v = parseNumbers(text, 2, 0, "size");
    return SIZE{v[0], v[1]};
}

DWORD parseColor(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#')))
        t.remove(0, 1);
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t.remove(0, 2);
    bool ok = false;
    const uint value = t.toUInt(&ok, 16);
    if (!ok || t.isEmpty() || t.size() > 8) {
        qWarning().noquote() << "DuiLib: unreadable colour" << loggedMessage(text) << "(read as no colour)";
        return 0;
    }
    // Up to six digits carry no alpha and are made opaque: "#FF8000" becomes 0xFFFF8000. Seven or
    // eight digits are kept as written, so "#80FF8000" stays 0x80FF8000. Short forms are not
    // expanded: "#FFF" becomes 0xFF000FFF.
    return t.size() <= 6 ? (0xFF000000u | value) : value;
}

bool parseBool(const QString &text)
{
    // The match is exact and case-sensitive: "True", "1" and an empty value all read as false.
    return text == QLatin1String("true");
}

CControlUI::CControlUI() = default;

CControlUI::~CControlUI()
{
    // By now the derived parts of the object are already destroyed, so the manager can use this
    // pointer only as a CControlUI.
    if (m_pManager)
        m_pManager->ReapObjects(this);
}

void CControlUI::SetName(LPCTSTR name)
{
    // The old name is copied before it is overwritten, because the manager is told of both: the
    // old one as an argument, the new one through the control.
    const CDuiString old = m_sName;
    m_sName = name;
    if (m_pManager)
        m_pManager->NameChanged(this, old);
}

LPVOID CControlUI::GetInterface(LPCTSTR name)
{
    return name && CDuiString(name).CompareNoCase(L"Control") == 0 ? this : nullptr;
}

void CControlUI::SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init)
{
    m_pManager = manager;
    m_pParent = parent;
    // Init() needs a parent, so a control attached without one is not initialised here even when
    // init is true.
    if (init && m_pParent)
        Init();
}

void CControlUI::Init()
{
    DoInit();
}

void CControlUI::SetText(LPCTSTR text)
{
    // A null text compares as empty, so setting null on an empty control causes no repaint.
    if (m_sText == (text ? text : L""))
        return;
    m_sText = text;
    Invalidate();
}

void CControlUI::SetBkColor(DWORD color)
{
    m_dwBackColor = color;
    Invalidate();
}

void CControlUI::SetBkImage(LPCTSTR image)
{
    m_sBkImage = image;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD color)
{
    m_dwBorderColor = color;
    Invalidate();
}

void CControlUI::SetBorderSize(int size)
{
    m_nBorderSize = qMax(0, size);
    Invalidate();
}

void CControlUI::SetPos(RECT rc, bool needInvalidate)
{
    // An inverted rectangle collapses to zero width or height at its left or top edge, so the
    // sizes computed below are never negative.
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    // A floating control keeps the place it was given, relative to its parent, and its size: the
    // parent's next layout puts it there again.
    if (m_bFloat && m_pParent) {
        // With the parent at (100,50), a rectangle of 120,60,220,90 is stored as the offset
        // 20,10,120,40 and the fixed size 100 by 30.
        const RECT parent = m_pParent->GetPos();
        m_rcFloatPos = RECT{rc.left - parent.left, rc.top - parent.top, rc.right - parent.left, rc.bottom - parent.top};
        m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    }
    const bool moved = !EqualRect(&rc, &m_rcItem);
    // Invalidate() works on m_rcItem, so it runs once before the assignment to repaint the area
    // being left and once after it for the new area.
    if (needInvalidate && moved)
        Invalidate();
    m_rcItem = rc;
    m_bUpdateNeeded = false;
    if (needInvalidate && moved)
        Invalidate();
    // Sent after m_rcItem is updated. It is skipped when the rectangle is unchanged or m_bSetPos
    // is set.
    if (moved && m_pManager && !m_bSetPos)
        m_pManager->SendNotify(this, L"poschanged", 0, 0, true);
}

void CControlUI::SetPadding(RECT rc)
{
    m_rcPadding = rc;
    NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx)
{
    m_cxyFixed.cx = qMax(0, cx);
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy)
{
    m_cxyFixed.cy = qMax(0, cy);
    NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx)
{
    m_cxyMin.cx = qMax(0, cx);
    NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx)
{
    m_cxyMax.cx = qMax(0, cx);
    NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy)
{
    m_cxyMin.cy = qMax(0, cy);
    NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy)
{
    m_cxyMax.cy = qMax(0, cy);
    NeedParentUpdate();
}

void CControlUI::SetFloat(bool value)
{
    m_bFloat = value;
    NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE)
{
    // The offered size is ignored; 0 in a dimension means no fixed size was set there.
    return m_cxyFixed;
}

void CControlUI::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    // Layout is requested only if the result of IsVisible() changes, not merely the flag. The
    // request goes to the parent because a hidden control's own Invalidate() does nothing.
    const bool wasVisible = IsVisible();
    m_bVisible = visible;
    if (m_bFocused && !visible && m_pManager)
        m_pManager->SetFocus(nullptr);
    if (IsVisible() != wasVisible)
        NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool visible)
{
    // Sets the flag alone: unlike SetVisible, it neither requests a layout nor gives up the focus,
    // so that is left to the caller.
    m_bInternVisible = visible;
}

void CControlUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    Invalidate();
}

void CControlUI::SetFocus()
{
    if (m_pManager)
        m_pManager->SetFocus(this);
}

bool CControlUI::Activate()
{
    return IsVisible() && IsEnabled();
}

DWORD CControlUI::GetAdjustColor(DWORD color) const
{
    short H = 180;
    short S = 100;
    short L = 100;
    // The colour comes back unchanged unless this control has colorhsl turned on and GetHSL
    // returns true.
    if (!m_bColorHSL || !CPaintManagerUI::GetHSL(&H, &S, &L))
        return color;
    return CRenderEngine::AdjustColor(color, H, S, L);
}

void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // Names are compared case-sensitively and an unknown one is ignored without a log entry. Null
    // names and values are read as empty. Numbers read with toInt() become 0 when unreadable, so
    // "10px" gives 0.
    const QString name = QString::fromWCharArray(pstrName ? pstrName : L"");
    const QString value = QString::fromWCharArray(pstrValue ? pstrValue : L"");
    if (name == QLatin1String("pos")) {
        const RECT r = parseRect(value);
        m_rcFloatPos = r;
        // The rectangle also sets the fixed size: "10,20,110,50" gives 100 by 30. A right edge
        // left of the left edge gives width 0, and height works likewise.
        m_cxyFixed = SIZE{qMax(0, int(r.right - r.left)), qMax(0, int(r.bottom - r.top))};
        NeedParentUpdate();
    } else if (name == QLatin1String("colorhsl")) {
        m_bColorHSL = value == QLatin1String("true");
    } else if (name == QLatin1String("padding")) {
        SetPadding(parseRect(value));
    } else if (name == QLatin1String("bkcolor") || name == QLatin1String("bkcolor1")) {
        SetBkColor(parseColor(value));
    } else if (name == QLatin1String("bordercolor")) {
        SetBorderColor(parseColor(value));
    } else if (name == QLatin1String("bordersize")) {
        SetBorderSize(value.toInt());
    } else if (name == QLatin1String("bkimage")) {
        SetBkImage(pstrValue);
    } else if (name == QLatin1String("width")) {
        SetFixedWidth(value.toInt());
    } else if (name == QLatin1String("height")) {
        SetFixedHeight(value.toInt());
    } else if (name == QLatin1String("minwidth")) {
        SetMinWidth(value.toInt());
    } else if (name == QLatin1String("minheight")) {
        SetMinHeight(value.toInt());
    } else if (name == QLatin1String("maxwidth")) {
        SetMaxWidth(value.toInt());
    } else if (name == QLatin1String("maxheight")) {
        SetMaxHeight(value.toInt());
    } else if (name == QLatin1String("name")) {
        SetName(pstrValue);
    } else if (name == QLatin1String("text")) {
        SetText(pstrValue);
    } else if (name == QLatin1String("tooltip")) {
        SetToolTip(pstrValue);
    } else if (name == QLatin1String("userdata")) {
        SetUserData(pstrValue);
    } else if (name == QLatin1String("tag")) {
        SetTag(UINT_PTR(value.toULongLong()));
    } else if (name == QLatin1String("enabled")) {
        SetEnabled(parseBool(value));
    } else if (name == QLatin1String("mouse")) {
        SetMouseEnabled(parseBool(value));
    } else if (name == QLatin1String("keyboard")) {
        SetKeyboardEnabled(parseBool(value));
    } else if (name == QLatin1String("menu")) {
        SetContextMenuUsed(parseBool(value));
    } else if (name == QLatin1String("visible")) {
        SetVisible(parseBool(value));
    } else if (name == QLatin1String("float")) {
        SetFloat(parseBool(value));
    }
}

void CControlUI::ApplyAttributeList(LPCTSTR list)
{
    if (!list)
        return;
    // Reads pairs such as width="10" name='x' from left to right, applying each at once. Pairs
    // before a break therefore stay applied, and a later duplicate overrides an earlier one.
    const QString text = QString::fromWCharArray(list);
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        const int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            return;
        const QString name = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            return;
        const QChar quote = text.at(i);
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            return; // a broken list stops where it breaks
        // The value ends at the next quote of the same kind, so the other kind may appear inside
        // it. There is no escape for the enclosing quote.
        const int end = text.indexOf(quote, i + 1);
        if (end < 0)
            return;
        const std::wstring w = text.mid(i + 1, end - i - 1).toStdWString();
        SetAttribute(name.toStdWString().c_str(), w.c_str());
        i = end + 1;
    }
}

CControlUI *CControlUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags)
{
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    if ((flags & UIFIND_HITTEST) != 0) {
        // With UIFIND_HITTEST, data must point to a POINT in the same coordinates as m_rcItem.
        // PtInRect excludes the right and bottom edges, so adjoining controls do not both match.
        const POINT *pt = static_cast<const POINT *>(data);
        if (!IsMouseEnabled() || !PtInRect(&m_rcItem, *pt))
            return nullptr;
    }
    // The flags only filter; proc makes the final choice and may still return null.
    return proc(this, data);
}

void CControlUI::Invalidate()
{
    if (m_pManager && IsVisible())
        m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate()
{
    // The flag stays set until SetPos() clears it, which happens even when the rectangle is
    // unchanged.
    m_bUpdateNeeded = true;
    if (m_pManager)
        m_pManager->NeedUpdate();
    Invalidate();
}

void CControlUI::NeedParentUpdate()
{
    // A parent's layout decides where its items sit, so the request goes one level up; a control
    // without a parent lays itself out.
    if (m_pParent)
        m_pParent->NeedUpdate();
    else
        NeedUpdate();
}

void CControlUI::Event(TEventUI &event)
{
    DoEvent(event);
}

void CControlUI::DoEvent(TEventUI &event)
{
    // Focus and timer events concern this control alone and stop here. Anything else climbs the
    // parent chain until some DoEvent override handles it, and is dropped at the root.
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        Invalidate();
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        Invalidate();
        return;
    }
    if (event.Type == UIEVENT_TIMER) {
        if (m_pManager)
            m_pManager->SendNotify(this, L"timer", event.wParam, event.lParam);
        return;
    }
    if (m_pParent)
        m_pParent->DoEvent(event);
}

void CControlUI::DoPaint(HDC hDC, const RECT &rcPaint)
{
    // Controls outside the dirty area are skipped; for the others the overlap is kept in
    // m_rcPaint.
    if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    // Later steps draw over earlier ones, so text lies on the images and the border stays on top.
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
}

void CControlUI::PaintBkColor(HDC hDC)
{
    // Colour 0 means none, which is also what parseColor returns for unreadable text.
    if (m_dwBackColor)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (!m_sBkImage.IsEmpty())
        DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintStatusImage(HDC)
{
}

void CControlUI::PaintText(HDC)
{
}

void CControlUI::PaintBorder(HDC hDC)
{
    if (m_nBorderSize > 0 && m_dwBorderColor)
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, m_dwBorderColor);
}

bool CControlUI::DrawImage(HDC hDC, LPCTSTR image, LPCTSTR modify)
{
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcItem, image, modify);
}

} // namespace DuiLib
