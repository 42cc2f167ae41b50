/*
 * Builds the control bar of a floating seat and reports the pointer entering or leaving the
 * window. The class mode decides which bar type is built, and the hover signals carry the seat
 * widget, so without one nothing is announced.
 */
#include "view/previewframe/RyFloatPreviewFrame.h"

#include "ClientContext.h"
#include "view/previewframe/SimplePreviewControlBar.h"
#include "view/previewframe/SmallClassPreviewControlBar.h"
#include "view/previewframe/VideoForegroundFrame.h"

QWidget *RyFloatPreviewFrame::createControlBar(PreviewVideoHolder *holder)
{
    // A null holder yields no bar, so the caller must accept a null result.
    if (!holder)
        return nullptr;
    ClientContext *context = ClientContext::instance();
    QWidget *overlay = seatWidget() ? static_cast<QWidget *>(seatWidget()->foregroundFrame()) : nullptr;
    SimplePreviewControlBar *bar = context && context->getClassMode() == 4
                                       ? new SmallClassPreviewControlBar(overlay, holder)
                                       : new SimplePreviewControlBar(overlay, holder);
    bar->setAttribute(Qt::WA_TranslucentBackground);
    bar->setupUi();
    // Set after setupUi so that this policy and the object name below win over any set there.
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setObjectName(QStringLiteral("simplePreviewControlBar"));
    return bar;
}

void RyFloatPreviewFrame::mouseEnter(bool isEnter)
{
    if (isEnter) {
        FloatPreviewFrame::mouseEnter(true);
        if (seatWidget())
            emit signal_enter(seatWidget());
        return;
    }
    if (seatWidget())
        emit signal_left(seatWidget());
    FloatPreviewFrame::mouseEnter(false);
}
