/*
 * Turns SDK error codes into text and decides which of them are worth another try.
 */
#include "adapter/zegoadapter/ZegoErrors.h"

#include <media/zego/ZegoAVKit.h>

QString zegoErrorText(int code)
{
    // Zero-filled, so the result is an empty string if the SDK writes nothing.
    char buffer[256] = {};
    ZEGO::BASE::getErrorMsg(unsigned(code), buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

bool isRetryableZegoError(int code)
{
    using Test = bool (*)(unsigned int);
    static const Test kClasses[] = {
        &ZEGO::BASE::IsInitSDKError,          &ZEGO::BASE::IsNotLoginError,
        &ZEGO::BASE::IsMediaServerNetWorkError, &ZEGO::BASE::IsLogicServerNetWrokError,
        &ZEGO::BASE::IsMixStreamNotExistError, &ZEGO::BASE::IsPlayStreamNotExistError,
        &ZEGO::BASE::IsPublishBadNameError,   &ZEGO::BASE::IsPublishStopError,
        &ZEGO::BASE::IsPlayForbidError,       &ZEGO::BASE::IsDNSResolveError,
        &ZEGO::BASE::IsNetworkUnreachError,   &ZEGO::BASE::IsHttpProtocolError,
        &ZEGO::BASE::IsReqFrequencyLimitError, &ZEGO::BASE::IsLiveRoomError,
        &ZEGO::BASE::IsManualKickoutError,    &ZEGO::BASE::IsRoomSessionError,
    };
    // The first class that matches ends the scan; a code that fits none of them is not retried.
    for (Test test : kClasses)
        if (test(unsigned(code)))
            return true;
    return false;
}
