/*
 * Answers dotted-key lookups from a JSON file held in one shared object. A key is first given the
 * section of the current class mode, then walked part by part through the nested maps, and looked
 * up again under "default" when the first result is empty. The mode is read anew for each lookup,
 * so a change of class takes effect without reloading the file. The static getters all reach the
 * data through instance(), which loads it when needed.
 */
#include "Profile.h"

#include "ClientContext.h"
#include "logtext/LoggedMessage.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace {

// Without a context or a current class the mode is not asked for, and lookups go straight to the
// default section.
QString modePrefix()
{
    ClientContext *context = ClientContext::instance();
    if (!context || !context->getCurrentClass())
        return QStringLiteral("default.");
    switch (context->getClassMode()) {
    case 1:
        return QStringLiteral("1vs1.");
    case 2:
        return QStringLiteral("1vsN.");
    case 3:
        return QStringLiteral("largeClass.");
    case 4:
        return QStringLiteral("smallClass.");
    case 1000:
        return QStringLiteral("QMT.");
    default:
        return QStringLiteral("default.");
    }
}

QString qualify(const QString &key)
{
    // Global keys belong to no class mode and keep their own path.
    if (key.startsWith(QLatin1String("global")))
        return key;
    static const char *const prefixes[] = {"default.", "1vs1.", "1vsN.", "smallClass.", "largeClass.", "QMT."};
    for (const char *prefix : prefixes) {
        // The dot is part of the prefix, so a key that merely begins with such a word still gets a
        // section. The check ignores case, but the key is returned as written and walk matches
        // names exactly.
        if (key.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return key;
    }
    // In mode 1, "chat.width" becomes "1vs1.chat.width".
    return modePrefix() + key;
}

// The qualified key with its first dotted segment replaced by "default.".
QString defaultFallback(const QString &qualified)
{
    // The lazy match stops at the first dot, so "1vsN.chat.width" becomes "default.chat.width" and
    // the later parts stay.
    static const QRegularExpression firstSegment(QStringLiteral("^.*?\\."));
    QString fallback = qualified;
    fallback.replace(firstSegment, QStringLiteral("default."));
    return fallback;
}

} // namespace

Profile *Profile::instance()
{
    static std::unique_ptr<Profile> profile(new Profile());
    // A failed load leaves the flag false, so each later access tries the file again until it
    // parses.
    if (!profile->m_loaded)
        profile->load();
    return profile.get();
}

void Profile::load()
{
    ClientContext *context = ClientContext::instance();
    QString name = context ? context->getConfigValue(QStringLiteral("profile")) : QString();
    if (name.isEmpty())
        name = QStringLiteral("profile.ini");
    // cleanPath drops a trailing slash, and the one added back makes the prefix test below exact:
    // without it, "/opt/app2/x.ini" would pass as lying inside "/opt/app".
    QString folder = QDir::cleanPath(getApplicationDirPath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Cleaning resolves ".." before the test: from "/opt/app/", the name "../other.ini" gives
    // "/opt/other.ini" and is refused.
    m_path = QDir::cleanPath(folder + name);
    // The name may come from a class configuration of the server: it never reaches outside the
    // application folder.
    if (!m_path.startsWith(folder)) {
        qWarning().noquote() << "Profile::load: profile name leaves the application folder, using profile.ini: " +
                                    loggedMessage(name);
        m_path = folder + QStringLiteral("profile.ini");
    }
    m_text = readFileIfExists(m_path);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_text.toUtf8(), &error);
    // Empty text is a parse error too, so it leaves the profile unloaded and the root unchanged.
    if (error.error == QJsonParseError::NoError) {
        m_loaded = true;
        m_root = document.toVariant();
    }
}

bool Profile::walk(const QString &path, QVariant &found) const
{
    if (!m_loaded)
        return false;
    QVariant current = m_root;
    // Empty parts stay: two dots in a row name a member with an empty name.
    for (const QString &part : path.split(QLatin1Char('.'))) {
        // Checked before each step, not after the last, so the value found may have any type. With
        // {"default":{"a":1}}, "default.b" succeeds with an invalid value, while "default.b.c"
        // fails because "b" is not a map.
        if (current.type() != QVariant::Map)
            return false;
        current = current.toMap().value(part);
    }
    found = current;
    return true;
}

QString Profile::lookup(const QString &path, const QString &defaultValue) const
{
    QVariant found;
    if (!walk(path, found))
        return defaultValue;
    // An absent leaf is an empty text, not the default.
    return found.toString();
}

QStringList Profile::lookupList(const QString &path) const
{
    QVariant found;
    // A value of another type is treated like a missing one, which lets getList go on to the
    // default section.
    if (!walk(path, found) || found.type() != QVariant::List)
        return {};
    QStringList texts;
    for (const QVariant &element : found.toList())
        texts.append(element.toString());
    return texts;
}

QString Profile::getValue(const QString &key, const QString &defaultValue)
{
    const Profile *profile = instance();
    const QString qualified = qualify(key);
    // The empty default makes a failed walk and an empty value look alike, so both lead to the
    // fallback.
    const QString value = profile->lookup(qualified, QString());
    if (key.startsWith(QLatin1String("default")))
        return value.isEmpty() ? defaultValue : value;
    if (!value.isEmpty())
        return value;
    // The caller's default is used here only if the walk fails; an empty value in the default
    // section is returned as it is.
    return profile->lookup(defaultFallback(qualified), defaultValue);
}

QString Profile::getValueOrDefault(const QString &key, const QString &defaultValue)
{
    const QString value = getValue(key, defaultValue);
    // Catches the empty text that getValue can still return after its fallback.
    return value.isEmpty() ? defaultValue : value;
}

QStringList Profile::getList(const QString &key)
{
    const Profile *profile = instance();
    const QString qualified = qualify(key);
    const QStringList list = profile->lookupList(qualified);
    // A default key has no further section to try, so its list is returned even when empty.
    if (key.startsWith(QLatin1String("default")) || !list.isEmpty())
        return list;
    return profile->lookupList(defaultFallback(qualified));
}
