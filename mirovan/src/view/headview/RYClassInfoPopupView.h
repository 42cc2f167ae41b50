#pragma once
// The small dark label under the course-information button showing the class time; it closes
// and deletes itself as soon as it loses activation.
#include <QDialog>

class RYClassInfoPopupView : public QDialog
{
    Q_OBJECT
public:
    explicit RYClassInfoPopupView(QWidget *parent = nullptr);

    virtual void initUi();
    // At the anchor's global left edge, 17 pixels below its bottom edge.
    virtual void showBelow(const QWidget *anchor);

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
