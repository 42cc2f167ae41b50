/*
 * Answers screen, work-area and cursor questions from Qt's primary screen and mouse position, or
 * from values a test has set. screenRect and workRect choose between the two, and the monitor and
 * metric calls go through them, so a test rectangle reaches them all alike. A cursor handle is a
 * pointer to a CursorShape, either one of the fixed ones here or one that programCursor loads;
 * LoadCursorW hands it out and SetCursor reads it back.
 */
#include "win/Monitor.h"

#include "win/Window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

QRect g_testWork;
QRect g_testScreen;
// Stays true once setCursorPosForTesting has run, so GetCursorPos then keeps reporting g_cursor.
bool g_testCursor = false;
POINT g_cursor{0, 0};
HCURSOR g_current = nullptr;

struct CursorShape
{
    Qt::CursorShape shape;
    QCursor picture; // a program cursor's; shape is Qt::BitmapCursor then
};
const CursorShape kArrow{Qt::ArrowCursor};
const CursorShape kHand{Qt::PointingHandCursor};
const CursorShape kIBeam{Qt::IBeamCursor};
const CursorShape kSizeWE{Qt::SizeHorCursor};
const CursorShape kSizeNS{Qt::SizeVerCursor};
const CursorShape kSizeAll{Qt::SizeAllCursor};
const CursorShape kSizeNWSE{Qt::SizeFDiagCursor};
const CursorShape kSizeNESW{Qt::SizeBDiagCursor};
const CursorShape kWait{Qt::WaitCursor};
const CursorShape kNo{Qt::ForbiddenCursor};

// Loaded once each and kept for the process, as resources are on Windows.
const CursorShape *programCursor(std::uintptr_t id)
{
    static QHash<std::uintptr_t, CursorShape *> loaded;
    // Only successful loads are kept: an id without a picture is looked up again on each call.
    if (CursorShape *known = loaded.value(id))
        return known;
    QImageReader reader(QStringLiteral(":/cursors/%1.png").arg(id));
    const QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    // Both numbers are clamped into the picture, and text that is no number counts as 0. For a
    // picture 32 wide and 32 high, "40, 5" gives the hot spot (31, 5).
    QPoint hot(0, 0);
    const QStringList parts = image.text(QStringLiteral("HotSpot")).split(QLatin1Char(','));
    if (parts.size() == 2)
        hot = QPoint(qBound(0, parts.at(0).trimmed().toInt(), image.width() - 1),
                     qBound(0, parts.at(1).trimmed().toInt(), image.height() - 1));
    auto *shape = new CursorShape{Qt::BitmapCursor, QCursor(QPixmap::fromImage(image), hot.x(), hot.y())};
    loaded.insert(id, shape);
    return shape;
}

// The IDC_* names are small numbers as on Windows.
LPCWSTR resourceId(std::uintptr_t id)
{
    return reinterpret_cast<LPCWSTR>(id);
}

QRect screenRect()
{
    if (!g_testScreen.isEmpty())
        return g_testScreen;
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}

QRect workRect()
{
    if (!g_testWork.isEmpty())
        return g_testWork;
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1920, 1040);
}

RECT toRect(const QRect &r)
{
    // RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
    // itself, so the size is added instead. A QRect at 0,0 of 1920 by 1040 gives right 1920 and
    // bottom 1040.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

HMONITOR primary()
{
    // Only the address matters: it is a non-null handle that GetMonitorInfoW can compare with.
    static int token;
    return &token;
}

} // namespace

const LPCWSTR IDC_ARROW = resourceId(32512);
const LPCWSTR IDC_IBEAM = resourceId(32513);
const LPCWSTR IDC_WAIT = resourceId(32514);
const LPCWSTR IDC_SIZEALL = resourceId(32646);
const LPCWSTR IDC_SIZEWE = resourceId(32644);
const LPCWSTR IDC_SIZENS = resourceId(32645);
const LPCWSTR IDC_SIZENWSE = resourceId(32642);
const LPCWSTR IDC_SIZENESW = resourceId(32643);
const LPCWSTR IDC_HAND = resourceId(32649);
const LPCWSTR IDC_NO = resourceId(32648);

