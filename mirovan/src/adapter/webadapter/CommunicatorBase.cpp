#include "adapter/webadapter/CommunicatorBase.h"

void CommunicatorBase::setLoginState(bool state)
{
    if (m_loginState == state)
        return;
    m_loginState = state;
    onLoginStateChanged(state);
}
