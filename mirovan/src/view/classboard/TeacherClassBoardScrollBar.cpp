// The teacher's page scroll bar: the document manager lays the front document's bar into this
// frame, which lies along the document area's right edge at its height, so the bar's range is
// the page's height beyond what the area shows. The whiteboard panel follows the bar's offset.
#include "view/classboard/TeacherClassBoard.h"

#include "adapter/docadapter/SlideAdapter.h"
#include "docmanager/MutiDocManager.h"
#include "view/common/frames/ScrollBarFrame.h"
#include "view/pagecontrol/SlideScrollBar.h"
#include "view/virovovuviews/WhiteBoardPanel.h"

#include <QEvent>

#include <functional>

namespace {

bool scrollsPages(int subType)
{
    return subType == 2 || subType == 12 || subType == 14;
}

// Runs the placement whenever the document area moves or changes size (the layout settles it
// after the board's own re-layout calls).
class AreaFollower : public QObject
{
public:
    AreaFollower(QWidget *area, std::function<void()> place) : QObject(area), place_(std::move(place))
    {
        area->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            place_();
        return false;
    }

private:
    std::function<void()> place_;
};

} // namespace

void TeacherClassBoard::createScrollBarFrame()
{
    if (scrollBarFrame())
        return;
    auto *frame = new ScrollBarFrame(this);
    frame->setObjectName(QStringLiteral("scrollBarFrame"));
    frame->hide();
    setScrollBarFrame(frame);
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel())) {
        panel->setScrollBarFrame(frame);
        connect(panel, &WhiteBoardPanel::onVirovovuStatusChanged, this, &TeacherClassBoard::onVirovovuStatusChanged,
                Qt::UniqueConnection);
    }
    if (sliderFrame())
        new AreaFollower(sliderFrame(), [this] { placeScrollBarFrame(); });
    placeScrollBarFrame();
}

void TeacherClassBoard::placeScrollBarFrame()
{
    reAdjustPPTScrollBarFrame();
}

void TeacherClassBoard::updateScrollBarFrame(SlideAdapter *adapter)
{
    ScrollBarFrame *frame = scrollBarFrame();
    if (!frame)
        return;
    if (!adapter || !scrollsPages(adapter->subDocType())) {
        frame->hide();
        return;
    }
    placeScrollBarFrame();
    frame->show();
    // The bar sets its range from the frame's height and hides the frame when nothing scrolls.
    frame->adjustAttached();
}

void TeacherClassBoard::followContentView(bool slides)
{
    SlideAdapter *front = slides && docManager() ? docManager()->currentAdapter() : nullptr;
    updateScrollBarFrame(front);
}

void TeacherClassBoard::onVirovovuStatusChanged(bool) {}
