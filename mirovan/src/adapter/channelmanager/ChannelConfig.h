#pragma once
// Login configurations of the classroom signalling channel, built afresh from the current user,
// class and settings at every call: the page form (hidden control page and chat page) and the
// native form (signalling library). Beside them, where the signalling server, its control page
// and the page's released local copy are.
#include <QString>

class ChannelConfig
{
public:
    // Page form: "NULL" without a current user or class, empty without any server address.
    QString getConfigStr(const QString &channelType, const QString &address);
    // Page-form room information; empty without a current class.
    QString getRoomConfigStr();
    // Native form; empty without a current user or class, or with an empty address.
    QString getNativeConfigStr(const QString &address);

    // The configuration for a log line: the user's "token" and "code" left out.
    static QString withoutSecrets(const QString &configText);
    // A text the page cannot take percent-encoded inside its quoted call.
    static bool needsBase64(const QString &text);
    static QString roleCode(const QString &role);
    static int classModeCode(int classMode);
};

// The writable data location followed by "/assets", created when missing; empty on failure.
QString getLocalAssetsDir();
// The local control page file; empty when the folder is.
QString getLocalControlPagePath();
// The server's control page: the "imPageUrl" address with "?pcnewarch=1".
QString getImPageUrl();
// The "imserverUrl" address ending in "/"; empty when the table has none.
QString getImServerUrl();
// The secure form of getImServerUrl: "https", and no explicit port for a ".com" host.
QString getImServerHttpsUrl();
