#pragma once
// What the web courseware adapters ask of the pieces built on them: whether a class board is up
// (their tips show only over one), the board's whiteboard room (the teacher's saved strokes are
// drawn back into it), the document manager's opening queue (a page's opening ends, opened or
// failed), and the student's own page bar. The adapters stand below the boards and the document
// manager and know none of them; the client implements this interface and hands it down as its
// library loads (ClientContextHosts.cpp), as the adapters are also made without a board. The
// base is a client without a board, a document manager or page bars. Main thread only.
#include <QSharedPointer>

class QString;
class QWidget;
class SlideAdapter;
class VirovovuRoom;

class WebSlideHost
{
public:
    virtual ~WebSlideHost() = default;

    virtual bool hasClassBoard() const;
    // The class board's whiteboard room; null without a board or room.
    virtual QSharedPointer<VirovovuRoom> classBoardRoom() const;
    // The page that held the document manager's queue is done: the next waiting opening starts.
    virtual void docOpeningEnded();

    // The student's page bar of an H5 page: set up, never allowed to show, hidden, a child of
    // parent and driving adapter; null without page bars. Its
    // "signal_slidePageFlipped(QString,int,int)" tells a page turned on it.
    virtual QWidget *createStudentPageBar(const QString &docId, SlideAdapter *adapter, QWidget *parent);
    virtual void showPageBar(QWidget *bar);
    // The bar is no longer allowed to show, and hides.
    virtual void hidePageBar(QWidget *bar);
};

// The client's host once handed down, else the base.
WebSlideHost &webSlideHost();
void setWebSlideHost(WebSlideHost *host);
