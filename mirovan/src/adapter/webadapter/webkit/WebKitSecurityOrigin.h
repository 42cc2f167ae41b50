#pragma once
// Where a frame's document came from: what injection checks compare with the loaded address.
#include <QString>

struct WebKitSecurityOrigin
{
    QString scheme;
    QString host;
    int port = -1;
};
