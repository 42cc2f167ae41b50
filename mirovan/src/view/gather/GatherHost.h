#pragma once
// The classroom views that gather mode covers, hides and restores, as the gather manager sees
// them. A class board hands its manager one host that outlives the manager: either its own
// implementation or a ClassRoomGatherHost over the current classroom page. Any view may be null
// (the page is gone or has none); the manager then skips what needs it. Main thread only.
#include <functional>

class ActorsPreviewFrame;
class QWidget;

class GatherHost
{
public:
    virtual ~GatherHost();

    // The parent of the gather view and the root of the popups closed on a student's "start".
    virtual QWidget *mainWindow() const = 0;
    // The widget the gather view covers; it emits signal_sizeChanged() when it is resized.
    virtual QWidget *classBoard() const = 0;
    // The gather view sits right below it.
    virtual QWidget *headerBar() const = 0;
    virtual ActorsPreviewFrame *seatContainer() const = 0;
    // Made fully transparent while gathered.
    virtual QWidget *floatExploreFrame() const = 0;
    // The main window's layer of floating widgets: hidden while gathered.
    virtual QWidget *transparentLayer() const = 0;
    // The board's own content (whiteboard, documents, tools) while the gather view covers it.
    virtual void hideBoardContent() {}
    virtual void recoverBoardContent() {}
    virtual void closeModalDialog() {}
};

// The views of the classroom page the main window shows now, through MainViewsCenter. The board
// gives the two content hooks (hidden true on opening, false on closing); none leaves the content.
class ClassRoomGatherHost : public GatherHost
{
public:
    explicit ClassRoomGatherHost(std::function<void(bool hidden)> boardContent = {});

    QWidget *mainWindow() const override;
    QWidget *classBoard() const override;
    QWidget *headerBar() const override;
    ActorsPreviewFrame *seatContainer() const override;
    QWidget *floatExploreFrame() const override;
    QWidget *transparentLayer() const override;
    void hideBoardContent() override;
    void recoverBoardContent() override;
    void closeModalDialog() override;

private:
    std::function<void(bool)> boardContent_;
};
