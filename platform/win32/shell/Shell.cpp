/*
 * Turns an open request into at most one process start and reports the outcome as a ShellExecuteW
 * result code. schemeOf() decides the route: a target with a scheme goes to openAddress(), any
 * other is turned into a slash path and checked by openPath(). Both routes start programs through
 * run(), which calls an installed runner or else a real process, waiting for xdg-open but not for
 * a companion. The scheme map and the runner share one mutex, held just long enough to copy or
 * change a value and not while a program runs.
 */
#include "win32/shell/Shell.h"

#include "win32/process/Process.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QUrl>

namespace win32 {

namespace {

// Process-wide settings, both guarded by mutex. Keys of companions are lower case: the setter and
// the lookup each lower the scheme first, so a new access must do the same.
struct ShellState
{
    QMutex mutex;
    QHash<QString, QString> companions{{QStringLiteral("mirovan"), QStringLiteral("mirovan")}};
    ShellRunner runner;
};

ShellState &state()
{
    // Built on first use, which C++ makes thread-safe, so even a call from another file's static
    // constructor finds the map filled.
    static ShellState s;
    return s;
}

// xdg-open from the system's own folders only.
QString opener()
{
    for (const char *path : {"/usr/bin/xdg-open", "/bin/xdg-open", "/usr/local/bin/xdg-open"}) {
        const QFileInfo info(QString::fromLatin1(path));
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

// Returns the exit status, or -1 when the program could not start, ran out of time or crashed. For
// a detached start 0 says only that it started.
int run(const QString &program, const QStringList &arguments, bool detached)
{
    // Copied out so that the runner is called without the lock; a runner that opened another
    // target or replaced itself would otherwise deadlock on this non-recursive mutex.
    ShellRunner runner;
    {
        QMutexLocker lock(&state().mutex);
        runner = state().runner;
    }
    if (runner)
        return runner(program, arguments, detached);
    if (detached)
        return startDetached(program, arguments) ? 0 : -1;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The child writes straight to this process's own output, so no pipe needs reading during the
    // wait.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(5000))
        return -1;
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    // exitCode() means something only after a normal exit; a crash becomes -1 so that it cannot
    // pass for success.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::intptr_t openWithOpener(const QString &target)
{
    const QString program = opener();
    if (program.isEmpty()) {
        qWarning() << "ShellExecuteW: xdg-open is not installed; cannot open" << target;
        return SE_ERR_NOASSOC;
    }
    // Every non-zero status becomes the same answer: an exit status of 3 is logged as 3 but
    // returned as 31.
    const int status = run(program, {target}, false);
    if (status != 0) {
        qWarning() << "ShellExecuteW: xdg-open failed with" << status << "for" << target;
        return SE_ERR_NOASSOC;
    }
    return kShellOpened;
}

// A relative path counts as not found even when it would resolve, so the answer does not depend on
// the current folder.
std::intptr_t openPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.exists()) {
        qWarning() << "ShellExecuteW: no such file or folder:" << path;
        return SE_ERR_FNF;
    }
    // A program, or a desktop entry that would run one, is never started by "open".
    if (info.isFile() && (info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)) {
        qWarning() << "ShellExecuteW: refused to open a program:" << path;
        return SE_ERR_ACCESSDENIED;
    }
    return openWithOpener(info.absoluteFilePath());
}

std::intptr_t openAddress(const QString &target, const QString &scheme)
{
    const QString lower = scheme.toLower();
    if (lower == QLatin1String("http") || lower == QLatin1String("https")) {
        const QUrl url(target, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) {
            qWarning() << "ShellExecuteW: malformed web address:" << target;
            return SE_ERR_FNF;
        }
        return openWithOpener(target);
    }
    if (lower == QLatin1String("file")) {
        const QUrl url(target);
        return url.isLocalFile() ? openPath(url.toLocalFile()) : SE_ERR_FNF;
    }
    QString companion;
    {
        QMutexLocker lock(&state().mutex);
        companion = state().companions.value(lower);
    }
    if (companion.isEmpty()) {
        qWarning() << "ShellExecuteW: no program for the scheme" << scheme;
        return SE_ERR_NOASSOC;
    }
    const QString program = companionProgramPath(companion);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        qWarning() << "ShellExecuteW: the program for" << scheme << "is missing:" << program;
        return SE_ERR_FNF;
    }
    if (run(program, {target}, true) != 0) {
        qWarning() << "ShellExecuteW: cannot start" << program;
        return SE_ERR_NOASSOC;
    }
    return kShellOpened;
}

// "scheme:" at the front, as RFC 3986 spells a scheme; a drive-letter path is no address.
QString schemeOf(const QString &target)
{
    const int colon = target.indexOf(QLatin1Char(':'));
    if (colon < 2 || !target.at(0).isLetter())
        return QString();
    for (int i = 1; i < colon; ++i) {
        const QChar c = target.at(i);
        if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return QString();
        // isLetterOrNumber() accepts letters of any script; this limits what follows the first
        // letter to ASCII.
        if (c.unicode() > 127)
            return QString();
    }
    return target.left(colon);
}

// Null becomes an empty string, which ShellExecuteW() reads as "open" for the verb and as
// SE_ERR_FNF for the file.
QString fromWide(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

} // namespace

std::intptr_t ShellExecuteW(HWND, const QString &verb, const QString &file, const QString &parameters,
                            const QString &, int)
{
    if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) {
        qWarning() << "ShellExecuteW: unsupported verb" << verb;
        return SE_ERR_NOASSOC;
    }
    const QString target = file.trimmed();
    if (target.isEmpty())
        return SE_ERR_FNF;
    if (!parameters.isEmpty())
        qDebug() << "ShellExecuteW: parameters are not passed when opening" << target;
    const QString scheme = schemeOf(target);
    if (!scheme.isEmpty())
        return openAddress(target, scheme);
    // Backslashes are changed only once the target is known to be no address, so an address keeps
    // its own. cleanPath() then drops a trailing slash: "/tmp/d\" becomes "/tmp/d/" and then
    // "/tmp/d".
    QString path = target;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return openPath(QDir::cleanPath(path));
}

std::intptr_t ShellExecuteW(HWND hwnd, const wchar_t *verb, const wchar_t *file, const wchar_t *parameters,
                            const wchar_t *directory, int showCommand)
{
    return ShellExecuteW(hwnd, fromWide(verb), fromWide(file), fromWide(parameters), fromWide(directory), showCommand);
}

bool shellOpen(const QString &target)
{
    return ShellExecuteW(0, QStringLiteral("open"), target, QString(), QString(), SW_SHOWNORMAL) > 32;
}

void setShellSchemeCompanion(const QString &scheme, const QString &program)
{
    QMutexLocker lock(&state().mutex);
    if (program.isEmpty())
        state().companions.remove(scheme.toLower());
    else
        state().companions.insert(scheme.toLower(), program);
}

void setShellRunnerForTesting(ShellRunner runner)
{
    QMutexLocker lock(&state().mutex);
    state().runner = std::move(runner);
}

} // namespace win32
