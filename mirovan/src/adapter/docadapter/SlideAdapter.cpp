/*
 * Asks the class's teacher for a document sync through the shared session instance, and silently
 * gives up without a context, class, teacher id or session; a missing user only leaves the sender
 * id empty.
 */
#include "adapter/docadapter/SlideAdapter.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "model/ClassEntry.h"
#include "model/User.h"

void SlideAdapter::requestSync(const QString &aspects)
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry || entry->getTeacherId().isEmpty())
        return;
    DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance();
    if (!session)
        return;
    User *user = context->getCurrentUser();
    session->requestDocSync(docId_, aspects, user ? user->getId() : QString(), entry->getTeacherId());
}
