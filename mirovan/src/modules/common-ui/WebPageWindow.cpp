/*
 * Moves a page's URL to the next line of its host key and places a page's window over the main
 * window or its content area.
 */
#include "modules/common-ui/WebPageWindow.h"

#include "adapter/business/HostUrlCenter.h"
#include "utils/viewutility/ViewUtility.h"

#include <QWidget>

namespace webpagewindow {

QString nextLineUrl(const QString &url, const QString &hostKey)
{
    if (hostKey.isEmpty())
        return url;
    HostUrlCenter *hosts = HostUrlCenter::instance();
    // Read before changeLine, because afterwards getUrl returns the new line's address and the
    // part to replace would be unknown.
    const QString oldBase = hosts->getUrl(hostKey);
    hosts->changeLine(hostKey);
    const QString newBase = hosts->getUrl(hostKey);
    QString result = url;
    if (!oldBase.isEmpty() && url.contains(oldBase, Qt::CaseSensitive) && !newBase.isEmpty())
        result.replace(oldBase, newBase, Qt::CaseSensitive);
    return result;
}

void centre(QWidget *window, QWidget *main, QWidget *content, const QString &type)
{
    if (!main || !window)
        return;
    if (type == QLatin1String("screen")) {
        centerWidgetOnParent(window, main);
    } else if (type == QLatin1String("content")) {
        QWidget *area = content ? content : main;
        const QPoint origin = area->mapToGlobal(QPoint(0, 0));
        // Halved by an arithmetic shift: a window larger than the content lands left of and
        // above its origin.
        window->move(origin.x() + ((area->width() - window->width()) >> 1),
                     origin.y() + ((area->height() - window->height()) >> 1));
    }
}

} // namespace webpagewindow
