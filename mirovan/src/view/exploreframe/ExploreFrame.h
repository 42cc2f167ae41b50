#pragma once
// The right-hand column of the class page: the seat container of the class mode on top and the
// chat below, in the dark "messageFrame". It follows the width its seat container announces and
// widens in full screen. Variants (large class, interactive lesson) fill the hooks.
#include <QFrame>

class ChatWebView;
class ClassEntry;
class ImFrame;
class QVBoxLayout;

class ExploreFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ExploreFrame(QWidget *parent);

    virtual void setup();
    virtual void resetup() {}
    virtual void reset();
    virtual void setActorsPreviewFrame(QWidget *container);
    virtual void showFullScreen();
    virtual void showNormal();
    virtual void undockImFrame() {}
    virtual void dockImFrame() {}
    virtual void cancelHandsUp() {}

public slots:
    virtual void classStarted(const ClassEntry *entry);
    virtual void classEnd(const ClassEntry *entry);
    virtual void classBoardReady();
    virtual void classStatusUpdated(const ClassEntry *) {}

public:
    virtual void applyUserRole() {}
    virtual QWidget *createTitleBar();
    // The class page has finished its set-up, and is being reset (after reset()).
    virtual void onPageSetupFinished() {}
    virtual void onPageReset() {}
    // The teacher's screen share starts (with the label text) and ends; the column shows nothing
    // for it, the containers of other columns may.
    virtual void showTeacherShareScreen(const QString &) {}
    virtual void hideTeacherShareScreen() {}
    // The teacher's own screen share of a large class starts and ends; nothing in the base.
    virtual void onShareScreenStarted() {}
    virtual void onShareScreenStopped() {}

    ImFrame *createImFrame();
    ImFrame *imFrame() const { return imFrame_; }
    ChatWebView *chatWebView() const { return chatWebView_; }
    // The chat view the class page loads the chat page into.
    virtual ChatWebView *imController() const { return chatWebView_; }
    QWidget *actorsPreviewFrame() const { return actorsPreviewFrame_; }

signals:
    void signal_widthChanged();

protected slots:
    void actorsPreviewFrameWidthChanged(int width);

private:
    bool isSetup_ = false;
    ImFrame *imFrame_ = nullptr;
    ChatWebView *chatWebView_ = nullptr;
    QWidget *actorsPreviewFrame_ = nullptr;
};
