#pragma once
// A built client run by an end-to-end test: its own application, data, configuration, cache and
// runtime folders, its own display (a private Xvfb with a compositor, started through
// testing/xvfb/qor-xvfb) and a program name of its own, since a client ends other copies of its
// name. The test reads its log files, screenshots its display and gives it real pointer input.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qortest {

class ClientProcess
{
public:
    // program: the built client in the programs' folder ("mirovan", "mirovan-e2e", "tessaly-e2e");
    // role names this copy, which runs as the program's first word, the test's id and the role.
    ClientProcess(const QString &program, const QString &role);
    virtual ~ClientProcess();
    ClientProcess(const ClientProcess &) = delete;
    ClientProcess &operator=(const ClientProcess &) = delete;

    QString role() const { return role_; }
    QString appDir() const { return root_.filePath(QStringLiteral("app")); }
    QString path(const QString &name) const { return root_.filePath(name); }

    // Puts a built companion program (the uploader "kestrun") beside the client, where the client
    // starts it from; under `name` when given (a stand-in under the real program's name).
    void addCompanion(const QString &program, const QString &name = QString());
    // Puts a folder the build writes beside the programs ("Skin") beside the client too.
    void addCompanionFolder(const QString &folder);
    // A log file the client writes under its data folder ("Mirovan/Tessaly/Log/log.txt"), read
    // by log() after the main client's.
    void addLogFile(const QString &dataPath) { logFiles_.append(dataPath); }
    // The settings and the profile beside the program, and the daily device test counted as done
    // today and tomorrow (it would open a modal check on entering a class, also in a script that
    // runs across midnight).
    void install(const QByteArray &appIni, const QByteArray &profile);
    // Starts the client on its display with the launch address, its media on the relay
    // ("host:port"); extra entries go into its environment. A test build listens for control
    // commands at controlPath().
    void start(const QString &launchUrl, const QString &relay, const QProcessEnvironment &extra = QProcessEnvironment());
    // A command the client is started through from then on, on its display ("ip netns exec
    // NAME": the client in a network namespace of its own); it must exec what follows it.
    void setLauncher(const QStringList &launcher) { launcher_ = launcher; }
    bool running() const { return process_.state() == QProcess::Running; }
    QString controlPath() const { return path(QStringLiteral("control.sock")); }
    // One command of the test build's control channel; an empty object when it does not answer.
    QJsonObject command(const QString &line);
    void stop();

    // The display the client runs on (":N"), empty until its wrapper wrote it.
    QString display() const;
    // The client's log files, and what the wrapper printed.
    QString log();
    // Where each part of the log ends: what the wrapper printed (under the empty name) and each
    // log file. An offset into log() marks no place: log() joins the parts, each growing on its
    // own, so a line logged later in an earlier part lies before the offset.
    using LogMark = QHash<QString, int>;
    LogMark logMark();
    // What each part of the log gained since the mark, one part after the other; a file begun
    // since counts whole.
    QString logSince(const LogMark &mark);
    // The same, a part each (the console first): a line logged once since is once in each part
    // that carries it.
    QStringList logPartsSince(const LogMark &mark);
    // The end of each part, under its name: a failure's report (the end of log() is the end of
    // the last file, often the uploader's).
    QString logTails(int chars);
    bool logged(const QString &text) { return log().contains(text); }
    // Waits until the log holds the text; false when the client ended or the wait ran out.
    bool waitLogged(const QString &text, int timeoutMs = 60000);

    // The whole display; null when it cannot be read or the client has ended.
    QImage screenshot();
    // xdotool on the client's display; true when it succeeded.
    bool xdotool(const QStringList &args);
    // The topmost shown top-level window at a point of the client's display (X window id), 0
    // when none.
    quint64 topWindowAt(const QPoint &point);

    // Ends the client program at once (SIGKILL), as a crash or a pulled plug would: it tells
    // nobody; its display goes with it. True when it has ended.
    bool killAtOnce();
    // The client program's process id (not its display wrapper's); 0 until the wrapper wrote it.
    qint64 pid() const;
    // The processes that run with the client's runtime folder (its own, its browser processes,
    // the companions it started), of any name or only those named `name` (their name in /proc).
    QList<qint64> processesOfRuntimeFolder(const QString &name = QString()) const;
    // Quits the client as its start page's exit does (out of a class too, which it leaves first)
    // and waits for the program to end: true when it ended by itself with code 0.
    bool quit(int timeoutMs);

private:
    QProcessEnvironment displayEnvironment() const;
    // The log's parts in log()'s order, each by its name (the console's is empty).
    QList<QPair<QString, QByteArray>> logParts();

    QTemporaryDir root_;
    QString role_;
    QString programName_;
    QProcess process_;
    QByteArray output_;
    QStringList logFiles_;
    QStringList launcher_;
};

} // namespace qortest
