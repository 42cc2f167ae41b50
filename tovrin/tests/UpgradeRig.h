#pragma once
// A throw-away installation for the updater's tests: a folder T whose "app" holds the testable
// updater as "tovrin", its "tovrin.ini" and the product "mirovan" (or the product in "../prod"),
// with the data, configuration and runtime folders of every program started from the rig inside
// T, no proxy variables, and a sentinel file outside the installation that must never change.
#include "UpdateServer.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

#include <ostream>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << l.join(QStringLiteral(", ")).toStdString(); }

namespace tovrintest {

enum class Layout { SameFolder, ProductBeside };

struct RunResult
{
    int exitCode = -1;
    bool crashed = false; // ended by a signal
    QString log;          // the updater's log file of that run
};

class UpgradeRig
{
public:
    explicit UpgradeRig(Layout layout = Layout::SameFolder);
    // A product file of its own name: parallel tests run other programs called "mirovan", and a
    // silent update would see those running.
    UpgradeRig(Layout layout, const QString &productFile);

    QString root() const { return dir_.path(); }
    QString appDir() const { return root() + QStringLiteral("/app"); }
    QString productDir() const;
    QString productFile() const { return productFile_; }
    QString productPath() const { return productDir() + QLatin1Char('/') + productFile_; }
    QString dataDir() const; // the updater's data folder
    QString serverName() const { return serverName_; }
    qortest::UpdateServer &server() { return server_; }

    // Settings of group "product" beyond the rig's own.
    void setSetting(const QString &key, const QString &value);
    // Groups after "product", as INI text.
    void setOtherGroups(const QByteArray &text);
    void writeIni();

    // Installs version 1: the product and its data files.
    void installV1();
    // The tree of version 2 in T/build/v2, and a full package of it served as "full.zip".
    QString buildV2Tree();
    QByteArray zipFolder(const QString &folder);

    // Writes the description the upgrade reads (as a check would have saved it).
    void writeDescription(const QByteArray &json);

    QProcessEnvironment environment() const;
    RunResult runUpdater(const QStringList &arguments, const QProcessEnvironment &extra = QProcessEnvironment(),
                         int timeoutMs = 60000);
    RunResult runProgram(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &extra = QProcessEnvironment(), int timeoutMs = 60000);
    QStringList upgradeArguments(const QString &mode = QStringLiteral("manual")) const;

    // What the product copies recorded, oldest first.
    QList<QJsonObject> records() const;
    QString installedVersion() const;
    // Files the upgrade stages or keeps aside, still present in the installation.
    QStringList leftovers() const;
    bool sentinelIntact() const;
    QString newestLog() const;
    QString history(const QString &key) const;

private:
    QTemporaryDir dir_;
    Layout layout_;
    QString serverName_;
    qortest::UpdateServer server_;
    QMap<QString, QString> settings_;
    QString productFile_;
    QByteArray otherGroups_;
};

QString md5OfFile(const QString &path);

} // namespace tovrintest
