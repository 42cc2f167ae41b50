/*
 * Holds the work behind the page methods that the bridges share, as free functions that keep no
 * record between calls. They read the class, the user and the settings from the client context,
 * pass work on to the updater, the desktop or a dialog, and return plain values for the bridge to
 * use. What a page sends is checked before it takes effect: a user record against the current
 * user's id, an external address against its scheme. lineSwitchAddress only computes an address;
 * loading it is left to the caller.
 */
#include "adapter/webadapter/PageBridgeCommon.h"

#include "ClientContext.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/json/Json.h"
#include "utils/viewutility/ViewUtility.h"
#include "utils/viewutility/WindowHost.h"
#include "win32/deviceid/CSeqIDGen.h"
#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <QDebug>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace pagebridge {

QString webClientDomain()
{
    // Without a context the result is empty, which lineSwitchAddress treats like a missing
    // setting.
    ClientContext *context = ClientContext::instance();
    return context ? context->getConfigValue(QStringLiteral("webClientDomain")) : QString();
}

QString lineSwitchAddress(const QString &url)
{
    const QString domain = webClientDomain();
    // Without the domain setting no address is known to be on a line of the web client.
    if (domain.isEmpty())
        return QString();
    auto has = [&url](const QString &part) { return url.contains(part, Qt::CaseInsensitive); };
    // "client." also matches the "nclient." and "xclient." labels, with or without a line prefix.
    const bool qualifies = has(QStringLiteral("client.") + domain) && !has(QStringLiteral("aly-client.") + domain)
                           && !has(QStringLiteral("aly-nclient.") + domain)
                           && !has(QStringLiteral("aly-xclient.") + domain);
    // An address already moved is refused here as well, so a load that fails again on the "aly-"
    // line is not switched a second time.
    if (!qualifies)
        return QString();
    // The order matters, because the shorter labels also occur inside the longer ones. With D for
    // the domain, "ak-nclient.D" must meet the first rule and become "aly-nclient.D"; if
    // "nclient." were tried first, the result would be "ak-aly-nclient.D".
    static const char *const rules[][2] = {{"ak-nclient.", "aly-nclient."}, {"ak-xclient.", "aly-xclient."},
                                           {"ak-client.", "aly-client."},   {"nclient.", "aly-nclient."},
                                           {"xclient.", "aly-xclient."},    {"client.", "aly-client."}};
    QString target = url;
    for (const auto &rule : rules) {
        const QString from = QString::fromLatin1(rule[0]) + domain;
        if (has(from)) {
            target.replace(from, QString::fromLatin1(rule[1]) + domain, Qt::CaseInsensitive);
            // One rule at most is applied. Going on, "nclient." would match again inside the new
            // "aly-nclient." and add the prefix twice.
            break;
        }
    }
    return target;
}

void startManualUpdateCheck()
{
    QString language = ClientContext::instance()->getLanguage();
    // The updater is given "cn" where the client's setting says "ch"; other languages pass through
    // unchanged.
    if (language.compare(QLatin1String("ch"), Qt::CaseInsensitive) == 0)
        language = QStringLiteral("cn");
    // Room for 32 characters and the closing zero. Zeroed at the start, it reads as an empty text
    // if nothing is written into it.
    char guid[33] = {};
    getDeviceGuid(guid, sizeof guid);
    QWidget *window = windowHost().mainWindow();
    // An argument list by absolute path, never a command line through the shell's parsing.
    const QStringList arguments = {QStringLiteral("--mode=manual"), QStringLiteral("--action=checkupdate"),
                                   QStringLiteral("--guid=%1").arg(QString::fromLatin1(guid)),
                                   QStringLiteral("--masterpid=%1").arg(win32::currentProcessId()),
                                   QStringLiteral("--lang=%1").arg(language),
                                   QStringLiteral("--masterhwnd=%1").arg(window ? win32::hwndOf(window) : 0)};
    const QString updater = win32::companionProgramPath(QStringLiteral("tovrin.exe"));
    // With an empty path nothing is started, and the caller is not told.
    if (!updater.isEmpty())
        win32::startDetached(updater, arguments);
}

QString classroomInfoJson()
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    User *user = context ? context->getCurrentUser() : nullptr;
    if (!entry || !user)
        return QString();
    // Escaped by the JSON writer: a quote in a name cannot end the text or add members.
    JsonObjectWriter userInfo;
    userInfo.add(QStringLiteral("id"), user->getId()).add(QStringLiteral("userName"), user->getName());
    // userInfo is already finished JSON, so it goes in raw as a nested object and not as a quoted
    // text.
    return JsonObjectWriter()
        .add(QStringLiteral("classRoomId"), entry->getId())
        .addRaw(QStringLiteral("userInfo"), userInfo.toString())
        .toString();
}

