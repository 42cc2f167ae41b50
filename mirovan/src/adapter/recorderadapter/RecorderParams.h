#pragma once
// The recorder credentials passed on a recorder's command line, in their order there. The sign
// key (for TRTC the user signature) is never logged.
#include <QString>

struct RecorderParams
{
    QString sdkAppId; // "-sdkAppId"
    QString signKey;  // "-signKey"
    QString userId;   // "-userId"
    QString appId;    // "-appId"
    QString bizId;    // "-bizId"

    void clear() { *this = RecorderParams(); }
};
