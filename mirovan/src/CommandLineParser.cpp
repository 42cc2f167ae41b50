/*
 * Turns the launch URL given as the second program argument into state on the client context.
 * Control runs from the start mode check, through picking the argument, to the scheme check and
 * the query items, which are applied one after another. A false result therefore does not undo
 * items stored before the failing one. The parser keeps no state of its own, and the text form
 * used for logging is built separately, so masking never alters what is stored.
 */
#include "CommandLineParser.h"

#include "ClientContext.h"
#include "logtext/LoggedMessage.h"
#include "utils/log/SecretMask.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Written in lower case because it is compared with the lowered scheme of the URL.
const QString kNbcrScheme = QStringLiteral("nbcr");

// Query items whose whole value never reaches the log: the signature and the user record
// (which carries the token), and credentials given as items of their own.
bool isSecretItem(const QString &key)
{
    // Compared with the whole item name; the values of other items are still passed through
    // maskSecrets by maskedUrlText.
    static const QStringList secrets = {QStringLiteral("usign"), QStringLiteral("user"),
                                        QStringLiteral("token"), QStringLiteral("password")};
    return secrets.contains(key, Qt::CaseInsensitive);
}

// "user" and "class" are percent-encoded Base64 when "encodedata" is "1".
QString decodeItem(const QString &value, bool encoded)
{
    // Percent decoding has to come first, because the escapes wrap the Base64 text: "YQ%3D%3D"
    // becomes "YQ==" and then "a".
    return encoded ? base64DecodeText(percentDecodeText(value)) : value;
}

// Lets a URL carry JSON with single quotes: {'id':'7'} becomes {"id":"7"}.
QString singleToDoubleQuotes(QString text)
{
    return text.replace(QLatin1Char('\''), QLatin1Char('"'));
}

} // namespace

bool CommandLineParser::parse(const QStringList &arguments)
{
    ClientContext *context = ClientContext::instance();
    if (!context) {
        qCritical() << "CommandLineParser::parse: no client context";
        return false;
    }
    const QString startMode = context->getConfigValue(QStringLiteral("startMode"));
    // Any other start mode ends the start-up here, before the arguments are looked at.
    if (startMode != QLatin1String("web")) {
        qDebug().noquote() << "CommandLineParser::parse: startMode is not web:" << startMode;
        return false;
    }
    qDebug() << "parseCommandLineFromWeb:web mode";
    // The program path is the first entry, so a size of 1 means that no launch URL was given.
    if (arguments.size() > 1)
        return parseCommandLineDirectFromWeb(arguments);

    // A web start without a URL is not an error: the configured mode is switched and the start-up
    // goes on with no user or class taken from a URL.
    context->setConfigValue(QStringLiteral("startMode"), QStringLiteral("isolated"));
    qDebug() << "change mode to isolated";
    return true;
}

bool CommandLineParser::parseCommandLineDirectFromWeb(const QStringList &arguments)
{
    qDebug().noquote() << QStringLiteral("arg num: ") + QString::number(arguments.size());
    // Repeated here because the method is public and at(1) needs a second entry.
    if (arguments.size() < 2)
        return false;
    return parseInfoFromUrl(arguments.at(1));
}

