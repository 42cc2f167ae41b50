#pragma once
// A stacked layout that shows all its widgets on top of each other, each at its own alignment
// and pixel offset (the widget's "positionOffset" property).
#include <QPoint>
#include <QStackedLayout>

class OverlayStackLayout : public QStackedLayout
{
    Q_OBJECT
public:
    explicit OverlayStackLayout(QWidget *parent = nullptr);
    explicit OverlayStackLayout(QLayout *parentLayout);

    int insertWidget(int index, QWidget *widget, Qt::Alignment alignment);
    int insertWidget(int index, QWidget *widget, Qt::Alignment alignment, const QPoint &offset);
    int addWidget(QWidget *widget, Qt::Alignment alignment);
    int addWidget(QWidget *widget, Qt::Alignment alignment, const QPoint &offset);

    void setGeometry(const QRect &rect) override;

public slots:
    void setOffset(QWidget *widget, QPoint offset);
    void setSenderOffset(QPoint offset);
    void setSenderAlignment(Qt::Alignment align);
    void setStackingMode(StackingMode mode);

private slots:
    void doLayout();
};
