#pragma once
// The floating tool and explore bar over the right edge of the class content, a window of its
// own placed in screen coordinates. So far the calls and signals the classroom page uses.
#include "model/ClassEntry.h"
#include "view/LeaveFrom.h"

#include <QFrame>

class ChatWebView;
class ClassEntry;

class FloatExploreFrame : public QFrame
{
    Q_OBJECT
public:
    explicit FloatExploreFrame(QWidget *parent);

    virtual void setup();
    virtual void reset();
    virtual ChatWebView *imController() const { return nullptr; }
    void setStreamOpened(bool opened) { streamOpened_ = opened; }
    bool isStreamOpened() const { return streamOpened_; }

public slots:
    void slot_UnfinishedClassJoin(const ClassEntry *classEntry);
    void slot_ClassLeave(const ClassEntry *classEntry, eLeaveFrom reason);
    void slot_ClassboardReady();
    void onUnShareScreen();
    void onRevokeAuthorizeAllUsers();

signals:
    void signal_shareScreen();

private:
    bool streamOpened_ = false;
};
