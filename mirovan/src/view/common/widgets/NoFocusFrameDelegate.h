#pragma once
// Item delegate of the client's combo-box lists: items without the focus rectangle, in a
// 12-pixel font.
#include <QStyledItemDelegate>

class NoFocusFrameDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit NoFocusFrameDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
