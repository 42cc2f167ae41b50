#pragma once
// Process-wide access point to the views of the current classroom page: they are reachable from
// the page's set-up until its leave request (the main window always). Lives from start-up to
// shutdown. Main thread only.
#include <QObject>

class ActorsPreviewFrame;
class ClassBoard;
class ClassRoomPage;
class ExploreFrame;
class FloatExploreFrame;
class MainWindow;
class QWidget;

class MainViewsCenter : public QObject
{
    Q_OBJECT
public:
    // create() makes the single instance once; destroy() deletes it.
    static void create();
    static void destroy();
    static void createInstance() { create(); }
    static void destroyInstance() { destroy(); }
    static MainViewsCenter *instance();

    void attachViews();
    void detachViews();
    bool isAttached() const { return attached_; }

    MainWindow *mainWindow() const;
    ClassRoomPage *classRoomPage() const;
    ClassBoard *classBoard() const;
    QWidget *headerBar() const;
    ActorsPreviewFrame *previewContainer() const;
    ExploreFrame *exploreFrame() const;
    FloatExploreFrame *floatExploreFrame() const;
    QWidget *virovovuFrame() const;

private:
    MainViewsCenter() = default;

    bool attached_ = false;
};
