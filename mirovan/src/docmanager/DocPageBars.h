#pragma once
// The page bars of the teacher's decks and H5 pages as the document manager makes and lays
// them: the view layer implements it and hands it down (MutiDocManager::Hosts). A bar is a
// widget without a parent until its container lays it into a host. Main thread only.
#include <QString>

class SlideAdapter;
class QWidget;

class DocPageBars
{
public:
    virtual ~DocPageBars() = default;
    // The turning buttons and page field of the document, set up, hidden and driving adapter.
    // Its "signal_slidePageFlipped(QString,int,int)" tells a page turned by the teacher.
    virtual QWidget *createControlBar(const QString &docId, SlideAdapter *adapter) = 0;
    // The H5 page's scroll bar, set up and hidden, scrolling adapter, reporting into host when
    // host is the board's scroll frame, and back at the top at each page controlBar turns to.
    // Its "signal_slidePageScrolled(QString,int,double)" tells a scroll by the teacher.
    virtual QWidget *createScrollBar(const QString &docId, SlideAdapter *adapter, QWidget *host,
                                     QWidget *controlBar) = 0;
    // The H5 page's refresh bar, hidden and reloading adapter on a click or on the page's own
    // retry request.
    virtual QWidget *createTopControlBar(SlideAdapter *adapter) = 0;
    virtual void showBar(QWidget *bar) = 0;
    virtual void hideBar(QWidget *bar) = 0;
    // The scroll bar's step follows the page's height.
    virtual void adjustScrollStep(QWidget *scrollBar) = 0;
    // The scroll bar enters (leaves) host when host is the board's scroll frame.
    virtual void attachScrollBar(QWidget *host, QWidget *scrollBar) = 0;
    virtual void detachScrollBar(QWidget *host) = 0;
};
