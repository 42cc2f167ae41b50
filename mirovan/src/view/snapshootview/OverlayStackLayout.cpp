/*
 * Places stacked widgets over one another, each sized from its own hint and policy, aligned in the
 * layout's area and then shifted by its offset. The inserting methods set the alignment and
 * stacking order, and setOffset keeps the offset as a property on the widget itself. Changes of
 * geometry, offset or mode end in doLayout, which computes the rectangles from the current state.
 * The sender variants do the same for the widget whose signal called them.
 */
#include "view/snapshootview/OverlayStackLayout.h"

#include <QVariant>
#include <QWidget>

namespace {
const char kOffsetProperty[] = "positionOffset";
}

OverlayStackLayout::OverlayStackLayout(QWidget *parent)
    : QStackedLayout(parent)
{
    QStackedLayout::setStackingMode(StackAll);
}

OverlayStackLayout::OverlayStackLayout(QLayout *parentLayout)
    : QStackedLayout(parentLayout)
{
    QStackedLayout::setStackingMode(StackAll);
}

int OverlayStackLayout::insertWidget(int index, QWidget *widget, Qt::Alignment alignment)
{
    const int at = QStackedLayout::insertWidget(index, widget);
    if (at >= 0) {
        setAlignment(widget, alignment);
        // The stacked layout lowers every widget it adds, burying buttons under a full-size
        // picture: the widget goes back to its place in the stack, below the ones after it.
        if (QWidget *above = at + 1 < count() ? this->widget(at + 1) : nullptr)
            widget->stackUnder(above);
        else
            widget->raise();
    }
    return at;
}

int OverlayStackLayout::insertWidget(int index, QWidget *widget, Qt::Alignment alignment, const QPoint &offset)
{
    const int at = insertWidget(index, widget, alignment);
    setOffset(widget, offset);
    return at;
}

int OverlayStackLayout::addWidget(QWidget *widget, Qt::Alignment alignment)
{
    return insertWidget(count(), widget, alignment);
}

int OverlayStackLayout::addWidget(QWidget *widget, Qt::Alignment alignment, const QPoint &offset)
{
    return insertWidget(count(), widget, alignment, offset);
}

void OverlayStackLayout::setOffset(QWidget *widget, QPoint offset)
{
    if (!widget)
        return;
    // An invalid property means that no offset was ever set, so the first call stores even (0, 0).
    // Repeating the same offset causes no new layout.
    const QVariant current = widget->property(kOffsetProperty);
    if (current.isValid() && current.toPoint() == offset)
        return;
    widget->setProperty(kOffsetProperty, offset);
    doLayout();
}

void OverlayStackLayout::setSenderOffset(QPoint offset)
{
    if (auto *widget = qobject_cast<QWidget *>(sender()))
        setOffset(widget, offset);
}

void OverlayStackLayout::setSenderAlignment(Qt::Alignment align)
{
    // Unlike setOffset this does not lay out at once: QLayout marks itself invalid and the new
    // alignment shows at the next setGeometry.
    if (auto *widget = qobject_cast<QWidget *>(sender()))
        setAlignment(widget, align);
}

void OverlayStackLayout::setStackingMode(StackingMode mode)
{
    if (mode == stackingMode())
        return;
    QStackedLayout::setStackingMode(mode);
    // On this switch the base class gives its widgets the geometry of the current one, so the
    // separate places must be computed again.
    if (mode == StackAll)
        doLayout();
}

void OverlayStackLayout::setGeometry(const QRect &rect)
{
    if (rect == geometry())
        return;
    // The stacked layout would give every widget the whole rectangle and keep none of it.
    QLayout::setGeometry(rect);
    doLayout();
}

void OverlayStackLayout::doLayout()
{
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        QWidget *widget = item ? item->widget() : nullptr;
        if (!widget)
            continue;
        const QRect area = widget->testAttribute(Qt::WA_LayoutOnEntireRect) ? geometry() : contentsRect();
        const QSize size = widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
        QRect rect(area.topLeft(), size);
        const QVariant stored = widget->property(kOffsetProperty);
        const QPoint offset = stored.isValid() ? stored.toPoint() : QPoint();
        const QSizePolicy policy = widget->sizePolicy();
        // An expanding or too wide widget gets the area less its offset. With an area of 800 and
        // an offset of -10 it becomes 810 wide and, once shifted, runs from -10 to the right edge.
        if ((policy.horizontalPolicy() & QSizePolicy::ExpandFlag) || area.width() - offset.x() < rect.width())
            rect.setWidth(area.width() - offset.x());
        if ((policy.verticalPolicy() & QSizePolicy::ExpandFlag) || area.height() - offset.y() < rect.height())
            rect.setHeight(area.height() - offset.y());
        const Qt::Alignment align = item->alignment();
        // Alignment matters just for a widget that leaves room. Without a flag it goes to the
        // left, and right wins over centre.
        if (rect.width() - offset.x() < area.width()) {
            if (align & Qt::AlignRight)
                rect.moveRight(area.right());
            else if (align & Qt::AlignHCenter)
                rect.moveLeft(area.x() + (area.width() - rect.width()) / 2);
            else
                rect.moveLeft(area.left());
        }
        if (rect.height() - offset.y() < area.height()) {
            if (align & Qt::AlignBottom)
                rect.moveBottom(area.bottom());
            else if (align & Qt::AlignVCenter)
                rect.moveTop(area.y() + (area.height() - rect.height()) / 2);
            else
                rect.moveTop(area.top());
        }
        // The shift comes after the alignment, so a right-aligned widget with an x offset of -8
        // ends 8 pixels inside the right edge.
        if (!offset.isNull())
            rect.translate(offset);
        widget->setGeometry(rect);
        if (widget->testAttribute(Qt::WA_AlwaysStackOnTop))
            widget->raise();
    }
}
