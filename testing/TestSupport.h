#pragma once
// Helpers shared by the test programs.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <functional>

class QImage;

namespace qortest {

// Folder holding the built programs (companions and test peers).
QString binDir();

// Runs the Qt event loop until pred() holds or timeoutMs passes; returns pred(). The default is
// generous: a whole test run on a loaded machine delays what usually takes milliseconds.
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 20000);

// Writes text to a file, creating parent folders; returns false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// The running processes whose environment holds `entry` ("NAME=value"), of any name or only those
// named `name` (their name in /proc): detached companions, told apart by the folders their
// starter gave them. An ended process, or another user's, has no readable environment.
QList<qint64> processesWithEnvironment(const QByteArray &entry, const QString &name = QString());

// Saves the picture as <name>.png among the test artefacts that people look at: the folder
// $QOR_ARTEFACT_DIR, else "artefacts" in the build tree. Returns the file path, empty on failure.
QString saveArtefact(const QImage &picture, const QString &name);

// Collects the messages logged through Qt's message functions while it lives; the handler
// that was installed before is put back on destruction. One capture at a time.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Safe while other threads log.
    QStringList messages() const;
    QString text() const { return messages().join(QLatin1Char('\n')); }
    // True when some message contains the text.
    bool contains(const QString &text) const;
    // The messages that contain the text.
    QStringList messagesWith(const QString &text) const;
    void clear();

private:
    QtMessageHandler previous_;
};

// A test failure unless exactly one captured message carries each label, ending in a blank and
// `text`, with no control character in it: an outside text logged whole on one line.
void expectOneLineEach(const LogCapture &log, const QStringList &labels, const QString &text);

// Whether a logged line holds a control character, by which an outside text would split or forge lines.
bool hasControlCharacter(const QString &line);

// A test failure for each captured message that holds a control character, and unless all of them
// together stay under `maxChars` characters: outside texts logged whole on their lines, and cut short.
void expectLinesWholeAndBounded(const LogCapture &log, qint64 maxChars);

// Sets an environment variable while it lives and puts back what was there, or unsets it: a test
// pointing the program at its own temporary folders leaves none behind for the tests after it.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *name_;
    bool wasSet_;
    QByteArray previous_;
};

} // namespace qortest
