/*
 * Makes the PDF in one of two ways that write to the same path in the private folder. convertToPdf
 * checks its inputs, then tries the Python script, which also yields the click steps; only when
 * that way is unavailable does it run the office program directly. A script that ran and failed is
 * not followed by a second attempt. Both ways leave their reason in error_, and an empty error_
 * together with an existing PDF counts as success. The calls block until the process ends.
 */
#include "docmanager/ppt/LibreOfficeConverter.h"

#include "ClientContext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <atomic>

namespace {

// Exit codes of deck_convert.py.
constexpr int kScriptNoUno = 3;
// This code and the one above lead to the headless way; any other non-zero code is a failed
// conversion. Both must agree with the script.
constexpr int kScriptNoOffice = 4; // the office program served no UNO connection

// Runs the process to its end within the limit; false, with the reason, when it did not finish.
bool runToEnd(QProcess &process, int limitMs, QString *error)
{
    // The limit applies to starting and to finishing separately. With 60000 ms the call can last
    // about 60 + 60 seconds, plus up to 5 after a kill.
    if (!process.waitForStarted(limitMs)) {
        *error = QStringLiteral("converter did not start: ") + process.errorString();
        return false;
    }
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        // kill() only asks for the end; this waits for it, so the process object isn't destroyed
        // with its program still running.
        process.waitForFinished(5000);
        *error = QStringLiteral("converter exceeded its time limit");
        return false;
    }
    // True means only that the process ended; the callers still check how.
    return true;
}

// "converter failed (exit 1): " or "converter failed (crashed): ", before what it printed.
QString exitText(const QProcess &process)
{
    // The exit code has a meaning only after a normal exit.
    return process.exitStatus() == QProcess::NormalExit
               ? QStringLiteral("converter failed (exit %1): ").arg(process.exitCode())
               : QStringLiteral("converter failed (crashed): ");
}

} // namespace

QString LibreOfficeConverter::defaultProgram()
{
    ClientContext *context = ClientContext::instance();
    const QString configured = context ? context->getConfigValue(QStringLiteral("libreOfficeProgram")) : QString();
    return configured.isEmpty() ? QStringLiteral("/usr/lib/libreoffice/program/soffice") : configured;
}

QString LibreOfficeConverter::defaultPython()
{
    ClientContext *context = ClientContext::instance();
    const QString configured = context ? context->getConfigValue(QStringLiteral("libreOfficePython")) : QString();
    return configured.isEmpty() ? QStringLiteral("/usr/bin/python3") : configured;
}

