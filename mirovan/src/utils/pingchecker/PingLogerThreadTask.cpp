#include "utils/pingchecker/PingLogerThreadTask.h"

#include "utils/log/FileWriter.h"
#include "utils/standardpath/StandardPath.h"

#include "logtext/LoggedMessage.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

namespace {

constexpr int kDigestLines = 4;

} // namespace

PingLogerThreadTask::PingLogerThreadTask() = default;

PingLogerThreadTask::~PingLogerThreadTask()
{
    close();
}

void PingLogerThreadTask::initFile(const QString &fileName)
{
    if (inited) {
        qDebug() << "PingLogerThreadTask::initFile:already init";
        return;
    }
    // The name may come from a setting the server's class configuration can overwrite: a folder
    // part would truncate a file outside the logs folder.
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String(".") ||
        fileName == QLatin1String("..")) {
        qWarning().noquote() << "PingLogerThreadTask::initFile: a file name with a folder part, refused:" +
                                    loggedMessage(fileName);
        return;
    }
    const QString folder = getDataLocationPath() + QStringLiteral("/logs/");
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        qDebug() << "PingLogerThreadTask::initFile:create dir failed:" << folder;
        return;
    }
    writer = std::make_unique<FileWriter>();
    if (!writer->open(folder + fileName, false)) {
        qWarning() << "PingLogerThreadTask::initFile: cannot open" << folder + fileName;
        writer.reset();
        return;
    }
    inited = true;
}

void PingLogerThreadTask::close()
{
    if (!inited)
        return;
    writer->close();
    writer.reset();
    inited = false;
}

QString PingLogerThreadTask::digest(const QString &pingData)
{
    // Windows output ends its lines with CR LF, the system's ping here with LF alone.
    const QStringList parts = pingData.split(QLatin1Char('\n'));
    QString text;
    int taken = 0;
    for (int i = parts.size() - 1; i >= 0 && taken < kDigestLines; --i) {
        QString part = parts.at(i);
        if (part.endsWith(QLatin1Char('\r')))
            part.chop(1);
        if (part.isEmpty())
            continue;
        text += part;
        ++taken;
    }
    return text;
}

void PingLogerThreadTask::slot_onRecordPingData(const QString &pingData)
{
    if (!inited) {
        qDebug() << "PingLogerThreadTask::slot_onRecordPingData:not init yet";
        return;
    }
    QString line;
    if (pingData.isEmpty()) {
        // an empty line
    } else if (firstRecord) {
        line = pingData;
        firstRecord = false;
    } else {
        line = digest(pingData);
        if (!line.isEmpty())
            line.prepend(QStringLiteral("[%1]").arg(QDateTime::currentDateTime().toString(Qt::ISODate)));
    }
    writer->write(line);
}