bool CommandLineParser::parseInfoFromUrl(const QString &text)
{
    // The URL and the texts it carries come from a web page: each is logged on one bounded line.
    qDebug().noquote() << QStringLiteral("CommandLineFromWeb arg:") + loggedMessage(maskedUrlText(text));
    if (text.isEmpty())
        return false;
    ClientContext *context = ClientContext::instance();
    if (!context) {
        qCritical() << "CommandLineParser::parseInfoFromUrl: no client context";
        return false;
    }

    // Tolerant parsing corrects small mistakes, such as a stray percent sign, where strict parsing
    // would reject the URL.
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    const QString appName = getApplicationName();
    const QString schemeConfig = context->getConfigValue(QStringLiteral("scheme"));
    qDebug().noquote() << QStringLiteral("--====== parseInfoFromUrl:url.scheme():") + scheme;
    qDebug().noquote() << QStringLiteral("--====== parseInfoFromUrl:appname:") + appName;
    qDebug().noquote() << QStringLiteral("--====== parseInfoFromUrl:schemeConfig:") + schemeConfig;

    // The configured scheme is compared as stored, so one written with capitals never matches.
    const QString lowered = scheme.toLower();
    // One match out of three is enough: the application name, the fixed scheme or the configured
    // one.
    if (lowered != appName.toLower() && lowered != kNbcrScheme && lowered != schemeConfig) {
        qDebug() << "--parseCommandLineFromWeb nbcr fail";
        qDebug().noquote() << QStringLiteral("--parseCommandLineFromWeb scheme:") + scheme;
        qDebug().noquote() << QStringLiteral("--parseCommandLineFromWeb appname:") + appName;
        return false;
    }
    if (!url.hasQuery())
        return true;

    const QUrlQuery query(url);
    const QString appItem = QStringLiteral("app");
    // Presence is tested apart from the value: an absent item keeps the current id, while "app="
    // passes on an empty text.
    if (query.hasQueryItem(appItem)) {
        const QString app = query.queryItemValue(appItem);
        // Two single quotes stand for an empty quoted text and leave the current id alone.
        if (app != QLatin1String("''")) {
            qDebug().noquote() << QStringLiteral("--app:") + loggedMessage(app);
            context->setAppId(singleToDoubleQuotes(app));
        }
    }

    const QString usignItem = QStringLiteral("usign");
    if (query.hasQueryItem(usignItem)) {
        // Only the label is logged, since the value is one of the secret items.
        qDebug() << "--usign:";
        context->setUsign(singleToDoubleQuotes(query.queryItemValue(usignItem)), true);
    }

    // Must be read before "user" and "class", whose decoding depends on it. An absent item gives
    // an empty text, and anything but exactly "1" means not encoded.
    const QString encodedata = query.queryItemValue(QStringLiteral("encodedata"));
    qDebug().noquote() << QStringLiteral("--encodedata:") + loggedMessage(encodedata);
    const bool encoded = encodedata == QLatin1String("1");

    const QString userItem = QStringLiteral("user");
    if (query.hasQueryItem(userItem)) {
        const QString user = decodeItem(query.queryItemValue(userItem), encoded);
        qDebug().noquote() << QStringLiteral("--user:") + loggedMessage(maskSecrets(user));
        context->setCurrentUser(user);
        // The setter's outcome is judged by reading the user back: null counts as a parse error
        // and ends the start-up.
        if (!context->getCurrentUser()) {
            qCritical() << "ParseCommandLineFromWeb: user info parse error";
            return false;
        }
    }

    const QString classItem = QStringLiteral("class");
    // Handled after the user, so a class that fails to parse returns false with the user already
    // set.
    if (query.hasQueryItem(classItem)) {
        const QString classJson = decodeItem(query.queryItemValue(classItem), encoded);
        // The class record may carry credentials too, which never reach the log.
        qDebug().noquote() << QStringLiteral("--class:") + loggedMessage(maskSecrets(classJson));
        context->setCurrentClass(classJson);
        if (!context->getCurrentClass()) {
            qCritical() << "ParseCommandLineFromWeb: class info parse error";
            return false;
        }
    }
    return true;
}

QString CommandLineParser::maskedUrlText(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    // SingleApplication also passes plain arguments such as the program path through here; without
    // a query the whole text is masked as one piece.
    if (!url.hasQuery())
        return maskSecrets(text);

    QStringList items;
    // The list keeps order and repeated names, so a second "user" item is blanked just like the
    // first.
    const auto pairs = QUrlQuery(url).queryItems();
    for (const auto &item : pairs) {
        // The name stays visible and only the value goes: "usign=abc" is logged as "usign=".
        const QString value = isSecretItem(item.first) ? QString() : maskSecrets(item.second);
        items << item.first + QLatin1Char('=') + value;
    }
    // The original query and fragment are removed before the masked ones are appended; otherwise
    // the raw values would appear in the result.
    QString masked = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment) + QLatin1Char('?') +
                     items.join(QLatin1Char('&'));
    if (url.hasFragment())
        masked += QLatin1Char('#') + maskSecrets(url.fragment());
    return masked;
}