LibreOfficeConverter::LibreOfficeConverter(const QString &program, int timeLimitMs, const QString &python)
    : program_(program), python_(python), timeLimitMs_(timeLimitMs)
{
    // QTemporaryDir creates its folder with owner-only rights already; say so explicitly.
    if (folder_.isValid())
        QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString LibreOfficeConverter::convertToPdf(const QString &source)
{
    // An old reason would make this conversion count as failed.
    error_.clear();
    const QFileInfo input(source);
    if (!folder_.isValid()) {
        error_ = QStringLiteral("no private folder for the conversion");
    } else if (!input.isFile()) {
        error_ = QStringLiteral("no such file: ") + source;
    } else if (!QFileInfo(program_).isAbsolute() || !QFileInfo(program_).isExecutable()) {
        error_ = QStringLiteral("converter program missing: ") + program_;
    }
    if (!error_.isEmpty()) {
        qWarning().noquote() << "LibreOfficeConverter:" << error_;
        return QString();
    }
    const QString outDir = folder_.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    // Only the last suffix is replaced, as the headless converter does it too: "a.b.pptx" becomes
    // "a.b.pdf".
    const QString pdf = QDir(outDir).filePath(input.completeBaseName() + QStringLiteral(".pdf"));
    steps_.clear();
    if (convertThroughUno(input.absoluteFilePath(), pdf) == UnoResult::Unavailable)
        convertHeadless(input.absoluteFilePath(), outDir);
    // A clean exit code doesn't prove that a file was written.
    if (error_.isEmpty() && !QFileInfo(pdf).isFile())
        error_ = QStringLiteral("converter wrote no PDF");
    if (!error_.isEmpty()) {
        qWarning().noquote() << "LibreOfficeConverter:" << source << error_;
        steps_.clear();
        return QString();
    }
    return pdf;
}

LibreOfficeConverter::UnoResult LibreOfficeConverter::convertThroughUno(const QString &source, const QString &pdf)
{
    if (!QFileInfo(python_).isAbsolute() || !QFileInfo(python_).isExecutable()) {
        qWarning().noquote() << "LibreOfficeConverter: no Python at" << python_ << "- the slides' steps are not read";
        return UnoResult::Unavailable;
    }
    const QString script = folder_.filePath(QStringLiteral("deck_convert.py"));
    // Python can't open a Qt resource path, so the script is copied out once and reused by later
    // conversions.
    if (!QFile::exists(script) && !QFile::copy(QStringLiteral(":/scripts/deck_convert.py"), script)) {
        qWarning() << "LibreOfficeConverter: the conversion script could not be written";
        return UnoResult::Unavailable;
    }
    static std::atomic<int> conversions{0};
    // Process id and counter keep the names of parallel conversions apart, such as qor-deck-1234-2
    // for the second one in process 1234.
    const QString pipe = QStringLiteral("qor-deck-%1-%2").arg(QCoreApplication::applicationPid()).arg(++conversions);
    const QString profile = QUrl::fromLocalFile(folder_.filePath(QStringLiteral("profile"))).toString();
    QProcess process;
    process.start(python_, {script, program_, source, pdf, profile, pipe});
    if (!runToEnd(process, timeLimitMs_, &error_))
        return UnoResult::Failed;
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == kScriptNoUno) {
        qWarning().noquote() << "LibreOfficeConverter: python3-uno is missing, the slides' steps are not read";
        return UnoResult::Unavailable;
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == kScriptNoOffice) {
        qWarning().noquote() << "LibreOfficeConverter:" << program_
                             << "answered no UNO connection, the slides' steps are not read";
        return UnoResult::Unavailable;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error_ = exitText(process) + errors + QLatin1Char(' ') +
                 QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        return UnoResult::Failed;
    }
    const QByteArray printed = process.readAllStandardOutput().trimmed();
    // The result is the last printed line, after any other output. Without a line break
    // lastIndexOf gives -1, and -1 + 1 = 0 takes the whole text.
    const QByteArray last = printed.mid(printed.lastIndexOf('\n') + 1);
    const QJsonArray steps = QJsonDocument::fromJson(last).object().value(QStringLiteral("steps")).toArray();
    // A value that is negative or no number becomes 0 and isn't skipped, so the entries stay in
    // line with the slides.
    for (const QJsonValue &count : steps)
        steps_.append(qMax(0, count.toInt()));
    // Missing steps don't spoil the PDF, so the result is still Done.
    if (steps_.isEmpty())
        qWarning().noquote() << "LibreOfficeConverter: the script told no steps:" << last;
    return UnoResult::Done;
}

void LibreOfficeConverter::convertHeadless(const QString &source, const QString &outDir)
{
    const QString profile = QUrl::fromLocalFile(folder_.filePath(QStringLiteral("profile"))).toString();
    // LibreOffice takes its profile folder as a file URL; one of its own keeps this run apart from
    // an office the user has open.
    const QStringList args{QStringLiteral("-env:UserInstallation=") + profile,
                           QStringLiteral("--headless"),
                           QStringLiteral("--norestore"),
                           QStringLiteral("--convert-to"),
                           QStringLiteral("pdf"),
                           QStringLiteral("--outdir"),
                           outDir,
                           source};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program_, args);
    // A start failure or timeout has already set its own reason, so the exit is judged only after
    // a finished run.
    if (runToEnd(process, timeLimitMs_, &error_) &&
        (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0))
        error_ = exitText(process) + QString::fromLocal8Bit(process.readAll()).trimmed();
}