bool updateCurrentUserFromPage(const QString &userJson, const QString &who)
{
    // This parsed copy serves the log alone, so that the token can be taken out of it; the values
    // to store are read from the original text below. Text that is not a JSON object is logged as
    // "{}".
    QJsonObject logged = QJsonDocument::fromJson(userJson.toUtf8()).object();
    logged.remove(QStringLiteral("token"));
    qDebug().noquote() << who + QStringLiteral("::updateuserinfo:")
                       << loggedMessage(QString::fromUtf8(QJsonDocument(logged).toJson(QJsonDocument::Compact)));
    Json json(userJson);
    const QString id = json.getString(QStringLiteral("id"));
    const QString type = json.getString(QStringLiteral("type"));
    const QString token = json.getString(QStringLiteral("token"));
    const QString name = json.getString(QStringLiteral("name"));
    const QString avatar = json.getString(QStringLiteral("avatar"));
    const QString mobile = json.getString(QStringLiteral("mobile"));
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    // Reported as true, since false is reserved for a record that names a different user.
    if (!user)
        return true;
    // Must stay ahead of the setters, so that a refused record changes nothing. A record without
    // an id is taken as meant for the current user.
    if (!id.isEmpty() && id != user->getId())
        return false;
    // An empty value counts as not given, here and for the fields below, so a page cannot blank a
    // field this way.
    if (!avatar.isEmpty())
        user->setAvatar(avatar);
    if (!name.isEmpty())
        user->setName(name);
    if (!type.isEmpty())
        user->setType(type);
    if (!token.isEmpty())
        user->setToken(token);
    if (!mobile.isEmpty())
        user->setMobile(mobile);
    context->saveCurrentUser();
    return true;
}

bool openExternalWebUrl(const QString &absoluteUrl, const QString &who)
{
    const QUrl url(absoluteUrl, QUrl::TolerantMode);
    // Only web addresses leave the client: a page may not start programs or open files.
    const QString scheme = url.scheme().toLower();
    bool result = false;
    // An address without a scheme has an empty one and is refused too. The result tells whether
    // the desktop accepted the request, not whether the page opened.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        result = QDesktopServices::openUrl(url);
    else
        qWarning().noquote() << who + QStringLiteral("::openUrlByExternal refuses the scheme")
                             << loggedMessage(scheme);
    qDebug().noquote() << who + QStringLiteral("::openUrlByExternal result:") << result;
    return result;
}

int confirmDialogOutcome(const QString &hintText, int dlgType)
{
    if (dlgType == 1)
        return popInquiryDlg(hintText, QString(), windowHost().mainWindow()) ? 1 : 0;
    if (dlgType == 2) {
        popTipDialog(hintText, true, windowHost().mainWindow());
        return 1;
    }
    return 0;
}

bool isScriptFunctionName(const QString &name)
{
    // Compiled once and reused. "window.stuList.show" matches, while an empty text, "a..b" and
    // "show()" do not.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*(\\.[A-Za-z_$][A-Za-z0-9_$]*)*$"));
    return pattern.match(name).hasMatch();
}

namespace {

// False when the query has no "token" item.
bool dropTokenValue(QUrlQuery &query)
{
    if (!query.hasQueryItem(QStringLiteral("token")))
        return false;
    // One item without a value replaces however many there were, so the log still shows that a
    // token was present.
    query.removeAllQueryItems(QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("token"), QString());
    return true;
}

} // namespace

QString urlForLog(const QString &url)
{
    QUrl parsed(url, QUrl::TolerantMode);
    QUrlQuery query(parsed);
    bool dropped = dropTokenValue(query);
    if (dropped)
        parsed.setQuery(query);
    // A page routed behind "#" has its items in the fragment, the token among them.
    const QString fragment = parsed.fragment(QUrl::FullyEncoded);
    // For the fragment "/room?token=abc&id=5" the mark is at index 5: "/room?" is kept as it is,
    // the rest is read as a query, and the token loses its value.
    const int mark = fragment.indexOf(QLatin1Char('?'));
    if (mark >= 0) {
        QUrlQuery routed(fragment.mid(mark + 1));
        if (dropTokenValue(routed)) {
            parsed.setFragment(fragment.left(mark + 1) + routed.toString(QUrl::FullyEncoded));
            dropped = true;
        }
    }
    // With no token found the text is logged as it was given, not in the form the URL parser would
    // write.
    return loggedMessage(dropped ? parsed.toString() : url);
}

} // namespace pagebridge
