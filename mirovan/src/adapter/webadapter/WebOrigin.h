#pragma once
// Which pages may see the client's native objects: a page of the origin the client itself
// loaded, or of an origin the setting "webBridgeOrigins" names (";"-separated, such as
// "https://im.example.com"). An origin is scheme, host and port.
#include <QString>
#include <QUrl>

class WebKitFrame;

QString webOriginOf(const QUrl &url);
bool isBridgeOriginAllowed(const QString &pageOrigin, const QUrl &loadedUrl);
// The frame's document origin against the address loaded into it; logs a refusal.
bool mayInjectInto(WebKitFrame *frame, const QUrl &loadedUrl, const char *who);

// A page service's three hosts are settings: <prefix>Host (primary), <prefix>CdnHost (second
// CDN) and <prefix>AltHost (alternative CDN), with defaults in that order. After a "Bad
// Gateway", an address on the primary or second-CDN host moves to the alternative host, only
// the host changing; any other address gives an empty text.
QString badGatewaySwitchAddress(const QString &pageUrl, const QString &settingPrefix, const QStringList &defaults);
