#pragma once
// A square tool button of the whiteboard tool bar that paints its own icon images (normal, hover
// or checked, disabled at 40 % opacity) and, for buttons that open a panel, a "more" marker.
#include <QImage>
#include <QPushButton>

class VirovovuButton : public QPushButton
{
public:
    explicit VirovovuButton(QWidget *parent);

    void setImages(const QString &normal, const QString &hover, const QString &disabled);
    void setHasMore(bool hasMore);
    bool hasMore() const { return hasMore_; }
    void setSmallScreen(bool small);
    QString normalImagePath() const { return normalPath_; }
    QString hoverImagePath() const { return hoverPath_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QImage normal_;
    QImage hover_;
    QImage disabled_;
    QImage marker_;
    QImage pressedMarker_;
    QString normalPath_;
    QString hoverPath_;
    bool hasMore_ = false;
    bool smallScreen_ = false;
    bool hovered_ = false;
};
