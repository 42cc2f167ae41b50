#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"

#include <QDebug>

FloatPreviewAutoAdjustMgr *FloatPreviewAutoAdjustMgr::instance()
{
    static FloatPreviewAutoAdjustMgr *manager = new FloatPreviewAutoAdjustMgr();
    return manager;
}

void FloatPreviewAutoAdjustMgr::setIsAutoAdjustOn(bool on)
{
    qDebug() << "FloatPreviewAutoAdjustMgr::setIsAutoAdjustOn: previous" << m_autoAdjust << "new" << on;
    // No seat area is registered yet, so there is nothing to rearrange.
    m_autoAdjust = on;
}

void FloatPreviewAutoAdjustMgr::setModeFlag(bool on)
{
    m_autoAdjust = on;
}
