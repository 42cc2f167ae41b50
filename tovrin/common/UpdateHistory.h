#pragma once
// What the last check and upgrade did, kept between runs in "tovrin_history.ini" (group
// "history"). Every setter writes the whole group at once. Main thread only.
#include <QDateTime>
#include <QString>

class UpdateHistory
{
public:
    void load(const QString &path);
    void save();

    void setDestVersion(const QString &version);
    void setPreVersion(const QString &version);
    void setLastNotifyTime(const QDateTime &time);
    void setNotified(bool notified);
    void setCancelled(bool cancelled);
    void setLastUpgradeTime(const QDateTime &time);
    void setLastUpgradeStatus(uint status);

    bool exists() const { return exists_; }
    QDateTime lastNotifyTime() const { return lastNotifyTime_; }
    bool isCancelled() const { return cancelled_; }
    QString preVersion() const { return preVersion_; }

private:
    QString destVersion_;
    QString preVersion_;
    QDateTime lastNotifyTime_ = QDateTime::fromSecsSinceEpoch(0);
    QDateTime lastUpgradeTime_ = QDateTime::fromSecsSinceEpoch(0);
    bool notified_ = false;
    bool cancelled_ = false;
    uint lastUpgradeStatus_ = 0;
    bool exists_ = false;
    QString path_;
};
