#pragma once
// The own click on the shown document as the "mouseEvent" online-document command, sent to
// everybody; dropped, not kept, while the session has not joined. Both role boards send it.
#include <QPoint>
#include <QSize>

namespace onlinedoc {
void sendMouseEvent(int type, const QPoint &point, const QSize &size);
}
