/*
 * Runs one client program in a folder tree of its own on a virtual display and lets a test drive
 * and observe it. The constructor links the program in, install() writes its settings, and start()
 * launches it through a display wrapper and a small shell that records the display and the process
 * id in files. Screen grabs, input tools and killAtOnce() rely on those files, while command()
 * talks to the client over a local socket. process_ is the wrapper, not the client itself, which
 * matters wherever something is signalled or an exit code is read. The log methods all build on
 * logParts().
 */
#include "ClientProcess.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QHash>
#include <QRect>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace qortest {

namespace {

// A hard link saves copying, and the copy covers cases where linking fails, such as a different
// file system. A linked target shares its content with the source, so it must not be written in
// place. An existing target stays as it is, since QFile::copy does not overwrite.
void linkInto(const QString &source, const QString &target)
{
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        QFile::copy(source, target);
}

} // namespace

ClientProcess::ClientProcess(const QString &program, const QString &role)
    : role_(role)
{
    for (const char *d : {"app", "data", "config", "cache", "run"})
        QDir().mkpath(root_.filePath(QLatin1String(d)));
    // The part before the first dash, the test's process id and the role: "foo-bar" with process
    // 1234 and role "teacher" gives "foo1234teacher". logParts() looks for the log folder under
    // this name.
    programName_ = QStringLiteral("%1%2%3")
                       .arg(program.section(QLatin1Char('-'), 0, 0))
                       .arg(QCoreApplication::applicationPid())
                       .arg(role);
    linkInto(binDir() + QLatin1Char('/') + program, QDir(appDir()).filePath(programName_));
    // The whiteboard library is loaded from the program's folder.
    linkInto(binDir() + QStringLiteral("/libvirovovu.so"), QDir(appDir()).filePath(QStringLiteral("libvirovovu.so")));
}

ClientProcess::~ClientProcess()
{
    stop();
}

void ClientProcess::addCompanion(const QString &program, const QString &name)
{
    linkInto(binDir() + QLatin1Char('/') + program, QDir(appDir()).filePath(name.isEmpty() ? program : name));
}

