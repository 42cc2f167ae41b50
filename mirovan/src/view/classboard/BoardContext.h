#pragma once
// What the class board's parts read of the client context, in one place: the context may be gone
// while the process ends, so each answer has its default.
#include "ClientContext.h"
#include "model/User.h"
#include "view/common/ToastTipManager.h"

namespace boardcontext {

inline ClientContext *context()
{
    return ClientContext::instance();
}

inline User *currentUser()
{
    return context() ? context()->getCurrentUser() : nullptr;
}

inline int classMode()
{
    return context() ? context()->getClassMode() : 1;
}

inline QString config(const char *key)
{
    return context() ? context()->getConfigValue(QLatin1String(key)) : QString();
}

// A toast of a UI text key that closes by itself.
inline void autoToast(const char *key, int ms = 3000)
{
    ToastTipManager::instance()->makeToast(AutoCloseToast, QLatin1String(key), ms, nullptr);
}

} // namespace boardcontext