BOOL SystemParametersInfoW(UINT action, UINT, PVOID value, UINT)
{
    if (action != SPI_GETWORKAREA || !value)
        return FALSE;
    *static_cast<RECT *>(value) = toRect(workRect());
    return TRUE;
}

HMONITOR MonitorFromWindow(HWND, DWORD)
{
    return primary(); // one screen here
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags)
{
    // A point off the screen gives null only with MONITOR_DEFAULTTONULL; the other flags fall back
    // to the one monitor.
    return screenRect().contains(pt.x, pt.y) || flags != MONITOR_DEFAULTTONULL ? primary() : nullptr;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO *info)
{
    if (monitor != primary() || !info)
        return FALSE;
    info->rcMonitor = toRect(screenRect());
    info->rcWork = toRect(workRect());
    info->dwFlags = 1; // MONITORINFOF_PRIMARY
    return TRUE;
}

int GetSystemMetrics(int index)
{
    if (index == SM_CXSCREEN)
        return screenRect().width();
    if (index == SM_CYSCREEN)
        return screenRect().height();
    return 0;
}

BOOL GetCursorPos(POINT *point)
{
    if (!point)
        return FALSE;
    if (g_testCursor) {
        *point = g_cursor;
    } else {
        const QPoint p = QCursor::pos();
        *point = POINT{p.x(), p.y()};
    }
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name)
{
    // The labels repeat the numbers of the IDC_* names, because a pointer made by reinterpret_cast
    // is no constant expression. A standard name added above needs its case here, or its number is
    // looked up as a program picture.
    switch (reinterpret_cast<std::uintptr_t>(name)) {
    case 32512: return const_cast<CursorShape *>(&kArrow);
    case 32513: return const_cast<CursorShape *>(&kIBeam);
    case 32514: return const_cast<CursorShape *>(&kWait);
    case 32646: return const_cast<CursorShape *>(&kSizeAll);
    case 32644: return const_cast<CursorShape *>(&kSizeWE);
    case 32645: return const_cast<CursorShape *>(&kSizeNS);
    case 32642: return const_cast<CursorShape *>(&kSizeNWSE);
    case 32643: return const_cast<CursorShape *>(&kSizeNESW);
    case 32649: return const_cast<CursorShape *>(&kHand);
    case 32648: return const_cast<CursorShape *>(&kNo);
    default:
        // Only a number (MAKEINTRESOURCEW) names a program cursor here.
        if (reinterpret_cast<std::uintptr_t>(name) > 0xFFFF)
            return nullptr;
        return const_cast<CursorShape *>(programCursor(reinterpret_cast<std::uintptr_t>(name)));
    }
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = g_current;
    g_current = cursor;
    // The window holding the capture comes before the focus window. With neither, the handle is
    // only remembered for GetCursor. A null cursor shows the arrow.
    const HWND target = GetCapture() ? GetCapture() : GetFocus();
    if (QWidget *w = target ? legacy::hostWidget(target) : nullptr)
        w->setCursor(!cursor ? QCursor(Qt::ArrowCursor)
                             : static_cast<const CursorShape *>(cursor)->shape == Qt::BitmapCursor
                                 ? static_cast<const CursorShape *>(cursor)->picture
                                 : QCursor(static_cast<const CursorShape *>(cursor)->shape));
    return previous;
}

HCURSOR GetCursor()
{
    return g_current;
}

namespace legacy {
void setWorkAreaForTesting(const QRect &workArea, const QRect &screen)
{
    g_testWork = workArea;
    g_testScreen = screen;
}

void setCursorPosForTesting(POINT point)
{
    g_testCursor = true;
    g_cursor = point;
}
} // namespace legacy
