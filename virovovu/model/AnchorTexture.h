#pragma once
// The frame of a picture: four corner handles and a delete button; resized keeping the picture's
// aspect, never below room for the button. It takes a new start frame whenever the picture's
// rectangle is set anew.
#include "model/AuthorRect.h"

#include <QObject>

class AnchorTexture : public QObject, public AuthorRect
{
    Q_OBJECT
public:
    explicit AnchorTexture(const QRect &frame);

    void draw(IVirovovu *view) override;
    int hitTest(const Point &pos) override;
    void setStroke(StrokePtr stroke) override;

    // The delete button; null while hidden.
    const QRect &deleteRect() const { return m_deleteRect; }

protected:
    void layoutHandles() override;
    int minimumSide() const override;

private slots:
    // No slot forwards the picture's repaint requests: the page render takes them straight from
    // the stroke's signal_strokeInRectNeedPaint, so a relay here would have nothing to reach.
    void orignalRectChanged(const QRect &rect);

private:
    QRect m_deleteRect;
};
