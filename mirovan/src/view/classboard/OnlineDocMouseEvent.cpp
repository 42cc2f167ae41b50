/*
 * Builds the command for a click on the shown document and hands it to the class session, doing
 * nothing when the user or one of the two sessions is missing.
 */
#include "view/classboard/OnlineDocMouseEvent.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "model/User.h"

void onlinedoc::sendMouseEvent(int type, const QPoint &point, const QSize &size)
{
    ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance();
    DefaultImSession *session = DefaultImSession::instance();
    if (!user || !docs || !session)
        return;
    JsonObjectWriter writer;
    // The request id is taken after the checks, so a click given up above uses none. The view's
    // size goes with the point, since x and y mean nothing to a view of another size without it.
    writer.add(QStringLiteral("requestID"), docs->nextRequestId())
        .add(QStringLiteral("needAck"), 0)
        .add(QStringLiteral("cmd"), QStringLiteral("mouseEvent"))
        .add(QStringLiteral("type"), type)
        .add(QStringLiteral("x"), point.x())
        .add(QStringLiteral("y"), point.y())
        .add(QStringLiteral("w"), size.width())
        .add(QStringLiteral("h"), size.height())
        .add(QStringLiteral("name"), user->getName())
        .add(QStringLiteral("uid"), user->getId());
    session->sendOnlineDocCmd(writer.toString(), QString(), true);
}
