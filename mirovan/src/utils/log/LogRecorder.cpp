// Part of the log module: it must not log through Qt's message functions.
#include "utils/log/LogRecorder.h"

#include "utils/log/DebugViewLogger.h"
#include "utils/log/FileLogRecorder.h"
#include "utils/utility/Utility.h"

LogRecorder LogRecorder::s_recorder;

LogRecorder::~LogRecorder()
{
    stop();
}

void LogRecorder::start(const QString &fileName)
{
    LogRecorder &self = s_recorder;
    QMutexLocker lock(&self.m_mutex);
    if (self.m_started)
        return;
    self.m_fileName = fileName;
    self.m_fileRecorder = std::make_unique<FileLogRecorder>();
    self.m_fileRecorder->openLogFile(fileName); // a failed open only leaves the file lines out
    self.m_debugView = std::make_unique<DebugViewLogger>();
    self.m_debugView->loadSwitch(); // the sink's own name for its once-only switch read (init)
    self.m_started = true;
}

void LogRecorder::write(const QString &level, const QString &msg, const QString &context)
{
    write(QVector<Line>{Line{level, msg, context}});
}

void LogRecorder::write(const QVector<Line> &lines)
{
    LogRecorder &self = s_recorder;
    QMutexLocker lock(&self.m_mutex);
    if (!self.m_started)
        return;
    QVector<QString> fileLines;
    fileLines.reserve(lines.size());
    for (const Line &line : lines)
        fileLines.append(logFileLine(line.level, line.msg, line.context));
    self.m_fileRecorder->writeLines(fileLines);
    if (self.m_debugView && (self.m_debugView->isEnabled() || isVerboseLogEnabled())) {
        for (const Line &line : lines)
            self.writeDebugView(line.level, line.msg, line.context);
    }
}

void LogRecorder::writeDebugView(const QString &level, const QString &msg, const QString &context)
{
    QString debugLine = QStringLiteral("[KVAPP][%1]%2").arg(level, logLineBody(msg, context));
    // The console takes a NUL-terminated text: a NUL inside would end the line there.
    debugLine.replace(QChar(0), QLatin1String("\\u0000"));
    if (!debugLine.endsWith(QLatin1Char('\n')))
        debugLine += QLatin1Char('\n');
    m_debugView->write(debugLine);
}

void LogRecorder::flush()
{
    LogRecorder &self = s_recorder;
    QMutexLocker lock(&self.m_mutex);
    if (self.m_started)
        self.m_fileRecorder->flush();
}

void LogRecorder::stop()
{
    LogRecorder &self = s_recorder;
    QMutexLocker lock(&self.m_mutex);
    if (!self.m_started)
        return;
    self.m_fileRecorder->close();
    self.m_fileRecorder.reset();
    self.m_debugView.reset();
    self.m_started = false;
}
