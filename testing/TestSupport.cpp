/*
 * Gives the tests event-loop waiting, file and /proc reading, log capture and temporary
 * environment variables. LogCapture installs a Qt message handler that stores messages in a list
 * shared by the whole process under a mutex, and the expect functions check copies of that list.
 * LogCapture and ScopedEnvironment change process-wide state in their constructors and put it back
 * in their destructors, so their scope decides how long the change lasts.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <gtest/gtest.h>

namespace qortest {

QString binDir()
{
#ifdef QOR_TEST_BIN_DIR
    return QStringLiteral(QOR_TEST_BIN_DIR);
#else
    return QCoreApplication::applicationDirPath();
#endif
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // The condition gets a last look after the time is up, as it may have come true since the
        // check above.
        if (t.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns at once when nothing is pending; the short sleep keeps the loop
        // from spinning.
        QThread::msleep(2);
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure too.
    return f.write(bytes) == bytes.size();
}

QString saveArtefact(const QImage &picture, const QString &name)
{
    QString dir = qEnvironmentVariable("QOR_ARTEFACT_DIR");
    if (dir.isEmpty())
        dir = binDir() + QStringLiteral("/../artefacts");
    if (!QDir().mkpath(dir))
        return {};
    const QString path = QDir(dir).absoluteFilePath(name + QStringLiteral(".png"));
    // Written whole or not at all: another run may be saving the same picture.
    QSaveFile file(path);
    // The steps stop at the first failure, and without commit() an existing picture stays as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        return {};
    return path;
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened and an empty one both give empty bytes.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QList<qint64> processesWithEnvironment(const QByteArray &entry, const QString &name)
{
    QList<qint64> ids;
    for (const QString &folder : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 id = folder.toLongLong(&number);
        if (!number)
            continue;
        // The kernel ends comm with a newline and cuts the name to 15 characters, so a longer
        // `name` matches nothing.
        if (!name.isEmpty() && readFile(QStringLiteral("/proc/%1/comm").arg(id)).trimmed() != name.toUtf8())
            continue;
        // Entries are separated by null bytes and compared whole: "A=1" does not match "A=12". A
        // process that ended since the listing reads as empty.
        if (readFile(QStringLiteral("/proc/%1/environ").arg(id)).split('\0').contains(entry))
            ids.append(id);
    }
    return ids;
}

namespace {
// One capture at a time; the handler may run on any thread.
QMutex g_captureMutex;
// Outside the class because Qt takes a plain function as its handler, which cannot carry a pointer
// to a LogCapture.
QStringList g_captured;
}

LogCapture::LogCapture()
{
    {
        QMutexLocker lock(&g_captureMutex);
        g_captured.clear();
    }
    // Messages are stored and not passed on to the previous handler, so they do not appear in the
    // usual output meanwhile.
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        QMutexLocker lock(&g_captureMutex);
        g_captured.append(message);
    });
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
}

QStringList LogCapture::messages() const
{
    QMutexLocker lock(&g_captureMutex);
    return g_captured;
}

bool LogCapture::contains(const QString &text) const
{
    for (const QString &message : messages()) {
        if (message.contains(text))
            return true;
    }
    return false;
}

QStringList LogCapture::messagesWith(const QString &text) const
{
    QStringList found;
    for (const QString &message : messages()) {
        if (message.contains(text))
            found.append(message);
    }
    return found;
}

bool hasControlCharacter(const QString &line)
{
    // Tabs and line breaks count as well.
    return std::any_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7f; });
}

void expectOneLineEach(const LogCapture &log, const QStringList &labels, const QString &text)
{
    for (const QString &label : labels) {
        const QStringList lines = log.messagesWith(label);
        // ASSERT leaves this function at the first label without exactly one message, which also
        // protects lines.first() from an empty list; the calling test carries on. A label that
        // also occurs in another label's message counts 2 and fails.
        ASSERT_EQ(lines.size(), 1) << label.toStdString();
        EXPECT_TRUE(lines.first().endsWith(QLatin1Char(' ') + text)) << lines.first().toStdString();
        EXPECT_FALSE(hasControlCharacter(lines.first()))
            << label.toStdString();
    }
}

void expectLinesWholeAndBounded(const LogCapture &log, qint64 maxChars)
{
    qint64 size = 0;
    for (const QString &line : log.messages()) {
        size += line.size();
        EXPECT_FALSE(hasControlCharacter(line)) << line.left(200).toStdString();
    }
    // The limit itself already fails: the sum must be below it.
    EXPECT_LT(size, maxChars);
}

void LogCapture::clear()
{
    QMutexLocker lock(&g_captureMutex);
    g_captured.clear();
}

// The old value is read before the body overwrites it. wasSet_ is needed because qgetenv() returns
// empty for both an unset and an empty variable. The name is kept as a pointer, so its text must
// outlive this object.
ScopedEnvironment::ScopedEnvironment(const char *name, const QByteArray &value)
    : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name))
{
    qputenv(name_, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (wasSet_)
        qputenv(name_, previous_);
    else
        qunsetenv(name_);
}

} // namespace qortest
