#include "common/UpdateHistory.h"

#include <QDebug>
#include <QFile>
#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("history");

QDateTime readTime(const QSettings &s, const QString &key)
{
    return QDateTime::fromSecsSinceEpoch(qint64(s.value(key).toString().toUInt()));
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void UpdateHistory::load(const QString &path)
{
    path_ = path;
    qInfo() << QStringLiteral("parse history config, path:%1").arg(path);
    if (!QFile::exists(path)) {
        exists_ = false;
        qInfo() << QStringLiteral("history confit not exists");
        return;
    }
    exists_ = true;
    QSettings s(path, QSettings::IniFormat);
    s.setIniCodec("UTF8");
    s.beginGroup(kGroup);
    destVersion_ = s.value(QStringLiteral("DestVesion")).toString();
    preVersion_ = s.value(QStringLiteral("PreVersion")).toString();
    lastNotifyTime_ = readTime(s, QStringLiteral("LastNotifyTime"));
    lastUpgradeTime_ = readTime(s, QStringLiteral("LastUpgradeTime"));
    notified_ = s.value(QStringLiteral("Notified"), false).toBool();
    cancelled_ = s.value(QStringLiteral("Cancelled"), false).toBool();
    lastUpgradeStatus_ = s.value(QStringLiteral("LastUpgradeStatus")).toString().toUInt();
    s.endGroup();
    qInfo() << QStringLiteral("history confit: dest_version:%1, pre_version:%2, lastnotfy:%3, lastupgrade:%4, "
                              "notifyed_to_user:%5, user_cancelled:%6, lastupgradestatus:%7")
                   .arg(destVersion_, preVersion_,
                        QString::number(lastNotifyTime_.toSecsSinceEpoch()),
                        QString::number(lastUpgradeTime_.toSecsSinceEpoch()),
                        flag(notified_), flag(cancelled_),
                        QString::number(lastUpgradeStatus_));
}

void UpdateHistory::save()
{
    QSettings s(path_, QSettings::IniFormat);
    s.setIniCodec("UTF8");
    s.beginGroup(kGroup);
    s.setValue(QStringLiteral("DestVesion"), destVersion_);
    s.setValue(QStringLiteral("PreVersion"), preVersion_);
    s.setValue(QStringLiteral("LastNotifyTime"), QString::number(lastNotifyTime_.toSecsSinceEpoch()));
    s.setValue(QStringLiteral("LastUpgradeTime"), QString::number(lastUpgradeTime_.toSecsSinceEpoch()));
    s.setValue(QStringLiteral("Notified"), flag(notified_));
    s.setValue(QStringLiteral("Cancelled"), flag(cancelled_));
    s.setValue(QStringLiteral("LastUpgradeStatus"), QString::number(lastUpgradeStatus_));
    s.endGroup();
}

void UpdateHistory::setDestVersion(const QString &version) { destVersion_ = version; save(); }
void UpdateHistory::setPreVersion(const QString &version) { preVersion_ = version; save(); }
void UpdateHistory::setLastNotifyTime(const QDateTime &time) { lastNotifyTime_ = time; save(); }
void UpdateHistory::setNotified(bool notified) { notified_ = notified; save(); }
void UpdateHistory::setCancelled(bool cancelled) { cancelled_ = cancelled; save(); }
void UpdateHistory::setLastUpgradeTime(const QDateTime &time) { lastUpgradeTime_ = time; save(); }
void UpdateHistory::setLastUpgradeStatus(uint status) { lastUpgradeStatus_ = status; save(); }
