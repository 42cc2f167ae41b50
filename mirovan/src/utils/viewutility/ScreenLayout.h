#pragma once
// The desktop's screens as window placement sees them: full geometries in index order and the
// primary one. Tests put a made-up desktop in place of the real screens.
#include <QRect>
#include <QVector>
#include <optional>

class QWidget;

struct ScreenLayout
{
    QVector<QRect> screens;
    int primaryIndex = 0;

    // An empty rectangle when there is no screen.
    QRect primary() const;
    // The screen holding the point, else the primary one.
    QRect screenAt(const QPoint &point) const;
    // The screen holding the centre of the widget's rectangle in global coordinates.
    QRect screenOf(const QWidget *widget) const;

    // The real screens unless a test has set an override.
    static ScreenLayout current();
    static void setOverride(const std::optional<ScreenLayout> &layout);
};
