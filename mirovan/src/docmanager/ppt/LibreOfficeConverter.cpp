#include "docmanager/ppt/LibreOfficeConverter.h"

#include "ClientContext.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

QString LibreOfficeConverter::defaultProgram()
{
    ClientContext *context = ClientContext::instance();
    const QString configured = context ? context->getConfigValue(QStringLiteral("libreOfficeProgram")) : QString();
    return configured.isEmpty() ? QStringLiteral("/usr/lib/libreoffice/program/soffice") : configured;
}

LibreOfficeConverter::LibreOfficeConverter(const QString &program, int timeLimitMs)
    : program_(program), timeLimitMs_(timeLimitMs)
{
    // QTemporaryDir creates its folder with owner-only rights already; say so explicitly.
    if (folder_.isValid())
        QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString LibreOfficeConverter::convertToPdf(const QString &source)
{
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
    const QString profile = QUrl::fromLocalFile(folder_.filePath(QStringLiteral("profile"))).toString();
    const QStringList args{QStringLiteral("-env:UserInstallation=") + profile,
                           QStringLiteral("--headless"),
                           QStringLiteral("--norestore"),
                           QStringLiteral("--convert-to"),
                           QStringLiteral("pdf"),
                           QStringLiteral("--outdir"),
                           outDir,
                           input.absoluteFilePath()};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program_, args);
    if (!process.waitForStarted(timeLimitMs_)) {
        error_ = QStringLiteral("converter did not start: ") + process.errorString();
    } else if (!process.waitForFinished(timeLimitMs_)) {
        process.kill();
        process.waitForFinished(5000);
        error_ = QStringLiteral("converter exceeded its time limit");
    } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error_ = QStringLiteral("converter failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    }
    const QString pdf = QDir(outDir).filePath(input.completeBaseName() + QStringLiteral(".pdf"));
    if (error_.isEmpty() && !QFileInfo(pdf).isFile())
        error_ = QStringLiteral("converter wrote no PDF: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    if (!error_.isEmpty()) {
        qWarning().noquote() << "LibreOfficeConverter:" << source << error_;
        return QString();
    }
    return pdf;
}
