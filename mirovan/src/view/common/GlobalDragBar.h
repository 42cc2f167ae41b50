#pragma once
// Title bar base of frameless windows (device test, web view, workbench): it moves its window
// when dragged and turns the clicks of its tool buttons (refresh, minimise, restore, maximise,
// close) into signals. Maximise and restore take turns; while maximised the bar does not drag.
// The owner window does the maximising, minimising and closing.
#include <QFrame>

class QToolButton;

class GlobalDragBar : public QFrame
{
    Q_OBJECT
public:
    // The parent is the window the bar moves.
    explicit GlobalDragBar(QWidget *parent);

    // Builds the default button row; subclasses arrange their own.
    virtual void initUi();
    virtual QToolButton *createButton(QString objectName, QString toolTipKey);
    virtual QToolButton *createCloseButton();
    virtual QToolButton *createMinimizeButton();
    virtual QToolButton *createMaximizeButton();
    virtual QToolButton *createResetButton();
    virtual QToolButton *createRefreshButton();

    void setMovable(bool movable);
    void setCloseButtonVisible(bool visible);
    void setMinimizeButtonVisible(bool visible);
    // Maximise and restore: showing one hides the other.
    void setMaximizeButtonVisible(bool visible);
    void setResetButtonVisible(bool visible);

signals:
    void signal_refreshClicked(bool);
    void signal_closeClicked(bool);
    void signal_minClicked(bool);
    void signal_maxClicked(bool);
    void signal_resetClicked(bool);

public slots:
    void slot_maxClicked(bool checked);
    void slot_resetClicked(bool checked);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

    QWidget *window_; // not owned
    bool maximized_ = false;
    bool pressed_ = false;
    QPoint dragOffset_;
    bool movable_ = true;
    QToolButton *refreshButton_ = nullptr;
    QToolButton *resetButton_ = nullptr;
    QToolButton *minimizeButton_ = nullptr;
    QToolButton *maximizeButton_ = nullptr;
    QToolButton *closeButton_ = nullptr;
};