void ClientProcess::addCompanionFolder(const QString &folder)
{
    const QDir source(binDir() + QLatin1Char('/') + folder);
    QDirIterator files(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // Subfolders are kept: a/b.dat inside the folder lands at the same relative path beside
        // the program.
        const QString target = QDir(appDir()).filePath(folder + QLatin1Char('/') + source.relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        linkInto(file, target);
    }
}

void ClientProcess::install(const QByteArray &appIni, const QByteArray &profile)
{
    writeFile(QDir(appDir()).filePath(QStringLiteral("app.ini")), appIni);
    // The profile goes under the name the settings give it, as the build puts the demo one.
    QString profileName = QJsonDocument::fromJson(appIni).object().value(QStringLiteral("profile")).toString();
    // Also reached when appIni is not a JSON object, as the lookup then yields an empty string.
    if (profileName.isEmpty())
        profileName = QStringLiteral("profile.ini");
    writeFile(QDir(appDir()).filePath(profileName), profile);
    writeFile(QDir(appDir()).filePath(QStringLiteral("devicedheck.ini")),
              "[config]\nstartTime=" + QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toUtf8() +
                  "\nfirstshow=false\n");
}

void ClientProcess::start(const QString &launchUrl, const QString &relay, const QProcessEnvironment &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOR_RUNTIME_DIR"), root_.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root_.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("HOME"), root_.path());
    env.insert(QStringLiteral("QOR_MEDIA_RELAY"), relay);
    env.insert(QStringLiteral("QOR_TEST_CONTROL"), controlPath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu --no-zygote"));
    // Inserted last, so the caller's values replace any set above.
    env.insert(extra);
    process_.setProcessEnvironment(env);
    // Error output joins standard output, so logParts() gets both from one read.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Translucent overlays read right only with a compositor; the display is written where the
    // screen grab and xdotool find it.
    // The display stays where the test runs: a display server inside a network namespace of its
    // own could take the number of another namespace's (their abstract sockets do not meet).
    const QStringList display{QStringLiteral("--composite"), QStringLiteral("--")};
    // The "_" fills $0, so $1 is the display file and $2 the pid file. After the shift only the
    // program and its URL remain, and exec keeps the shell's process id, so the number written is
    // the client's own.
    const QStringList program{QStringLiteral("bash"), QStringLiteral("-c"),
                              QStringLiteral("echo \"$DISPLAY\" > \"$1\"; echo $$ > \"$2\"; shift 2; exec \"$@\""),
                              QStringLiteral("_"), root_.filePath(QStringLiteral("display")), root_.filePath(QStringLiteral("pid")),
                              QDir(appDir()).filePath(programName_), launchUrl};
    // launcher_ stands between the wrapper's options and the shell, so whatever it names runs
    // inside the display and starts the shell.
    process_.start(QStringLiteral(QOR_SOURCE_DIR "/testing/xvfb/qor-xvfb"), display + launcher_ + program);
    process_.waitForStarted(10000);
}

// Each command has a connection of its own, with one line sent and one JSON line read back. An
// empty object means no connection, no complete answer or no JSON object, so callers can't tell
// these apart.
QJsonObject ClientProcess::command(const QString &line)
{
    QLocalSocket socket;
    socket.connectToServer(controlPath());
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(line.toUtf8() + '\n');
    QByteArray reply;
    // The answer may come in pieces, so reading goes on to the newline; the 30 seconds limit each
    // wait for more data, not the whole answer.
    while (!reply.endsWith('\n') && socket.waitForReadyRead(30000))
        reply += socket.readAll();
    return QJsonDocument::fromJson(reply).object();
}

void ClientProcess::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // The wrapper is asked to end first and killed only after 15 seconds, which leaves it time to
    // shut down what it started.
    process_.terminate();
    if (!process_.waitForFinished(15000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString ClientProcess::display() const
{
    return QString::fromUtf8(readFile(root_.filePath(QStringLiteral("display")))).trimmed();
}

QList<QPair<QString, QByteArray>> ClientProcess::logParts()
{
    // readAll() empties the process's buffer, so the output is gathered in output_ for later calls
    // to see it all again.
    output_ += process_.readAll();
    // The console part has an empty name; the others are named by their full path, which is the
    // key in a LogMark.
    QList<QPair<QString, QByteArray>> parts{{QString(), output_}};
    const QDir data(root_.filePath(QStringLiteral("data")));
    const QDir logs(data.filePath(programName_ + QStringLiteral("/logs")));
    for (const QString &file : logs.entryList({QStringLiteral("nbc_*.txt")}, QDir::Files, QDir::Name))
        parts.append({logs.filePath(file), readFile(logs.filePath(file))});
    for (const QString &file : qAsConst(logFiles_))
        parts.append({data.filePath(file), readFile(data.filePath(file))});
    return parts;
}

QString ClientProcess::log()
{
    QString all;
    for (const auto &part : logParts())
        all += QString::fromUtf8(part.second);
    return all;
}

// Remembers the size of each part in bytes, so that a later call can return only what was added.
ClientProcess::LogMark ClientProcess::logMark()
{
    LogMark mark;
    for (const auto &part : logParts())
        mark.insert(part.first, part.second.size());
    return mark;
}

QStringList ClientProcess::logPartsSince(const LogMark &mark)
{
    QStringList since;
    for (const auto &part : logParts()) {
        // A log file that appeared after the mark counts from 0 and is returned whole. With a mark
        // of 100, a part now 160 bytes long gives its last 60, and one of 40 bytes gives all 40.
        const int from = mark.value(part.first, 0);
        // A part shorter than at the mark was begun again (a file moved away and written anew).
        since.append(QString::fromUtf8(from <= part.second.size() ? part.second.mid(from) : part.second));
    }
    return since;
}

QString ClientProcess::logSince(const LogMark &mark)
{
    return logPartsSince(mark).join(QString());
}

QString ClientProcess::logTails(int chars)
{
    QString tails;
    for (const auto &part : logParts()) {
        const QString name = part.first.isEmpty() ? QStringLiteral("console") : QFileInfo(part.first).fileName();
        // The size shown is in bytes, but the tail is cut in characters after decoding, so no
        // character is split at the cut.
        tails += QStringLiteral("-- %1 (%2 bytes)\n").arg(name).arg(part.second.size()) + QString::fromUtf8(part.second).right(chars);
        if (!tails.endsWith(QLatin1Char('\n')))
            tails += QLatin1Char('\n');
    }
    return tails;
}

bool ClientProcess::waitLogged(const QString &text, int timeoutMs)
{
    // The wait also ends when the client does, so the text is looked up once more; this also finds
    // lines written just before the exit.
    return waitUntil([&] { return logged(text) || !running(); }, timeoutMs) && logged(text);
}

QImage ClientProcess::screenshot()
{
    // The display goes with the client's wrapper: a grab of it then can only fail.
    if (!running())
        return {};
    const QString file = root_.filePath(QStringLiteral("screen.png"));
    // Without this a failed grab would return the previous picture as if it were new.
    QFile::remove(file);
    QProcess grab;
    grab.setProcessEnvironment(displayEnvironment());
    grab.start(binDir() + QStringLiteral("/qor-screen-grab"), {file});
    grab.waitForFinished(20000);
    const QImage shot(file);
    if (shot.isNull())
        qWarning().noquote() << role_ << "display" << display() << "was not grabbed:" << grab.errorString()
                             << QString::fromLocal8Bit(grab.readAllStandardError()).trimmed();
    return shot;
}

bool ClientProcess::xdotool(const QStringList &args)
{
    QProcess tool;
    tool.setProcessEnvironment(displayEnvironment());
    tool.start(QStringLiteral("xdotool"), args);
    // The exit code counts only once the tool has finished; a failed start or a timeout gives
    // false.
    return tool.waitForFinished(20000) && tool.exitCode() == 0;
}

// Lists the direct children of the root window, then asks for each one's place and state in turn.
// The first viewable one that contains the point is returned by its id, or 0 if there is none.
quint64 ClientProcess::topWindowAt(const QPoint &point)
{
    const auto xwininfo = [this](const QStringList &args) {
        QProcess tool;
        tool.setProcessEnvironment(displayEnvironment());
        tool.start(QStringLiteral("xwininfo"), args);
        return tool.waitForFinished(20000) && tool.exitCode() == 0 ? QString::fromUtf8(tool.readAllStandardOutput())
                                                                   : QString();
    };
    // The root's children come bottom first.
    QStringList children;
    // Takes only indented lines that begin with a hexadecimal id, which leaves out the lines
    // naming the root and parent windows.
    const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "), QRegularExpression::MultilineOption);
    for (auto it = child.globalMatch(xwininfo({QStringLiteral("-root"), QStringLiteral("-children")})); it.hasNext();)
        children.prepend(it.next().captured(1));
    const QRegularExpression field(QStringLiteral("^\\s+(Absolute upper-left X|Absolute upper-left Y|Width|Height|Map State):\\s+(\\S+)"),
                                   QRegularExpression::MultilineOption);
    for (const QString &id : qAsConst(children)) {
        // A window that has gone since the listing yields no fields, so its map state is empty and
        // it is passed over.
        QHash<QString, QString> info;
        for (auto it = field.globalMatch(xwininfo({QStringLiteral("-id"), id})); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            info.insert(m.captured(1), m.captured(2));
        }
        const QRect place(info.value(QStringLiteral("Absolute upper-left X")).toInt(),
                          info.value(QStringLiteral("Absolute upper-left Y")).toInt(),
                          info.value(QStringLiteral("Width")).toInt(), info.value(QStringLiteral("Height")).toInt());
        if (info.value(QStringLiteral("Map State")) == QLatin1String("IsViewable") && place.contains(point))
            return id.toULongLong(nullptr, 16);
    }
    return 0;
}

QProcessEnvironment ClientProcess::displayEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    return env;
}

qint64 ClientProcess::pid() const
{
    // Text that is not a number gives 0, which killAtOnce() turns away.
    return QString::fromUtf8(readFile(root_.filePath(QStringLiteral("pid")))).trimmed().toLongLong();
}

QList<qint64> ClientProcess::processesOfRuntimeFolder(const QString &name) const
{
    // Matches on the environment entry set by start(), which programs started by the client
    // inherit, so these can be found as well.
    return processesWithEnvironment("QOR_RUNTIME_DIR=" + QFile::encodeName(root_.filePath(QStringLiteral("run"))), name);
}

bool ClientProcess::killAtOnce()
{
    const qint64 pid = this->pid();
    // The signal goes to the client itself, not to the wrapper. The check on pid matters because
    // kill() takes 0 as the caller's own process group and negative numbers as groups or all
    // processes.
    if (pid <= 0 || !running() || ::kill(pid_t(pid), SIGKILL) != 0)
        return false;
    // The wrapper ends with its command and takes the display down.
    return process_.waitForFinished(20000);
}

// Asks the page to exit the program and returns true only for a normal end with code 0. A client
// that is not running at the call gives false.
bool ClientProcess::quit(int timeoutMs)
{
    if (!running())
        return false;
    // A page that has just shown gets its adapter only once its web channel connects, so the
    // call is made again until the page has the adapter. The answer may never come: the channel
    // goes with the program.
    const QString call = QStringLiteral(
        "js (typeof webAdapter !== 'undefined' && webAdapter.exitApp) ? (webAdapter.exitApp(0), 'called') : ''");
    // One clock covers both waits. With a timeout of 20000 ms and the call answered after 15000,
    // 5000 remain for the exit; after 19800 the exit still gets 1000 rather than 200.
    QElapsedTimer elapsed;
    elapsed.start();
    // A lost answer reads as an empty result, so the loop goes on until the client is seen to have
    // ended or time runs out.
    if (!waitUntil([&] { return !running() || command(call).value(QStringLiteral("result")).toString() == "called"; },
                   timeoutMs))
        return false;
    // The program may have ended already while the call's answer was awaited.
    const bool ended = process_.state() == QProcess::NotRunning ||
                       process_.waitForFinished(int(std::max<qint64>(timeoutMs - elapsed.elapsed(), 1000)));
    return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

} // namespace qortest
