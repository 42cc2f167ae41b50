#include "interface/AreaPages.h"

#include "control/PageManager.h"
#include "control/PageRender.h"
#include "interface/PageData.h"
#include "interface/VirovovuLog.h"
#include "view/VirovovuArea.h"

namespace AreaPages {

QSharedPointer<PageRender> currentPage(const PageData *data, PageManager *pages, const char *operation)
{
    if (!data) {
        VLOG("%s failed, m_pageData is NULL", operation);
        return {};
    }
    if (data->pageId < 0) {
        VLOG("%s failed, pageid < 0", operation);
        return {};
    }
    return pages ? pages->getPage(data->pageId, false) : QSharedPointer<PageRender>();
}

bool capture(const PageData *data, PageManager *pages, QPixmap *out)
{
    if (!out) {
        VLOG("capture failed, outPixmap is NULL");
        return false;
    }
    const QSharedPointer<PageRender> page = currentPage(data, pages, "capture");
    return page && page->capture(out);
}

void growArea(VirovovuArea *view, PageData *data, PageManager *pages, int width, int height)
{
    if (!view || !data)
        return;
    view->updateCanvasArea(width, height);
    data->areaWidth = qint16(qMax(int(data->areaWidth), width));
    data->areaHeight = qint16(qMax(int(data->areaHeight), height));
    if (pages)
        pages->refreshPainter();
}

} // namespace AreaPages
