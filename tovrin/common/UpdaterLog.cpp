#include "common/UpdaterLog.h"

#include "app/MainApplication.h"
#include "common/LogUpload.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

namespace {

QFile &logFile()
{
    static QFile file;
    return file;
}

QMutex &logLock()
{
    static QMutex mutex;
    return mutex;
}

constexpr int kKeptLogs = 10;

} // namespace

QString updaterLogPath()
{
    return logFile().fileName();
}

void initUpdaterLog()
{
    const QString config = QCoreApplication::applicationDirPath() + QStringLiteral("/tovrin.ini");
    if (!QFile::exists(config))
        qCritical() << QStringLiteral("config file not exists");
    QSettings settings(config, QSettings::IniFormat);
    settings.setIniCodec("UTF8");
    const QString serverName = settings.value(QStringLiteral("product/LocalServerName")).toString();
    if (app::MainApplication *application = app::MainApplication::instance())
        application->setLocalServerName(serverName);
    const QString folder = QStringLiteral("%1/%2").arg(
        QDir(QStandardPaths::writableLocation(QStandardPaths::DataLocation)).absolutePath(), serverName);
    QDir().mkpath(folder);
    logFile().setFileName(QStringLiteral("%1/tovrin_%3_").arg(folder, QString::number(QCoreApplication::applicationPid()))
                          + QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral(".log"));
    if (logFile().open(QIODevice::ReadWrite))
        qInstallMessageHandler(logMessageHandler);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const char *level = nullptr;
    switch (type) {
    case QtDebugMsg: level = "Debug: "; break;
    case QtInfoMsg: level = "Info: "; break;
    case QtWarningMsg: level = "Warning: "; break;
    case QtCriticalMsg: level = "Critical: "; break;
    case QtFatalMsg: level = "Fatal: "; break;
    default: return;
    }
    // One pass: a "%2F" in a message (an encoded URL) is text, not a place for the next value.
    const QString record = QString::fromLatin1(level)
                           + QStringLiteral("%1 (%2:%3, %4) %5\r\n")
                                 .arg(message, QString::fromUtf8(context.file ? context.file : ""),
                                      QString::number(context.line),
                                      QString::fromUtf8(context.function ? context.function : ""),
                                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ddd")));
    QMutexLocker lock(&logLock());
    QTextStream stream(&logFile());
    stream << record << endl;
    logFile().flush();
}

void finishUpdaterLog()
{
    {
        QMutexLocker lock(&logLock());
        logFile().close();
    }
    qInstallMessageHandler(nullptr);
    uploadUpdaterLog();
    QDir folder = updaterDataDir();
    const QFileInfoList logs =
        folder.entryInfoList({QStringLiteral("*%1").arg(QStringLiteral(".log"))}, QDir::NoFilter, QDir::Time);
    for (int i = kKeptLogs; i < logs.size(); ++i)
        folder.remove(logs.at(i).fileName());
}
