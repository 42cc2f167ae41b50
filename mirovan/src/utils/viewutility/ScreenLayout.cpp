/*
 * Looks up screens in a list of rectangles taken from the test override if one is set, else read
 * afresh from Qt on each call. A point or a widget's centre picks the first rectangle holding it,
 * and a miss falls back to the primary one.
 */
#include "utils/viewutility/ScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
std::optional<ScreenLayout> &overrideLayout()
{
    static std::optional<ScreenLayout> layout;
    return layout;
}
} // namespace

QRect ScreenLayout::primary() const
{
    if (primaryIndex < 0 || primaryIndex >= screens.size())
        return QRect();
    return screens.at(primaryIndex);
}

QRect ScreenLayout::screenAt(const QPoint &point) const
{
    for (const QRect &screen : screens) {
        if (screen.contains(point))
            return screen;
    }
    return primary();
}

QRect ScreenLayout::screenOf(const QWidget *widget) const
{
    const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    // A 400 wide widget at x 1800 has its centre at 1999, so it belongs to a screen starting at
    // 1920.
    return screenAt(global.center());
}

ScreenLayout ScreenLayout::current()
{
    if (overrideLayout())
        return *overrideLayout();
    ScreenLayout layout;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        layout.screens.append(screens.at(i)->geometry());
        if (screens.at(i) == QGuiApplication::primaryScreen())
            layout.primaryIndex = i;
    }
    return layout;
}

void ScreenLayout::setOverride(const std::optional<ScreenLayout> &layout)
{
    overrideLayout() = layout;
}
