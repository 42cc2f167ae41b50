/*
 * Builds a document's page bars and drives them through plain QWidget pointers, so callers need
 * not know the bar classes. The create methods return a hidden bar that already has its adapter,
 * and the factory keeps no pointer to it. The other methods find the real type with qobject_cast
 * and do nothing when the widget they act on is null or of another kind.
 */
#include "view/pagecontrol/PageBarFactory.h"

#include "view/common/frames/ScrollBarFrame.h"
#include "view/pagecontrol/PagesScrollBar.h"
#include "view/pagecontrol/RyPageControlBar.h"
#include "view/pagecontrol/SlideTopControlBar.h"

PageBarFactory *PageBarFactory::shared()
{
    // Made on the first call and kept until the program ends, so callers must not delete it.
    static PageBarFactory factory;
    return &factory;
}

QWidget *PageBarFactory::createControlBar(const QString &docId, SlideAdapter *adapter)
{
    auto *bar = new RyPageControlBar(docId);
    // Its buttons and page field are made here: without them the teacher sees an empty bar.
    bar->setup();
    bar->hide();
    bar->setSlideAdapter(adapter);
    return bar;
}

QWidget *PageBarFactory::createScrollBar(const QString &docId, SlideAdapter *adapter, QWidget *host,
                                         QWidget *controlBar)
{
    auto *bar = new PagesScrollBar(docId);
    bar->setup();
    bar->hide();
    bar->setScrollBarFrame(qobject_cast<ScrollBarFrame *>(host));
    bar->setSlideAdapter(adapter);
    // A newly turned page starts at its top. With no control bar, or one of another kind, the
    // scroll bar simply goes without this link.
    if (auto *pages = qobject_cast<PagesControlBar *>(controlBar))
        QObject::connect(pages, &PagesControlBar::signal_slidePageChange, bar, &SlideScrollBar::scrollToTop);
    return bar;
}

QWidget *PageBarFactory::createTopControlBar(SlideAdapter *adapter)
{
    // No setup call: the top bar builds itself, and a second build would add a second button.
    auto *bar = new SlideTopControlBar(QString());
    bar->hide();
    bar->setSlideAdapter(adapter);
    return bar;
}

void PageBarFactory::showBar(QWidget *bar)
{
    // Control bars and scroll bars share no interface used here, so each type is tried in turn.
    if (auto *control = qobject_cast<SlideControlBar *>(bar))
        control->showBar();
    else if (auto *scroll = qobject_cast<SlideScrollBar *>(bar))
        scroll->showBar();
}

void PageBarFactory::hideBar(QWidget *bar)
{
    if (auto *control = qobject_cast<SlideControlBar *>(bar))
        control->hideBar();
    else if (auto *scroll = qobject_cast<SlideScrollBar *>(bar))
        scroll->hideBar();
}

void PageBarFactory::adjustScrollStep(QWidget *scrollBar)
{
    if (auto *scroll = qobject_cast<SlideScrollBar *>(scrollBar))
        scroll->adjustSingleStepLen();
}

void PageBarFactory::attachScrollBar(QWidget *host, QWidget *scrollBar)
{
    if (auto *frame = qobject_cast<ScrollBarFrame *>(host))
        frame->attachScrollBar(qobject_cast<SlideScrollBar *>(scrollBar));
}

void PageBarFactory::detachScrollBar(QWidget *host)
{
    if (auto *frame = qobject_cast<ScrollBarFrame *>(host))
        frame->detachScrollBar();
}
