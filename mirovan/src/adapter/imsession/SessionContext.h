#pragma once
// What the signalling sessions read of the client context: the current user and class.
#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"

// Null before the context exists or while nobody is signed in.
inline User *sessionCurrentUser()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

// The current class's unique id (the "roomid" of tool commands); empty without a class.
inline QString sessionClassUniqueId()
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    return entry ? entry->getClassUniqueId() : QString();
}
