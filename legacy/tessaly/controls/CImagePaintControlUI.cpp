/*
 * Shows one slide scaled into the control and limits annotating to the area it covers.
 * setSlideImage stores the paths and starts a timer; a tick only asks for a repaint, and
 * PaintBkImage fits the slide, draws the previous one over it during a fade and lowers the alpha
 * that the next tick checks. The rectangle fitted there, m_rcImage, is also the drawing zone given
 * to the base class and the limit DoEvent tests, so no stroke can begin until a slide has painted.
 * The status decides whether PaintText shows nothing, a line of text or the annotations.
 */
#include "controls/CImagePaintControlUI.h"

#include "controls/ControlHelpers.h"

#include "app/CGlobalContext.h"

#include "common/CLogger.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Monitor.h"
#include "win/Window.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

CImagePaintControlUI::CImagePaintControlUI()
{
    setTool(ToolMouse);
}

LPVOID CImagePaintControlUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"ImagePaintControl") == 0)
        return this;
    return CPaintControlUI::GetInterface(name);
}

void CImagePaintControlUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    // A missing or non-numeric value gives font 0, because toInt returns 0 on failure; the initial
    // -1 holds only until the attribute is set.
    if (pName && std::wcscmp(pName, L"font") == 0)
        m_iFont = QString::fromWCharArray(pValue ? pValue : L"").toInt();
    else
        CPaintControlUI::SetAttribute(pName, pValue);
}

RECT CImagePaintControlUI::fitImage(int iw, int ih, const RECT &rc)
{
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    if (iw <= 0 || ih <= 0)
        return RECT{0, 0, 0, 0};
    // hFit is the height at full width, wFit the width at full height, both rounded. A 1600x900
    // slide in an 800x600 area gives 450 and 1067; 800 is less than 1067, so it fills the width
    // and lies from 75 to 525 down. A 900x1600 slide gives 1422 and 338, fills the height and lies
    // from 231 to 569 across.
    const int hFit = int(double(ih) / iw * w + 0.5);
    const int wFit = int(double(iw) / ih * h + 0.5);
    const bool toWidth = ih < iw ? w < wFit : !(h < hFit);
    RECT out = rc;
    if (toWidth) {
        out.top = rc.top + (h - hFit) / 2;
        out.bottom = out.top + hFit;
    } else {
        out.left = rc.left + (w - wFit) / 2;
        out.right = out.left + wFit;
    }
    return out;
}

// The returned reference points into the given cache and changes with the next load through it.
// The current and previous slides have a cache each; sharing one would make them evict each other
// and read both files on every frame of a fade.
const QImage &CImagePaintControlUI::load(const QString &path, CachedSlide &cache)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    if (cache.path != path || cache.modified != modified || !modified.isValid()) {
        cache.path = path;
        cache.modified = modified;
        cache.image = QImage(path);
    }
    return cache.image;
}

// Until a slide has been fitted, annotations are scaled to the whole control. GetDrawZone returns
// the empty rectangle then, which is why painting asks here instead.
RECT CImagePaintControlUI::paintZone() const
{
    return IsRectEmpty(&m_rcImage) ? m_rcItem : m_rcImage;
}

void CImagePaintControlUI::setSlideImage(const QString &path, bool fade)
{
    if (path == m_image) {
        m_previous.clear();
        return;
    }
    // The old page's annotations go at once, so the new page's objects must be set after this
    // call, not before it.
    clearPaintObjects();
    if (m_pManager)
        m_pManager->KillTimer(this);
    m_previous = m_image;
    m_image = path;
    m_bFade = fade;
    if (fade) {
        m_fAlpha = 0.3f;
        if (m_pManager)
            m_pManager->SetTimer(this, kFadeTimer, 120);
    }
    Invalidate();
}

void CImagePaintControlUI::resetImage()
{
    // A drag begun on the slide being dropped is not finished later against another document's
    // page, and a fade cut short leaves no timer running for nothing.
    dropDrawing();
    if (m_pManager)
        m_pManager->KillTimer(this, kFadeTimer);
    clearPaintObjects();
    // setStatus refuses to go down, so only this lets the next document start again from a low
    // status.
    m_nStatus = 0;
    m_image.clear();
    m_previous.clear();
    m_bFade = false;
    m_fAlpha = 0.3f;
    m_fProgress = 0;
    // No slide is shown until the next one paints: strokes begun on the old slide's place would be
    // invisible, and land on the next document's first page.
    m_rcImage = RECT{0, 0, 0, 0};
    Invalidate();
}

void CImagePaintControlUI::setStatus(int status, float progress)
{
    // Within one status the progress may move either way, but a lower status is ignored: after (2,
    // 40) the call (2, 41) repaints and (1, 0) does nothing.
    if ((status == m_nStatus && progress == m_fProgress) || status < m_nStatus)
        return;
    m_nStatus = status;
    m_fProgress = progress;
    Invalidate();
}

