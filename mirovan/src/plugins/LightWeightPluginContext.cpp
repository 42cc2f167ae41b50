/*
 * Answers one status check with a single signal of the notification centre, chosen by the entry's
 * status and the current user's role; a null entry emits nothing.
 */
#include "plugins/LightWeightPluginContext.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"

#include <QDebug>

void LightWeightPluginContext::checkRoomStatus(ClassEntry *entry)
{
    qDebug() << "LightWeightPluginContext::checkRoomStatus";
    if (!entry)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    if (entry->getStatus() == 2) {
        const ClientContext *context = ClientContext::instance();
        const User *user = context ? context->getCurrentUser() : nullptr;
        // Without a client context or current user this test fails, and the start request goes
        // out.
        if (user && user->isAssistant()) {
            emit hub->signal_classStatusUpdated(entry);
            return;
        }
        qDebug() << "LightWeightPluginContext::checkRoomStatus:request start class";
        emit hub->signal_startClassReq(entry);
        return;
    }
    qDebug() << "LightWeightPluginContext::checkRoomStatus:emit signal_classStatusUpdated";
    emit hub->signal_classStatusUpdated(entry);
}
