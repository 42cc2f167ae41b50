#pragma once
// The explore column docked beside the class content. So far the calls the classroom page makes:
// set-up, reset, display modes, the seat container it shows and its chat view (none yet).
#include <QFrame>

class ChatWebView;

class ExploreFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ExploreFrame(QWidget *parent);

    virtual void setup();
    virtual void reset();
    virtual void showFullScreen();
    virtual void showNormal();
    virtual void classBoardReady();
    void setActorsPreviewFrame(QWidget *container);
    QWidget *actorsPreviewFrame() const { return actorsPreviewFrame_; }
    virtual ChatWebView *imController() const { return nullptr; }
    // The teacher's screen share starts (with the label text) and ends; the column shows nothing
    // for it, the containers of other columns may.
    virtual void showTeacherShareScreen(const QString &) {}
    virtual void hideTeacherShareScreen() {}

signals:
    void signal_widthChanged();

private:
    QWidget *actorsPreviewFrame_ = nullptr;
};
