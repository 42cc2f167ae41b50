/*
 * Builds the login and room settings of the signalling channel as JSON text and works out the
 * server addresses and local page path that go with them. Both login forms read the current user
 * and class from ClientContext and fill their maps through shared helpers, so a member added to
 * such a helper reaches both. The page form encodes name and avatar and sends the role as stored,
 * while the native form keeps those texts plain and turns role and class mode into codes. Missing
 * input gives a placeholder or an empty text, which callers have to test for.
 */
#include "adapter/channelmanager/ChannelConfig.h"

#include "ClientContext.h"
#include "adapter/business/HostUrlCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/json/Json.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVariantMap>

namespace {

// Institution 0 gets the token behind "Bearer ", any other institution the bare token: "abc"
// becomes "Bearer abc" for id 0 and stays "abc" for id 12. Neither pointer is checked, so callers
// rule out null first.
QString bearerText(const ClassEntry *entry, const User *user)
{
    return entry->getInstitutionId() == 0 ? QStringLiteral("Bearer ") + user->getToken() : user->getToken();
}

// "code" for a command lesson, else "token".
void insertCredential(QVariantMap &map, const ClassEntry *entry, const User *user)
{
    if (entry->isCommandLesson())
        Json::insertString(map, QStringLiteral("code"), entry->command());
    else
        Json::insertString(map, QStringLiteral("token"), bearerText(entry, user));
}

// A setting that does not parse as an integer counts as 0, the empty text included: "2" gives 2,
// "on" gives 0.
int logMode(ClientContext *context)
{
    bool ok = false;
    const int mode = context->getConfigValue(QStringLiteral("imtestmode")).toInt(&ok);
    return ok ? mode : 0;
}

// The match is exact, so a value such as "en_US" gives 0.
int languageCode(ClientContext *context)
{
    return context->getLanguage() == QLatin1String("en") ? 1 : 0;
}

// Status 1 and 2 give 1; other values give 2, among them the 3 that MsgChannelManager::onClassEnd
// sets.
int playMode(const ClassEntry *entry)
{
    const int status = entry->getStatus();
    return status == 1 || status == 2 ? 1 : 2;
}

// The members shared by the page-form room information and the native "room" object.
QVariantMap roomMap(ClientContext *context, const ClassEntry *entry)
{
    QVariantMap room;
    // Group name and id are passed on here even when empty, whereas getConfigStr leaves empty ones
    // out.
    Json::insertString(room, QStringLiteral("groupName"), context->groupName());
    Json::insertString(room, QStringLiteral("groupId"), context->groupId());
    Json::insertString(room, QStringLiteral("roomid"), entry->getClassUniqueId());
    Json::insertInt(room, QStringLiteral("playmode"), playMode(entry));
    Json::insertString(room, QStringLiteral("institutionid"), QString::number(entry->getInstitutionId()));
    return room;
}

void insertClientMembers(QVariantMap &map, ClientContext *context)
{
    Json::insertInt(map, QStringLiteral("language"), languageCode(context));
    Json::insertInt(map, QStringLiteral("logmode"), logMode(context));
    Json::insertString(map, QStringLiteral("clientType"), QStringLiteral("win"));
    Json::insertString(map, QStringLiteral("clientVersion"), ClientContext::getClientVersion());
}

} // namespace

// User and class are tested before the address, so when all are missing the result is the text
// "NULL". That text is not empty, so a caller testing isEmpty() alone would take it for a
// configuration.
QString ChannelConfig::getConfigStr(const QString &channelType, const QString &address)
{
    ClientContext *context = ClientContext::instance();
    User *user = context->getCurrentUser();
    ClassEntry *entry = context->getCurrentClass();
    if (!user || !entry)
        return QStringLiteral("NULL");
    const QString serverAddress = address.isEmpty() ? getImServerUrl() : address;
    if (serverAddress.isEmpty())
        return QString();

    QString name = user->getName();
    const QString avatar = user->getAvatar();
    // One flag covers both fields because the single "encodetype" member speaks for the whole user
    // object: a name like "Ann (2)" makes the avatar base64 too. It is computed from the name as
    // stored, before cleanTextForScript works on it.
    const bool base64 = needsBase64(name) || needsBase64(avatar);
    cleanTextForScript(name);

    QVariantMap userMap;
    Json::insertString(userMap, QStringLiteral("userid"), user->getId());
    Json::insertString(userMap, QStringLiteral("role"), user->getType());
    insertCredential(userMap, entry, user);
    if (base64) {
        qInfo().noquote() << "ChannelConfig::getConfigStr:base64 encode";
        Json::insertString(userMap, QStringLiteral("username"), base64EncodeText(name));
        Json::insertString(userMap, QStringLiteral("avatar"), base64EncodeText(avatar));
    } else {
        Json::insertString(userMap, QStringLiteral("username"), percentEncodeText(name));
        Json::insertString(userMap, QStringLiteral("avatar"), percentEncodeText(avatar));
    }

    QVariantMap map;
    Json::insertString(map, QStringLiteral("address"), serverAddress);
    Json::insertString(map, QStringLiteral("channeltype"), channelType);
    insertClientMembers(map, context);
    if (!context->groupName().isEmpty())
        Json::insertString(map, QStringLiteral("groupName"), context->groupName());
    if (!context->groupId().isEmpty())
        Json::insertString(map, QStringLiteral("groupId"), context->groupId());
    Json::insertMap(map, QStringLiteral("user"), userMap);
    // The member is present for base64 only; its absence tells the reader that name and avatar are
    // percent-encoded.
    if (base64)
        Json::insertString(map, QStringLiteral("encodetype"), QStringLiteral("base64"));
    return Json::mapToString(map);
}

