#pragma once
// A small wrapper of one ini file: values under "/group/key", an absent one reading as -1.
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

class Config
{
public:
    Config();
    virtual ~Config();

    // Opens the ini file at path (made on the first write); replaces an earlier one.
    void init(const QString &path);
    // The stored value, the integer -1 when absent; an invalid value before init.
    QVariant value(const QString &group, const QString &key) const;
    // Stores the value and writes the file at once, so a crash right after still finds it;
    // nothing before init.
    void setValue(const QString &group, const QString &key, const QVariant &value);

private:
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};
