#pragma once
// Class-mode dependent UI choices from the profile file ("profile.ini"): a dotted key is looked
// up under the current class mode's section first and under "default" second. Main thread only.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class Profile : public QObject
{
    Q_OBJECT
public:
    // Loads the file on the first call, and again on later calls while it could not be loaded.
    static Profile *instance();
    // A value as text; the default when the profile is not loaded or the key resolves to nothing.
    static QString getValue(const QString &key, const QString &defaultValue);
    // getValue, and the default also for an empty text: a section that exists without the key
    // gives an empty text there, yet the key is absent for the readers of this lookup.
    static QString getValueOrDefault(const QString &key, const QString &defaultValue);
    // A list value as the texts of its elements; empty when the key holds no list.
    static QStringList getList(const QString &key);

private:
    // The fuzz target reloads the one profile for every input.
    friend struct ProfileFuzzAccess;

    Profile() = default;
    void load();
    // Walks the dotted path from the root; false when not loaded or a step meets a non-object.
    bool walk(const QString &path, QVariant &found) const;
    QString lookup(const QString &path, const QString &defaultValue) const;
    QStringList lookupList(const QString &path) const;

    QString m_path;
    QString m_text;
    QVariant m_root;
    bool m_loaded = false;
};
