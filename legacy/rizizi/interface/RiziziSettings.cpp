/*
 * Copies values from an ini file into the ParloSettings singleton, section by section. Each entry
 * is checked separately, so a bad one logs a warning while the others still apply. Numbers go
 * through positive(), whose fallback is the setting's current value, so a missing entry writes
 * back what was already there. loadOnce guards load with a flag, while load can be repeated with
 * any path.
 */
#include "interface/RiziziSettings.h"

#include "interface/VirovovuLog.h"
#include "parlo/ParloSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A positive whole number, or `fallback` with an error line naming the key.
int positive(const QSettings &ini, const char *key, int fallback)
{
    if (!ini.contains(QLatin1String(key)))
        return fallback;
    bool ok = false;
    // The whole text must be a number: "30s" fails to parse, and "0" parses but is refused by the
    // range check.
    const int value = ini.value(QLatin1String(key)).toString().toInt(&ok);
    if (ok && value > 0)
        return value;
    qWarning("[virovovu] rizizi.ini: %s is not a positive number; %d kept", key, fallback);
    return fallback;
}

} // namespace

QString RiziziSettings::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/rizizi.ini");
}

void RiziziSettings::loadOnce()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before loading, so a file that could not be read is not tried again.
    loaded = true;
    load(filePath());
}

bool RiziziSettings::load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        qWarning("[virovovu] rizizi.ini cannot be read: %s", qUtf8Printable(path));
        return false;
    }
    parlo::ParloSettings &net = parlo::ParloSettings::instance();

    if (ini.contains(QStringLiteral("lbs/ports"))) {
        // A list of several values is read as a list, a single one as text.
        QStringList texts = ini.value(QStringLiteral("lbs/ports")).toStringList();
        // An unquoted 6000,80 already arrives as two texts; a quoted "6000,80" is one and is split
        // here.
        if (texts.size() == 1)
            texts = texts.first().split(QLatin1Char(','), Qt::SkipEmptyParts);
        std::vector<unsigned short> ports;
        bool ok = !texts.isEmpty();
        for (const QString &text : qAsConst(texts)) {
            const uint port = text.trimmed().toUInt(&ok);
            // One bad entry rejects the whole list: with 6000,70000 neither port is used.
            if (!ok || port == 0 || port > 65535) {
                ok = false;
                break;
            }
            ports.push_back(static_cast<unsigned short>(port));
        }
        if (ok)
            net.setLbs(net.lbsHost(), ports);
        else
            qWarning("[virovovu] rizizi.ini: lbs/ports is not a list of ports; the default kept");
    }

    ini.beginGroup(QStringLiteral("times"));
    net.setConnectCheck(positive(ini, "connect_check_ms", net.connectCheckIntervalMs()),
                        positive(ini, "connect_checks", net.connectChecks()));
    net.setHeartbeatIntervalMs(positive(ini, "heartbeat_ms", net.heartbeatIntervalMs()));
    net.setLoginTimes(positive(ini, "login_timeout_ms", net.loginTimeoutMs()),
                      positive(ini, "relogin_delay_ms", net.reloginDelayMs()));
    ini.endGroup();

    ini.beginGroup(QStringLiteral("keys"));
    if (ini.contains(QStringLiteral("key"))) {
        const QByteArray hex = ini.value(QStringLiteral("key")).toString().toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // fromHex skips characters that are not hex digits, so sizes alone prove little: 63 digits
        // and one "z" still make 32 bytes. Encoding the bytes again exposes the difference.
        if (hex.size() == 64 && bytes.size() == 32 && bytes.toHex() == hex.toLower()) {
            std::array<unsigned char, 32> key{};
            std::copy(bytes.cbegin(), bytes.cend(), key.begin());
            net.setKey(key);
        } else {
            qWarning("[virovovu] rizizi.ini: keys/key is not 64 hex digits; the default kept");
        }
    }
    if (ini.contains(QStringLiteral("mode4_key"))) {
        const QString key = ini.value(QStringLiteral("mode4_key")).toString();
        bool ok = key.size() == 32;
        // isLetterOrNumber also accepts letters beyond ASCII; the limit of 128 keeps one byte per
        // character, so the stored key is 32 bytes long.
        for (const QChar c : key)
            ok = ok && c.unicode() < 128 && c.isLetterOrNumber();
        if (ok)
            net.setMode4Key(key.toStdString());
        else
            qWarning("[virovovu] rizizi.ini: keys/mode4_key is not 32 letters and digits; the default kept");
    }
    ini.endGroup();
    // Refused entries do not change the result, which only tells whether the file could be read.
    return true;
}