void CImagePaintControlUI::PaintBkImage(HDC hDC)
{
    CPaintControlUI::PaintBkImage(hDC);
    if (m_image.isEmpty())
        return;
    const QImage &slide = load(m_image, m_slideCache);
    if (slide.isNull()) {
        CLogger::instance().logf(L"Error : Image paint Ctrl. open image failed Error(%d); image path : %s. return", 2,
                                 m_image.toStdWString().c_str());
        // A fade onto a slide that cannot be read still uses up its alpha: its timer would
        // otherwise repaint, and log this line, every 120 ms for good.
        if (m_bFade && !m_previous.isEmpty())
            m_fAlpha -= 0.1f;
        return;
    }
    m_rcImage = fitImage(slide.width(), slide.height(), m_rcItem);
    QPainter *p = painterOfDC(hDC);
    if (!p)
        return;
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->drawImage(toQRect(m_rcImage), slide);
    if (m_bFade && !m_previous.isEmpty()) {
        const QImage &previous = load(m_previous, m_previousCache);
        if (previous.isNull()) {
            CLogger::instance().logf(
                L"Error : Draw Image Ctrl (Mix paint --- 1). Get Image mask Failed, Image Mask Path is : %s. Error = %d",
                m_previous.toStdWString().c_str(), 2);
        } else {
            // A repaint from any cause lowers the alpha, so a fade runs through about 0.3, 0.2 and
            // 0.1 and ends sooner when something besides the timer repaints. The clamp covers
            // values that have fallen below zero.
            p->setOpacity(qBound(0.0f, m_fAlpha, 1.0f));
            p->drawImage(toQRect(m_rcImage), previous);
        }
        m_fAlpha -= 0.1f;
    }
    p->restore();
}

void CImagePaintControlUI::PaintText(HDC hDC)
{
    if (m_nStatus == 0)
        return;
    if (m_nStatus == 10) {
        paintObjectsIn(hDC, paintZone());
        return;
    }
    if (CGlobalContext::instance()->languageTable().isEmpty())
        return;
    const int progress = int(m_fProgress);
    QString line;
    switch (m_nStatus) {
    case 1: line = uiText(21, L""); break;
    case 2: line = uiText(10, L"") + QString::number(progress) + QLatin1Char('%'); break;
    case 3: line = uiText(19, L""); break;
    case 4: line = uiText(23, L""); break;
    case 5: line = uiText(22, L""); break;
    case 6: line = uiText(85, L""); break;
    case 7: line = uiText(20, L"") + QStringLiteral("(%1%)").arg(progress); break;
    case 8: line = uiText(11, L""); break;
    case 9: line = uiText(9, L""); break;
    default: break;
    }
    if (line.isEmpty())
        return;
    const std::wstring shown = line.toStdWString();
    const UINT format = DT_SINGLELINE | DT_VCENTER;
    RECT measured = m_rcItem;
    // This pass draws nothing: DT_CALCRECT only writes the size the line needs into measured.
    CRenderEngine::DrawText(hDC, m_pManager, measured, shown.c_str(), 0xFF000000, m_iFont, format | DT_CALCRECT);
    // Centred on each axis where the line is smaller than the control; a wider one starts at the left.
    RECT rc = m_rcItem;
    const int width = measured.right - measured.left;
    const int height = measured.bottom - measured.top;
    if (width < GetWidth()) {
        rc.left += (GetWidth() - width) / 2;
        rc.right = rc.left + width;
    }
    if (height < GetHeight()) {
        rc.top += (GetHeight() - height) / 2;
        rc.bottom = rc.top + height;
    }
    CRenderEngine::DrawText(hDC, m_pManager, rc, shown.c_str(), 0xFF000000, m_iFont, format);
}

void CImagePaintControlUI::DoEvent(TEventUI &event)
{
    const bool inside = PtInRect(&m_rcImage, event.ptMouse);
    const int t = tool();
    switch (event.Type) {
    case UIEVENT_TIMER:
        if (event.wParam == kFadeTimer) {
            if (m_bFade) {
                if (m_previous.isEmpty() || !(m_fAlpha > 0)) {
                    // Only a used-up alpha repaints: without a previous slide there is nothing to fade away.
                    const bool last = !m_previous.isEmpty();
                    m_bFade = false;
                    m_fAlpha = 0.3f;
                    if (m_pManager)
                        m_pManager->KillTimer(this);
                    if (last)
                        Invalidate();
                } else {
                    Invalidate();
                }
            }
            return;
        }
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if ((t == ToolPen || t == ToolText || t == ToolShape) && !inside)
            return;
        break;
    case UIEVENT_MOUSEMOVE:
        // Leaving the image finishes the stroke or shape with what was drawn inside; the outside
        // point is not added. The base class then has no drawing in progress, so coming back with
        // the button held draws nothing until the next press.
        if ((t == ToolPen || t == ToolShape) && isDrawing() && !inside) {
            endDrawing();
            Invalidate();
            return;
        }
        if (t == ToolEraser && !inside)
            return;
        break;
    case UIEVENT_SETCURSOR:
        if ((t == ToolPen || t == ToolShape) && !inside) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_NO));
            return;
        }
        break;
    default:
        break;
    }
    CPaintControlUI::DoEvent(event);
}

} // namespace tessaly