QString ChannelConfig::getRoomConfigStr()
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context->getCurrentClass();
    if (!entry)
        return QString();
    QVariantMap room = roomMap(context, entry);
    // The class mode goes out unmapped here, while getNativeConfigStr sends its code: mode 4 is 4
    // here and 7 there.
    Json::insertInt(room, QStringLiteral("classmode"), context->getClassMode());
    return Json::mapToString(room);
}

// The address must be given: unlike getConfigStr, this form does not fall back to getImServerUrl.
QString ChannelConfig::getNativeConfigStr(const QString &address)
{
    ClientContext *context = ClientContext::instance();
    User *user = context->getCurrentUser();
    ClassEntry *entry = context->getCurrentClass();
    if (!user || !entry || address.isEmpty())
        return QString();

    QVariantMap userMap;
    Json::insertString(userMap, QStringLiteral("userid"), user->getId());
    // Name and avatar go in as stored, so this form carries no "encodetype".
    Json::insertString(userMap, QStringLiteral("username"), user->getName());
    insertCredential(userMap, entry, user);
    Json::insertString(userMap, QStringLiteral("role"), roleCode(user->getType()));
    Json::insertString(userMap, QStringLiteral("avatar"), user->getAvatar());

    QVariantMap room = roomMap(context, entry);
    Json::insertInt(room, QStringLiteral("classmode"), classModeCode(context->getClassMode()));

    QVariantMap map;
    Json::insertString(map, QStringLiteral("address"), address);
    Json::insertString(map, QStringLiteral("channeltype"), QStringLiteral("1"));
    insertClientMembers(map, context);
    Json::insertMap(map, QStringLiteral("user"), userMap);
    Json::insertMap(map, QStringLiteral("room"), room);
    return Json::mapToString(map);
}

QString ChannelConfig::withoutSecrets(const QString &configText)
{
    // An empty configuration is logged as the empty text it is, not as an empty object.
    if (configText.isEmpty())
        return configText;
    // Text that is not a JSON object parses to an empty one, so the "NULL" of getConfigStr comes
    // out as "{}".
    QJsonObject config = QJsonDocument::fromJson(configText.toUtf8()).object();
    QJsonObject user = config.value(QStringLiteral("user")).toObject();
    user.remove(QStringLiteral("token"));
    user.remove(QStringLiteral("code"));
    // The stripped user is a copy and has to be put back. Without the test, a configuration
    // lacking "user" would gain an empty one.
    if (config.contains(QStringLiteral("user")))
        config.insert(QStringLiteral("user"), user);
    return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

bool ChannelConfig::needsBase64(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(','))
            return true;
    }
    return false;
}

// Any role other than the two named gives "1", an empty one included. The match is case-sensitive.
QString ChannelConfig::roleCode(const QString &role)
{
    if (role == QLatin1String("student"))
        return QStringLiteral("2");
    if (role == QLatin1String("assistant"))
        return QStringLiteral("3");
    return QStringLiteral("1");
}

// Modes 5 and 6 share one code, and modes without a case, such as 0 and 3, become 1, so a code
// cannot be turned back into its mode.
int ChannelConfig::classModeCode(int classMode)
{
    switch (classMode) {
    case 1:
        return 0;
    case 2:
        return 3;
    case 4:
        return 7;
    case 5:
    case 6:
        return 5;
    default:
        return 1;
    }
}

QString getLocalAssetsDir()
{
    QString dataDir;
    if (!StandardPath::getDataLocationPath(dataDir))
        return QString();
    const QString assets = dataDir + QStringLiteral("/assets");
    // mkpath also succeeds when the folder already exists, so repeated calls are fine.
    if (!QDir().mkpath(assets))
        return QString();
    return assets;
}

QString getLocalControlPagePath()
{
    const QString assets = getLocalAssetsDir();
    return assets.isEmpty() ? QString() : assets + QStringLiteral("/control.html");
}

// The suffix starts a query, so the table's address must not bring one of its own.
QString getImPageUrl()
{
    return HostUrlCenter::instance()->getUrl(QStringLiteral("imPageUrl")) + QStringLiteral("?pcnewarch=1");
}

QString getImServerUrl()
{
    QString url = HostUrlCenter::instance()->getUrl(QStringLiteral("imserverUrl"));
    // An empty address stays empty instead of becoming "/", because callers use emptiness to
    // detect a missing server.
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')) && !url.endsWith(QLatin1Char('\\')))
        url += QLatin1Char('/');
    return url;
}

QString getImServerHttpsUrl()
{
    const QString plain = getImServerUrl();
    if (plain.isEmpty())
        return QString();
    // Read as an address, not cut at the text's last ":": that would drop a path behind the port.
    QUrl url(plain);
    if (!url.isValid() || url.host().isEmpty()) {
        qWarning().noquote() << "getImServerHttpsUrl: not an address:" << plain;
        return QString();
    }
    // Schemes other than "http" are kept as they are.
    if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("https"));
    // Named service hosts answer TLS on the standard port; an address host keeps its port.
    if (url.host().endsWith(QLatin1String(".com")))
        url.setPort(-1);
    // For a host with port 8080, the port is gone by now if the name ends in ".com" and still
    // there for a numeric host; a path is kept in both cases.
    QString secure = url.toString();
    if (!secure.endsWith(QLatin1Char('/')))
        secure += QLatin1Char('/');
    return secure;
}
