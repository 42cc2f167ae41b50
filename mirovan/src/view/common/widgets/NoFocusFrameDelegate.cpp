/*
 * Paints from a changed copy of the option, as the original is const; size hints are not
 * overridden and still follow the view's font.
 */
#include "view/common/widgets/NoFocusFrameDelegate.h"

NoFocusFrameDelegate::NoFocusFrameDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void NoFocusFrameDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QFont font;
    font.setPixelSize(12);
    plain.font = font;
    QStyledItemDelegate::paint(painter, plain, index);
}
